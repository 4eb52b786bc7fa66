#pragma once

#include <QTabBar>
#include <QWidget>

namespace tovin::editor {

// A tab bar over one shared page: the tabs only choose which script line the controls on the page
// show. The controls are children of this widget, placed relative to its top-left corner.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_bar; }
    // Fits the bar to its tabs after tabs came or went.
    void updateBar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_bar;
};

} // namespace tovin::editor
