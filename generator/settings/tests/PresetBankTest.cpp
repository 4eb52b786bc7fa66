#include "SettingsFixture.h"
#include "SettingsStore.h"

namespace tovin::test {
namespace {

// The tone a fresh start puts into every slot.
MemoryRecord designSlot(int n) {
    // Designated initialisers must follow the order in which the members are declared, which is
    // why Logarithmic comes after DutyCycle here and in the other records below.
    return MemoryRecord{.Name = "Memory " + std::to_string(n),
                        .fEdit = "1000",
                        .InitFreq = "100",
                        .FinalFreq = "10000",
                        .ActivePage = "constant",
                        .Duration = "3",
                        .Amplitude = "100",
                        .WaveForm = 0,
                        .Loop = true,
                        .Pulses = "0",
                        .DutyCycle = "50",
                        .Logarithmic = true,
                        .PositiveOffset = false};
}

class PresetBankTest : public ControlsTest {
protected:
    // Creation as the window runs it: sine and the Constant page chosen, the slots filled, then
    // the stored settings applied (here a triangle wave with the positive offset on).
    void create() {
        lists.selectItem(SettingList::WaveForm, 0);
        fields.setActivePage(TonePage::Constant);
        bank.fill();
        // From here on the controls differ from the slots, which are expected to hold wave form 0
        // and no offset. A recall straight after create() therefore has to change both.
        lists.selectItem(SettingList::WaveForm, 2);
        fields.setChecked(ToneCheck::chkPositiveOffset, true);
    }

    // The user changes every tone control.
    void changeEverything() {
        // Each value differs from the one in designSlot(), for example 440 against 1000 and wave
        // form 1 against 0, so a control that a recall leaves out shows up in the comparison.
        lists.selectItem(SettingList::WaveForm, 1);
        fields.setActivePage(TonePage::Sweep);
        fields.setText(ToneText::fEdit, "440");
        fields.setText(ToneText::fInit, "20");
        fields.setText(ToneText::fFinal, "20000");
        fields.setText(ToneText::Duration, "9");
        fields.setText(ToneText::Amplitude, "80");
        fields.setChecked(ToneCheck::chkLoop, false);
        fields.setChecked(ToneCheck::Logarithmic, false);
        fields.setChecked(ToneCheck::chkPositiveOffset, true);
        fields.setText(ToneText::Pulses, "5");
        fields.setText(ToneText::DutyCycle, "25");
    }

