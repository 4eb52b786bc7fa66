#pragma once

#include <QColor>
#include <QWidget>

namespace tovin {

// The status lamp around the ON/OFF button: a rounded rectangle filled with its brush colour.
class LedShape : public QWidget {
    Q_OBJECT
public:
    explicit LedShape(QWidget* parent = nullptr);

    void setBrushColor(const QColor& color);
    QColor brushColor() const { return m_brush; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_brush = Qt::red;
};

} // namespace tovin
