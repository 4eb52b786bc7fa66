#pragma once

#include "FrequencyMarks.h"

#include <QString>

#include <cstdint>

namespace tovin {

struct TfrmGeneratorUi;

// Shows FrequencyMarks on the main window: a marked frequency field gets a red background, the
// allowed range as its hint and accessible description, and its page tab red text with the same
// hint (FieldMark.h). An unmarked field is exactly as it was built.
class WindowFrequencyMarks {
public:
    explicit WindowFrequencyMarks(TfrmGeneratorUi& ui) : m_ui(ui) {}

    void checked(const ToneFields& fields, std::int32_t fs);
    void textChanged(ToneText field, const QString& text);

    const FrequencyMarks& marks() const { return m_marks; }

private:
    void apply();

    TfrmGeneratorUi& m_ui;
    FrequencyMarks m_marks;
};

} // namespace tovin
