#pragma once

#include "ToneFields.h"

#include <array>
#include <cstdint>
#include <string>

namespace tovin {

// Which frequency fields the window shows as out of range, and why. A field is marked when a
// recompute (leaving a field, ON, a bandwidth choice, a script line) finds it outside what the
// sample rate allows, and stays marked until its text is allowed or the sample rate allows it;
// typing never marks a field, so a number half typed is not called wrong. No widgets: the window
// applies the marks.
class FrequencyMarks {
public:
    // A recompute is testing the fields at sample rate `fs`: marks each rejected field and clears
    // each allowed one.
    void checked(const ToneFields& fields, std::int32_t fs);
    // The field's text changed (typed or set by code): an allowed text clears its mark.
    void textChanged(ToneText field, const std::string& text);

    bool marked(ToneText field) const;
    // The range hint of a marked field; empty for an unmarked one.
    std::string hint(ToneText field) const;
    // A page holds a marked field: fEdit on the constant page, fInit or fFinal on the sweep page.
    bool pageMarked(TonePage page) const;
    // The page's hint: the names of its marked fields and the range; empty when none is marked.
    std::string pageHint(TonePage page) const;

private:
    static std::size_t slot(ToneText field);

    std::array<bool, 3> m_marked{};
    std::int32_t m_fs = 0; // the sample rate of the last check
};

} // namespace tovin
