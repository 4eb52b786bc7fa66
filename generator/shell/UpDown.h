#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tovin {

// Spin buttons attached to an edit. A click (or the Up/Down key in the edit) moves the position by
// one step within the range and writes it into the edit as plain digits; the edit's text is set
// by code, so its text-changed handler runs exactly as for typing.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, int increment, int position, QWidget* parent);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int increment() const { return m_increment; }
    int position() const { return m_position; }
    QLineEdit* associate() const { return m_associate; }

    // Names the two buttons for screen readers after the field: "<name> erhöhen", "<name> verringern".
    void setFieldName(const QString& name);

    // One click up (steps > 0) or down (steps < 0).
    void stepBy(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int currentPosition() const;

    QLineEdit* m_associate;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min;
    int m_max;
    int m_increment;
    int m_position;
};

} // namespace tovin
