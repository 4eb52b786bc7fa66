/*
 * Passes check results and text changes on to m_marks, then brings the frequency fields and page
 * tabs of the window in line with it.
 */
#include "WindowFrequencyMarks.h"

#include "FieldMark.h"
#include "TfrmGeneratorUi.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace tovin {

void WindowFrequencyMarks::checked(const ToneFields& fields, std::int32_t fs) {
    m_marks.checked(fields, fs);
    apply();
}

void WindowFrequencyMarks::textChanged(ToneText field, const QString& text) {
    m_marks.textChanged(field, text.toStdString());
    apply();
}

// Rewrites all three fields and both tabs on every call, so a mark that no longer holds is cleared
// by the same path that sets one.
void WindowFrequencyMarks::apply() {
    const struct {
        ToneText field;
        QLineEdit* edit;
    } fields[] = {
        {ToneText::fEdit, m_ui.fEdit}, {ToneText::fInit, m_ui.fInit}, {ToneText::fFinal, m_ui.fFinal}};
    for (const auto& f : fields)
        setFieldMarked(f.edit, m_marks.marked(f.field), QString::fromStdString(m_marks.hint(f.field)));
    const struct {
        TonePage page;
        QWidget* widget;
    } pages[] = {{TonePage::Constant, m_ui.Constant}, {TonePage::Sweep, m_ui.Sweep}};
    // The tab index is looked up from the page widget each time, so the order of the tabs does not
    // matter.
    for (const auto& p : pages)
        setTabMarked(m_ui.SignalType->tabBar(), m_ui.SignalType->indexOf(p.widget),
                     m_marks.pageMarked(p.page), QString::fromStdString(m_marks.pageHint(p.page)));
}

} // namespace tovin
