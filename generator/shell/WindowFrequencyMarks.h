#pragma once

#include "FrequencyMarks.h"

#include <QPalette>
#include <QString>

#include <array>
#include <cstdint>

class QLineEdit;

namespace tovin {

struct TfrmGeneratorUi;

// Shows FrequencyMarks on the main window: a marked frequency field gets a red background, the
// allowed range as its hint and accessible description, and its page tab red text with the same
// hint. An unmarked field is exactly as it was built: nothing here touches it.
class WindowFrequencyMarks {
public:
    explicit WindowFrequencyMarks(TfrmGeneratorUi& ui) : m_ui(ui) {}

    void checked(const ToneFields& fields, std::int32_t fs);
    void textChanged(ToneText field, const QString& text);

    const FrequencyMarks& marks() const { return m_marks; }

private:
    struct Shown {
        bool marked = false;
        QPalette palette;
        QString hint;
        QString description;
    };
    void apply();
    void applyField(ToneText field, QLineEdit* edit, Shown& shown);
    void applyPage(TonePage page, QWidget* pageWidget, bool& shown);

    TfrmGeneratorUi& m_ui;
    FrequencyMarks m_marks;
    std::array<Shown, 3> m_fields;
    std::array<bool, 2> m_pages{};
};

} // namespace tovin
