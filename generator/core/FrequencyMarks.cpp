/*
 * Keeps one out-of-range flag per frequency field and builds the hint texts from those flags. A
 * flag is set solely in checked, which also stores the sample rate; textChanged can clear a flag
 * but not set one, and it judges the new text by that stored rate. The page queries go through
 * marked, so fields, pages and hints agree with each other.
 */
#include "FrequencyMarks.h"

#include "FrequencyLimits.h"
#include "NumberReaders.h"

namespace tovin {

// The default slot belongs to fEdit but also catches unrelated fields, so textChanged and marked
// filter the field before they come here; without that, another field would read or clear fEdit's
// flag.
std::size_t FrequencyMarks::slot(ToneText field) {
    switch (field) {
    case ToneText::fInit:
        return 1;
    case ToneText::fFinal:
        return 2;
    default:
        return 0;
    }
}

void FrequencyMarks::checked(const ToneFields& fields, std::int32_t fs) {
    m_fs = fs;
    for (ToneText field : kFrequencyFields)
        m_marked[slot(field)] = frequencyTextRejected(fields.text(field), fs);
}

void FrequencyMarks::textChanged(ToneText field, const std::string& text) {
    if (field != ToneText::fEdit && field != ToneText::fInit && field != ToneText::fFinal)
        return;
    bool& mark = m_marked[slot(field)];
    if (!mark)
        return;
    // Only a number the sample rate allows clears the mark; an empty or unfinished text keeps it.
    try {
        if (frequencyAllowed(IntlStrToFloat(text), m_fs))
            mark = false;
    } catch (const ConversionError&) {
    }
}

bool FrequencyMarks::marked(ToneText field) const {
    if (field != ToneText::fEdit && field != ToneText::fInit && field != ToneText::fFinal)
        return false;
    return m_marked[slot(field)];
}

std::string FrequencyMarks::hint(ToneText field) const {
    return marked(field) ? rejectedFrequencyHint(m_fs) : std::string();
}

bool FrequencyMarks::pageMarked(TonePage page) const {
    if (page == TonePage::Constant)
        return marked(ToneText::fEdit);
    return marked(ToneText::fInit) || marked(ToneText::fFinal);
}

std::string FrequencyMarks::pageHint(TonePage page) const {
    std::string names;
    // The separator goes in once a name is there: with both sweep fields marked, the two names are
    // joined by " und ", with one marked it stands alone.
    const auto add = [&](ToneText field) {
        if (marked(field))
            names += (names.empty() ? "" : " und ") + frequencyFieldName(field);
    };
    if (page == TonePage::Constant) {
        add(ToneText::fEdit);
    } else {
        add(ToneText::fInit);
        add(ToneText::fFinal);
    }
    if (names.empty())
        return {};
    return names + " außerhalb des erlaubten Bereichs.\n" + rejectedFrequencyHint(m_fs);
}

} // namespace tovin