    // What the controls show, in a slot's shape.
    MemoryRecord shown(const std::string& name) const {
        // The name is passed in because no tone control holds it; the page is turned back into the
        // word that a slot stores.
        return MemoryRecord{.Name = name,
                            .fEdit = fields.text(ToneText::fEdit),
                            .InitFreq = fields.text(ToneText::fInit),
                            .FinalFreq = fields.text(ToneText::fFinal),
                            .ActivePage = fields.activePage() == TonePage::Constant ? "constant" : "sweep",
                            .Duration = fields.text(ToneText::Duration),
                            .Amplitude = fields.text(ToneText::Amplitude),
                            .WaveForm = lists.selectedItem(SettingList::WaveForm),
                            .Loop = fields.isChecked(ToneCheck::chkLoop),
                            .Pulses = fields.text(ToneText::Pulses),
                            .DutyCycle = fields.text(ToneText::DutyCycle),
                            .Logarithmic = fields.isChecked(ToneCheck::Logarithmic),
                            .PositiveOffset = fields.isChecked(ToneCheck::chkPositiveOffset)};
    }
};

TEST_F(PresetBankTest, AfterAFreshStartEverySlotRecallsTheDesignTone) {
    create();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bank.slot(n), designSlot(n));
        changeEverything();
        bank.recall(n);
        EXPECT_EQ(shown("Memory " + std::to_string(n)), designSlot(n));
        // changeEverything() left the mark on and the slot holds it off, so the recall changes it
        // and the flag has to follow.
        EXPECT_FALSE(state.PositiveOffsetOn) << "the offset box ran its click handler";
    }
    // Neither the names nor the buttons were touched by the recalls.
    EXPECT_EQ(bar.captions[0], "Speicher 1");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PresetBankTest, OddTextsComeBackAsTheyWereStored) {
    create();
    const struct {
        ToneText field;
        const char* text;
    } cases[] = {
        {ToneText::fEdit, ""},         {ToneText::fInit, ""},        {ToneText::fFinal, ""},
        {ToneText::Duration, "abc"},   {ToneText::Duration, " 12 "}, {ToneText::Pulses, "x7"},
        {ToneText::DutyCycle, "50,5"}, {ToneText::fEdit, "1,5"},     {ToneText::Duration, "Tön"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The loop never resets the controls, so a text recalled in one round is still in its
        // field when the next round stores all of them.
        fields.setText(c.field, c.text);
        bank.store(3);
        // No case uses "7", so finding the case's text again afterwards shows that the recall put
        // it there.
        fields.setText(c.field, "7");
        bank.recall(3);
        EXPECT_EQ(fields.text(c.field), c.text);
        EXPECT_EQ(bank.slot(3).Name, "Memory 3") << "storing keeps the name";
    }
}

TEST_F(PresetBankTest, RecallRunsTheFieldsHandlersAsTheProgramSetsThem) {
    create();
    MemoryRecords edited = bank.records();
    edited[1].fEdit = "abc";  // only possible from a hand-edited file
    edited[1].Amplitude = ""; // the level guard makes it 100
    edited[1].Pulses = "5";   // PulsedOn is left to the next recompute
    edited[1].PositiveOffset = true;
    bank.replace(edited);
    // create() left the offset on. Recalling slot 1 turns it off first, so that recalling slot 2
    // really changes the mark; with the mark already on, the flag would prove nothing about the
    // handler.
    bank.recall(1);
    ASSERT_FALSE(state.PositiveOffsetOn);
    bank.recall(2);
    EXPECT_EQ(fields.text(ToneText::fEdit), "1000");
    EXPECT_EQ(fields.text(ToneText::Amplitude), "100");
    EXPECT_EQ(fields.text(ToneText::Pulses), "5");
    EXPECT_TRUE(state.PositiveOffsetOn) << "the changed offset mark ran the recompute";
    // The recompute ran before the pulse text was set, so the box still shows the old state.
    EXPECT_FALSE(fields.isChecked(ToneCheck::PulsedOn));
    EXPECT_FALSE(fields.pulseControlsEnabled());
}

TEST_F(PresetBankTest, OnlyTheExactWordConstantChoosesTheConstantPage) {
    create();
    const struct {
        const char* page;
        TonePage expected;
    } cases[] = {{"constant", TonePage::Constant}, {"Constant", TonePage::Sweep},
                 {"CONSTANT", TonePage::Sweep},    {"constant ", TonePage::Sweep},
                 {"sweep", TonePage::Sweep},       {"", TonePage::Sweep}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        MemoryRecords edited = bank.records();
        edited[3].ActivePage = c.page;
        bank.replace(edited);
        // Starts on the opposite page, so the recall has to switch: for "Constant" the window
        // shows the Constant page first and must end on Sweep.
        fields.setActivePage(c.expected == TonePage::Sweep ? TonePage::Constant : TonePage::Sweep);
        bank.recall(4);
        EXPECT_EQ(fields.activePage(), c.expected);
    }
}

TEST_F(PresetBankTest, StoreTakesEveryControlButNotTheName) {
    create();
    changeEverything();
    bank.store(2);
    MemoryRecord expected{.Name = "Memory 2",
                          .fEdit = "440",
                          .InitFreq = "20",
                          .FinalFreq = "20000",
                          .ActivePage = "sweep",
                          .Duration = "9",
                          .Amplitude = "80",
                          .WaveForm = 1,
                          .Loop = false,
                          .Pulses = "5",
                          .DutyCycle = "25",
                          .Logarithmic = false,
                          .PositiveOffset = true};
    // The comparison covers the whole record, so it also proves that the name stayed "Memory 2"
    // while the tone was replaced.
    EXPECT_EQ(bank.slot(2), expected);
    EXPECT_EQ(bank.slot(1), designSlot(1));
}

// Rename: how the box opens, and every way it closes.
TEST_F(PresetBankTest, RenameCommitsByEnterOrByLeavingTheBox) {
    create();
    const MemoryRecord before = bank.slot(2);
    const struct {
        const char* way;
        const char* typed;
        bool byEnter;
    } cases[] = {{"Enter", "Bass", true}, {"leaving the box", "Höhe 2", false}, {"empty text", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const std::string caption = bar.captions[1];
        bank.beginRename(2);
        EXPECT_FALSE(bar.onButtonDefault) << "Enter in the box must not switch the output";
        EXPECT_EQ(bar.openBox, 2);
        EXPECT_EQ(bar.boxText, caption) << "the box starts with the button's caption, not the slot's name";
        bar.boxText = c.typed;
        // Other keys do nothing of their own.
        for (int key : {9, 65, 32})
            bank.nameBoxKeyDown(2, key);
        EXPECT_EQ(bar.openBox, 2);
        if (c.byEnter) {
            bank.nameBoxKeyDown(2, 13);
            // The box, hidden, then loses the focus: that exit changes nothing more.
            bank.commitRename(2);
        } else {
            bank.commitRename(2);
        }
        EXPECT_EQ(bar.captions[1], c.typed);
        EXPECT_EQ(bank.slot(2).Name, c.typed);
        EXPECT_TRUE(bar.onButtonDefault);
        EXPECT_EQ(bar.openBox, 0);
        EXPECT_EQ(bank.renaming(), 0);
        MemoryRecord values = bank.slot(2);
        values.Name = before.Name;
        EXPECT_EQ(values, before) << "renaming keeps the tone";
    }
    EXPECT_EQ(bar.closes, 3);
}

// Escape cancels: the box closes, the button and the slot keep their names, and the box's late
// loss of focus commits nothing.
TEST_F(PresetBankTest, EscapeCancelsTheRenameAndKeepsTheOldLabel) {
    create();
    bank.beginRename(3);
    bar.boxText = "Tiefbass";
    bank.nameBoxKeyDown(3, 27);
    EXPECT_EQ(bar.openBox, 0);
    EXPECT_EQ(bank.renaming(), 0);
    EXPECT_TRUE(bar.onButtonDefault);
    bank.commitRename(3); // the closed box losing the focus
    EXPECT_EQ(bar.captions[2], "Speicher 3");
    EXPECT_EQ(bank.slot(3).Name, "Memory 3");
    // The next rename begins with the old label again, and Enter commits as usual.
    bank.beginRename(3);
    EXPECT_EQ(bar.boxText, "Speicher 3");
    bar.boxText = "Mitten";
    bank.nameBoxKeyDown(3, 13);
    EXPECT_EQ(bar.captions[2], "Mitten");
    EXPECT_EQ(bank.slot(3).Name, "Mitten");
}

TEST_F(PresetBankTest, RenamingAnotherSlotFirstCommitsTheOpenOne) {
    create();
    bank.beginRename(1);
    bar.boxText = "Eins";
    bank.beginRename(4);
    EXPECT_EQ(bank.slot(1).Name, "Eins");
    EXPECT_EQ(bar.openBox, 4);
    // Committing slot 1 gives Enter back to ON/OFF, so opening box 4 has to take it away again
    // afterwards.
    EXPECT_FALSE(bar.onButtonDefault);
    // The bank must ignore a commit for a slot that is not being renamed. Otherwise Enter would
    // press ON/OFF while box 4 is still open.
    bank.commitRename(1); // the first box losing the focus late
    EXPECT_FALSE(bar.onButtonDefault);
    EXPECT_EQ(bar.openBox, 4);
    bank.nameBoxKeyDown(4, 13);
    EXPECT_TRUE(bar.onButtonDefault);
    // Slot 4 keeps its caption because its box opened with that text and nothing was typed before
    // Enter.
    EXPECT_EQ(bar.captions, (std::array<std::string, 4>{"Eins", "Speicher 2", "Speicher 3", "Speicher 4"}));
}

} // namespace
} // namespace tovin::test
