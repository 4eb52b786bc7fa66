/*
 * Draws wave-form items as a filled row with a picture and a name, both in the open list and in
 * the closed combo box. The delegate's paint() and the box's paintEvent() each fetch the picture
 * under GlyphRole and end in drawItem(), so a change there shows in both places. drawItem() takes
 * its positions from glyphRect() and textRect(), which share one item rectangle.
 */
#include "WaveFormList.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tovin {

// A null pixmap, such as a failed load, comes back unchanged, and the item is then drawn as text
// alone.
QPixmap keyOutRed(QPixmap pixmap) {
    if (!pixmap.isNull())
        pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    return pixmap;
}

QPixmap loadGlyph(const QString& resourceName) {
    return keyOutRed(QPixmap(QStringLiteral(":/") + resourceName));
}

void WaveFormDelegate::drawItem(QPainter* painter, const QRect& rect, const QString& text,
                                const QPixmap& glyph, bool selected, const QPalette& palette,
                                const QFont& font) {
    // The view paints its other rows with this same painter, so the font and pen set here must not
    // leak out.
    painter->save();
    painter->fillRect(rect, selected ? palette.highlight() : palette.base());
    if (!glyph.isNull()) {
        // The target is one pixel taller than the glyph: the picture is stretched by that pixel.
        painter->drawPixmap(glyphRect(rect, glyph), glyph, glyph.rect());
    }
    painter->setFont(font);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(textRect(rect, glyph, font, text), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      text);
    painter->restore();
}

QRect WaveFormDelegate::textRect(const QRect& item, const QPixmap& glyph, const QFont& font,
                                 const QString& text) {
    // Must be the font the painter draws with, or the centring and the width are off.
    const QFontMetrics metrics(font);
    const int left = item.left() + textLeft(glyph);
    if (glyph.isNull())
        return QRect(left, item.top() + 1, metrics.horizontalAdvance(text), metrics.height());
    const QRect picture = glyphRect(item, glyph);
    // With the item at top 0, a 16 px glyph spans 17 px from 3; text 15 px high then starts at 3 +
    // (17 - 15) / 2 = 4.
    const int top = picture.top() + (picture.height() - metrics.height()) / 2;
    return QRect(left, top, metrics.horizontalAdvance(text), metrics.height());
}

void WaveFormDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QPixmap glyph = index.data(GlyphRole).value<QPixmap>();
    drawItem(painter, option.rect, index.data(Qt::DisplayRole).toString(), glyph,
             option.state & QStyle::State_Selected, option.palette, option.font);
}

QSize WaveFormDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The base width knows nothing of GlyphRole; 24 px is the text's start without a glyph or with
    // one 16 px wide.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 24, ItemHeight);
}

WaveFormBox::WaveFormBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new WaveFormDelegate(this));
}

QRect WaveFormBox::itemRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A box 22 px high leaves 20, the ItemHeight of the list.
    return QRect(field.left(), 1, field.width(), height() - 2);
}

void WaveFormBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Emptied so that the style draws only the frame and arrow, with no second text under the
    // item.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field = itemRect();
    painter.setClipRect(field);
    const QPixmap glyph = itemData(currentIndex(), GlyphRole).value<QPixmap>();
    // A name longer than the field ends in an ellipsis (the open list shows it whole).
    const int room = field.right() + 1 - (field.left() + WaveFormDelegate::textLeft(glyph));
    // With the field at 4, 100 px wide, and a 16 px glyph, room is 104 - 28 = 76.
    const QString text = QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, room);
    WaveFormDelegate::drawItem(&painter, field, text, glyph, hasFocus(), palette(), font());
}

} // namespace tovin
