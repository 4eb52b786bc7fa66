#pragma once

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "OutputChoices.h"
#include "PresetBank.h"
#include "SettingsView.h"
#include "ToneLogic.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tovin {
// Readable failures.
inline void PrintTo(const MemoryRecord& r, std::ostream* os) {
    *os << "{" << r.Name << "|" << r.fEdit << "|" << r.InitFreq << "|" << r.FinalFreq << "|" << r.ActivePage
        << "|" << r.Duration << "|" << r.Amplitude << "|" << r.WaveForm << "|" << r.Loop << "|" << r.Pulses
        << "|" << r.DutyCycle << "|" << r.Logarithmic << "|" << r.PositiveOffset << "}";
}
} // namespace tovin

namespace tovin::test {

// The window's lists and Tools menu items in memory, in their design state: the output lists
// without a selection, two of the three menu items checked. The wave-form list is the one the
// tone fields hold, so the engine sees what is chosen here. Nothing here runs a handler, as when
// the program sets these controls.
class MemorySettingsView : public SettingsView {
public:
    explicit MemorySettingsView(MemoryToneFields& fields) : m_fields(fields) {}

    int selectedItem(SettingList list) const override {
        return list == SettingList::WaveForm ? m_fields.waveFormIndex() : m_selected.at(list);
    }
    int itemCount(SettingList list) const override { return Counts.at(list); }
    void selectItem(SettingList list, int index) override {
        if (index < 0 || index >= itemCount(list))
            index = -1;
        if (list == SettingList::WaveForm)
            m_fields.setWaveFormIndex(index);
        else
            m_selected[list] = index;
    }
    bool isItemChecked(SettingItem item) const override { return m_checked.at(item); }
    void setItemChecked(SettingItem item, bool checked) override { m_checked[item] = checked; }

private:
    inline static const std::map<SettingList, int> Counts = {
        {SettingList::FSList, static_cast<int>(bandwidthList().texts.size())},
        {SettingList::Buffers, 3},
        {SettingList::BufferSizeEdit, 5},
        {SettingList::cboSoundQuality, static_cast<int>(resolutionList().texts.size())},
        {SettingList::WaveForm, 3}};
    MemoryToneFields& m_fields;
    std::map<SettingList, int> m_selected = {{SettingList::FSList, -1},
                                             {SettingList::Buffers, -1},
                                             {SettingList::BufferSizeEdit, -1},
                                             {SettingList::cboSoundQuality, -1}};
    std::map<SettingItem, bool> m_checked = {{SettingItem::Flashscreenwhenfinished1, true},
                                             {SettingItem::DisableScreensaver, true},
                                             {SettingItem::FreqSlider1, false},
                                             {SettingItem::SignalView1, false}};
};

// The presets bar in memory: the German captions of a fresh start, the name boxes closed.
class MemoryPresetView : public PresetView {
public:
    std::string memoryCaption(int slot) const override { return captions.at(slot - 1); }
    void setMemoryCaption(int slot, const std::string& caption) override { captions.at(slot - 1) = caption; }
    void setOnButtonDefault(bool isDefault) override { onButtonDefault = isDefault; }
    void openNameBox(int slot, const std::string& text) override {
        openBox = slot;
        boxText = text;
    }
    std::string nameBoxText(int) const override { return boxText; }
    void closeNameBox(int slot) override {
        EXPECT_EQ(openBox, slot);
        openBox = 0;
        ++closes;
    }

    std::array<std::string, 4> captions = {"Speicher 1", "Speicher 2", "Speicher 3", "Speicher 4"};
    bool onButtonDefault = true;
    int openBox = 0;     // the slot whose box is shown, or 0
    std::string boxText; // what the user has typed
    int closes = 0;
};

// The tone fields wired to the real handlers, as the window wires them, with the presets bar and
// the lists beside them.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : context(errors), logic(state, fields, context), lists(fields), bank(fields, lists, bar) {
        fields.bind(&logic);
    }

    // No output and no slider here; errors are recorded.
    class Context : public ToneContext {
    public:
        explicit Context(std::vector<std::string>& errors) : m_errors(errors) {}
        void setWaveDevice(int) override {}
        bool outputActive() const override { return false; }
        void stopsignal() override {}
        bool freqSliderChecked() const override { return false; }
        void setSliderPosition(int) override {}
        void showError(const std::string& message) override { m_errors.push_back(message); }

    private:
        std::vector<std::string>& m_errors;
    };

    std::vector<std::string> errors;
    EngineState state;
    MemoryToneFields fields;
    Context context;
    ToneLogic logic;
    MemorySettingsView lists;
    MemoryPresetView bar;
    PresetBank bank;
};

// Files of a test's own in a folder that is removed afterwards.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    std::string path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)).toStdString(); }
    QString folder() const { return m_dir.path(); }

    void write(const std::string& file, const std::string& bytes) const {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::string read(const std::string& file) {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace tovin::test
