/*
 * Stores texts and check marks in arrays and reports each real change to the bound ToneLogic;
 * while none is bound, the setters only store.
 */
#include "MemoryToneFields.h"

#include "ToneLogic.h"

namespace tovin {

namespace {

// The enum value is the array index, so ToneText must stay within 0 to 6 and ToneCheck within 0 to
// 3, the sizes of m_texts and m_checks.
std::size_t slot(ToneText field) {
    return static_cast<std::size_t>(field);
}
std::size_t slot(ToneCheck box) {
    return static_cast<std::size_t>(box);
}

} // namespace

MemoryToneFields::MemoryToneFields() {
    for (ToneText field : {ToneText::fEdit, ToneText::fInit, ToneText::fFinal, ToneText::Duration,
                           ToneText::Amplitude, ToneText::Pulses, ToneText::DutyCycle})
        m_texts[slot(field)] = designText(field);
    for (ToneCheck box :
         {ToneCheck::PulsedOn, ToneCheck::chkLoop, ToneCheck::chkPositiveOffset, ToneCheck::Logarithmic})
        m_checks[slot(box)] = designChecked(box);
}

std::string MemoryToneFields::text(ToneText field) const {
    return m_texts[slot(field)];
}

void MemoryToneFields::setText(ToneText field, const std::string& text) {
    // Like an edit control: writing the text it already holds changes nothing and fires nothing.
    if (m_texts[slot(field)] == text)
        return;
    // Stored before the handler runs: textChanged can read the new text, and writing the same text
    // back from there ends at the check above instead of recursing.
    m_texts[slot(field)] = text;
    if (m_logic)
        m_logic->textChanged(field);
}

bool MemoryToneFields::isChecked(ToneCheck box) const {
    return m_checks[slot(box)];
}

void MemoryToneFields::setChecked(ToneCheck box, bool checked) {
    if (m_checks[slot(box)] == checked)
        return;
    m_checks[slot(box)] = checked;
    if (m_logic)
        m_logic->clicked(box);
}

} // namespace tovin
