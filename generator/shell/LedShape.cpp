/*
 * Paints a rounded, black-edged lamp that lets mouse events through to what lies beneath and
 * requests a repaint only when its colour changes.
 */
#include "LedShape.h"

#include <QPainter>

namespace tovin {

LedShape::LedShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LedShape::setBrushColor(const QColor& color) {
    if (m_brush == color)
        return;
    m_brush = color;
    update();
}

void LedShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_brush);
    const int corner = std::min(width(), height()) / 4;
    // Half a pixel inwards keeps the 1 px outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
}

} // namespace tovin
