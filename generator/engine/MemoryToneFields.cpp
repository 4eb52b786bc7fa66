#include "MemoryToneFields.h"

#include "ToneLogic.h"

namespace tovin {

namespace {

std::size_t slot(ToneText field) {
    return static_cast<std::size_t>(field);
}
std::size_t slot(ToneCheck box) {
    return static_cast<std::size_t>(box);
}

} // namespace

MemoryToneFields::MemoryToneFields() {
    m_texts[slot(ToneText::fEdit)] = "1000";
    m_texts[slot(ToneText::fInit)] = "100";
    m_texts[slot(ToneText::fFinal)] = "10000";
    m_texts[slot(ToneText::Duration)] = "3";
    m_texts[slot(ToneText::Amplitude)] = "100";
    m_texts[slot(ToneText::Pulses)] = "0";
    m_texts[slot(ToneText::DutyCycle)] = "50";
    m_checks[slot(ToneCheck::PulsedOn)] = false;
    m_checks[slot(ToneCheck::chkLoop)] = true;
    m_checks[slot(ToneCheck::chkPositiveOffset)] = false;
    m_checks[slot(ToneCheck::Logarithmic)] = true;
}

std::string MemoryToneFields::text(ToneText field) const {
    return m_texts[slot(field)];
}

void MemoryToneFields::setText(ToneText field, const std::string& text) {
    // Like an edit control: writing the text it already holds changes nothing and fires nothing.
    if (m_texts[slot(field)] == text)
        return;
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
