#include "WindowFrequencyMarks.h"

#include "TfrmGeneratorUi.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace tovin {

namespace {
// Light enough that the black digits stay easy to read.
const QColor kMarkedBackground(255, 150, 150);
const QColor kMarkedTabText(200, 0, 0);
} // namespace

void WindowFrequencyMarks::checked(const ToneFields& fields, std::int32_t fs) {
    m_marks.checked(fields, fs);
    apply();
}

void WindowFrequencyMarks::textChanged(ToneText field, const QString& text) {
    m_marks.textChanged(field, text.toStdString());
    apply();
}

void WindowFrequencyMarks::apply() {
    applyField(ToneText::fEdit, m_ui.fEdit, m_fields[0]);
    applyField(ToneText::fInit, m_ui.fInit, m_fields[1]);
    applyField(ToneText::fFinal, m_ui.fFinal, m_fields[2]);
    applyPage(TonePage::Constant, m_ui.Constant, m_pages[0]);
    applyPage(TonePage::Sweep, m_ui.Sweep, m_pages[1]);
}

void WindowFrequencyMarks::applyField(ToneText field, QLineEdit* edit, Shown& shown) {
    const bool marked = m_marks.marked(field);
    if (marked && !shown.marked) {
        shown.palette = edit->palette();
        shown.hint = edit->toolTip();
        shown.description = edit->accessibleDescription();
        QPalette red = shown.palette;
        red.setColor(QPalette::Base, kMarkedBackground);
        edit->setPalette(red);
    } else if (!marked && shown.marked) {
        edit->setPalette(shown.palette);
        edit->setToolTip(shown.hint);
        edit->setAccessibleDescription(shown.description);
    }
    shown.marked = marked;
    if (marked) {
        // The range follows the bandwidth while the field stays marked.
        const QString hint = QString::fromStdString(m_marks.hint(field));
        edit->setToolTip(hint);
        edit->setAccessibleDescription(hint);
    }
}

void WindowFrequencyMarks::applyPage(TonePage page, QWidget* pageWidget, bool& shown) {
    const bool marked = m_marks.pageMarked(page);
    if (!marked && !shown)
        return;
    QTabBar* bar = m_ui.SignalType->tabBar();
    const int index = m_ui.SignalType->indexOf(pageWidget);
    bar->setTabTextColor(index, marked ? kMarkedTabText : QColor());
    m_ui.SignalType->setTabToolTip(index, QString::fromStdString(m_marks.pageHint(page)));
    shown = marked;
}

} // namespace tovin
