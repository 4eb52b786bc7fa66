#pragma once

#include <QComboBox>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace tovin {

// Role under which a WaveForm item keeps its glyph (the item's object).
inline constexpr int GlyphRole = Qt::UserRole + 1;

// Draws one WaveForm item: the list's brush, the glyph 2 px right of and 3 px below the item's
// corner with pure red see-through, and the text after it, level with the glyph (1 px below the
// item's top when there is no glyph).
class WaveFormDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // 3 px above the glyph, the glyph and its stretched pixel: the glyph shows whole.
    static constexpr int ItemHeight = 20;

    // Text start, relative to the item's left edge.
    static int textLeft(const QPixmap& glyph) { return glyph.isNull() ? 24 : glyph.width() + 8; }
    // Where the glyph goes: its width, and its height plus one.
    static QRect glyphRect(const QRect& item, const QPixmap& glyph) {
        return QRect(item.left() + 2, item.top() + 3, glyph.width(), glyph.height() + 1);
    }
    // Where the text goes. Centred on the glyph: at the glyph's top it would sit higher than the
    // picture in this font.
    static QRect textRect(const QRect& item, const QPixmap& glyph, const QFont& font, const QString& text);

    // WaveFormDrawItem.
    static void drawItem(QPainter* painter, const QRect& rect, const QString& text, const QPixmap& glyph,
                         bool selected, const QPalette& palette, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The owner-drawn wave-form list: the closed box shows the chosen item drawn the same way.
class WaveFormBox : public QComboBox {
    Q_OBJECT
public:
    explicit WaveFormBox(QWidget* parent = nullptr);

    // Where the closed box draws the chosen item: the edit field's width, the height inside the
    // frame (the style's edit field is too low for the glyph).
    QRect itemRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes the pure red pixels of a picture see-through.
QPixmap keyOutRed(QPixmap pixmap);

// The glyph resources "SINE", "SQUARE" and "TRIANGULAR", with pure red as the see-through colour.
QPixmap loadGlyph(const QString& resourceName);

} // namespace tovin
