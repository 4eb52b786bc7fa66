/*
 * Steps the whole number in a line edit from two arrow buttons or the Up and Down keys. Clicks and
 * keys, the latter caught by an event filter on the edit, all end in stepBy, which reads the edit,
 * moves, clamps and writes back. m_position holds the start value or the last value stepBy
 * produced; typing does not change it. Without an edit the control steps m_position alone.
 */
#include "UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace tovin {

// The range must not be reversed, as std::clamp requires. The start position is not written into
// the edit.
UpDown::UpDown(QLineEdit* associate, int min, int max, int increment, int position, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_min(min), m_max(max), m_increment(increment), m_position(std::clamp(position, min, max)) {
    setCursor(Qt::PointingHandCursor);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // Keeps the keyboard focus in the edit while the buttons are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    if (m_associate)
        m_associate->installEventFilter(this);
}

// The edit may have been typed into: start from its number when it is a plain whole number in
// range, otherwise from the last position the buttons wrote.
int UpDown::currentPosition() const {
    if (!m_associate)
        return m_position;
    bool ok = false;
    // A number outside the range counts as the nearest limit: with 1 to 100, a typed 250 starts
    // from 100. Empty or other text leaves ok false.
    const int value = m_associate->text().trimmed().toInt(&ok);
    return ok ? std::clamp(value, m_min, m_max) : m_position;
}

void UpDown::stepBy(int steps) {
    if (!isEnabled())
        return;
    // Computed in 64 bits so that a step near the limits of int cannot overflow before it is
    // clamped.
    const long long moved =
        static_cast<long long>(currentPosition()) + static_cast<long long>(steps) * m_increment;
    m_position = static_cast<int>(std::clamp<long long>(moved, m_min, m_max));
    if (m_associate)
        m_associate->setText(QString::number(m_position));
}

void UpDown::setFieldName(const QString& name) {
    setAccessibleName(name);
    m_up->setAccessibleName(name + QStringLiteral(" erhöhen"));
    m_down->setAccessibleName(name + QStringLiteral(" verringern"));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            // The key is consumed, so the edit does not act on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

void UpDown::changeEvent(QEvent* event) {
    // Hints belong to the whole control, also over its two buttons.
    if (event->type() == QEvent::ToolTipChange) {
        m_up->setToolTip(toolTip());
        m_down->setToolTip(toolTip());
    }
    QWidget::changeEvent(event);
}

} // namespace tovin
