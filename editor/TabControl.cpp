/*
 * Lays a tab bar across the full width of the widget's top and paints one tab page frame below it,
 * fitting the bar again at each resize and whenever updateBar is called.
 */
#include "TabControl.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

namespace tovin::editor {

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
    m_bar->setObjectName(QStringLiteral("TabControl1Tabs"));
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setDrawBase(false);
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateBar();
}

void TabControl::updateBar() {
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
    update();
}

void TabControl::paintEvent(QPaintEvent*) {
    // The page frame below the tabs, as a tab widget draws it.
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.shape = m_bar->shape();
    frame.tabBarSize = m_bar->sizeHint();
    // The frame begins one pixel above the bar's lower edge, so the two borders overlap: under a
    // bar 24 pixels high it starts at y 23.
    frame.rect = rect().adjusted(0, m_bar->sizeHint().height() - 1, 0, 0);
    frame.tabBarRect = m_bar->geometry();
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

} // namespace tovin::editor
