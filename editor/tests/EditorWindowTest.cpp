// The editor window used through its controls and menus, found by name.
#include "EditorTestSupport.h"
#include "TabControl.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>

namespace tovin::editor::testing {
namespace {

// Drives a fresh TMainForm per test by selecting tabs, setting fields, triggering actions and
// pressing keys, then compares what the controls show with what the document holds. The fields
// show the current tab's line, so a test selects the tab first, then chooses the command and
// types. Document element 0 is the line clipboard and lines count from 1, so tab index i belongs
// to element i + 1. Just the shortcut test shows the window; the others work on a hidden one.
class EditorWindow : public EditorWindowTest {
protected:
    QTabBar* tabs() { return window->TabControl1->tabBar(); }

    QStringList tabTexts() {
        QStringList t;
        for (int i = 0; i < tabs()->count(); ++i)
            t << tabs()->tabText(i);
        return t;
    }

    // Reads the submenu as it stands, in menu order. At start-up the first line has no entry, so a
    // script grown with AddLine1 has one entry fewer than it has tabs.
    QStringList deleteEntries() {
        QStringList t;
        for (QAction* a : window->DeleteLine1->actions())
            t << a->text();
        return t;
    }

    // Captions are renumbered after a deletion, so look an entry up again each time instead of
    // keeping the pointer. An unknown caption records a failure without ending the test, and the
    // caller goes on with null.
    QAction* deleteEntry(const QString& caption) {
        for (QAction* a : window->DeleteLine1->actions()) {
            if (a->text() == caption)
                return a;
        }
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }

    // isVisibleTo tells whether the control would show if the window did. isVisible would be false
    // for every control here as long as the window itself is hidden.
    bool shown(const char* name) { return child<QWidget>(name)->isVisibleTo(window.get()); }

    // The user picks a command from the list.
    void choose(int command) { child<QComboBox>("Command")->setCurrentIndex(command); }
    // setText replaces the whole content and emits textChanged but not textEdited. It needs no
    // focus and works on hidden and disabled fields too.
    void type(const char* field, const QString& text) { child<QLineEdit>(field)->setText(text); }
    void selectTab(int index) { tabs()->setCurrentIndex(index); }
    bool pasteAvailable() {
        // Emitting aboutToShow stands in for the user opening the menu, so that Paste1 is brought
        // up to date before its state is read.
        emit window->Edit1->aboutToShow();
        return window->Paste1->isEnabled();
    }
};

TEST_F(EditorWindow, StartUpState) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tovin Generator Skripteditor"));
    EXPECT_EQ(window->TabControl1->size(), QSize(379, 322));
    EXPECT_EQ(window->centralWidget(), window->TabControl1);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // fixed border
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // The start-up caption has two spaces, while the lines added later have one.
    EXPECT_EQ(tabTexts(), QStringList{QStringLiteral("Zeile  1")});
    EXPECT_TRUE(deleteEntries().isEmpty());
    EXPECT_FALSE(pasteAvailable());
    EXPECT_TRUE(shown("grpCommand"));
    for (const char* name : {"FreqBox", "PeriodBox", "AmplitudeBox", "PulseBox"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(child<QComboBox>("Command")->currentText(), QStringLiteral("Ende"));
    EXPECT_EQ(child<QLineEdit>("Amplitude")->text(), QStringLiteral("100"));
    // The slider runs against the level: level = 100 - slider. Position 0 is level 100, position
    // 20 is level 80.
    EXPECT_EQ(child<QSlider>("barAmplitude")->value(), 0);
    EXPECT_FALSE(child<QLineEdit>("Pulses")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("DutyCycle")->isEnabled());
    EXPECT_FALSE(window->document().modified());

    // The position in this list is the command number kept in the document: 0 is the steady tone,
    // 5 the end. A changed order would change what choose() picks in all the tests.
    const QStringList items = {"Konstanter Ton", "Sweep", "Verzögerung", "Pause", "Wiederholen", "Ende"};
    auto* command = child<QComboBox>("Command");
    // Fatal, because the loop below runs to the box's count and would read past the end of items
    // if the box had more entries.
    ASSERT_EQ(command->count(), items.size());
    for (int i = 0; i < command->count(); ++i)
        EXPECT_EQ(command->itemText(i), items[i]);

    // Some of these keys, such as Ctrl+A, Ctrl+C and Ctrl+V, normally edit text in a field; here
    // they belong to the menu.
    const std::vector<std::pair<QAction*, QKeySequence>> shortcuts = {
        {window->NewScript1, QKeySequence(QStringLiteral("Ctrl+N"))},
        {window->OpenScript1, QKeySequence(QStringLiteral("Ctrl+O"))},
        {window->AppendScript1, QKeySequence(QStringLiteral("Ctrl+A"))},
        {window->SaveScript1, QKeySequence(QStringLiteral("Ctrl+S"))},
        {window->Exit1, QKeySequence(QStringLiteral("Ctrl+X"))},
        {window->Copy1, QKeySequence(QStringLiteral("Ctrl+C"))},
        {window->Paste1, QKeySequence(QStringLiteral("Ctrl+V"))},
        {window->AddLine1, QKeySequence(QStringLiteral("F3"))},
    };
    for (const auto& [action, keys] : shortcuts)
        EXPECT_EQ(action->shortcut(), keys) << action->objectName().toStdString();
    EXPECT_EQ(window->File1->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(window->Edit1->title(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(window->DeleteLine1->title(), QStringLiteral("&Lösche..."));

    const std::vector<std::pair<const char*, const char*>> tips = {
        {"fInit", "Set the Sweep Start Frequency here"},
        {"Duration", "Sweep Duration"},
        {"Pulses", "Set the pulses per second you want here. Zero equals no pulses, i.e. continuous signal."},
        {"DutyCycle", "The Duty Cycle is the ratio between signal and silence in a pulse."},
        {"Amplitude", "Sets the Amplitude of the generated Signal"},
    };
    for (const auto& [name, tip] : tips)
        EXPECT_EQ(child<QWidget>(name)->toolTip(), QString::fromLatin1(tip)) << name;
}

TEST_F(EditorWindow, CommandDecidesWhichControlsShow) {
    struct Row {
        int command;
        bool freq, finalFreq, period, level, pulses;
        const char* initialLabel;
    };
    // Delay and the commands without values leave the final-frequency controls and the label as
    // the command before them set them: each row follows the one before.
    const std::vector<Row> rows = {
        {0, true, false, true, true, true, "Frequenz"},
        {1, true, true, true, true, true, "Startfrequenz"},
        {2, false, true, true, false, false, "Startfrequenz"},
        {0, true, false, true, true, true, "Frequenz"},
        {2, false, false, true, false, false, "Frequenz"},
        {3, false, false, false, false, false, "Frequenz"},
        {4, false, false, false, false, false, "Frequenz"},
        {5, false, false, false, false, false, "Frequenz"},
    };
    // All rows run on the same line without a reset. Command 2 comes up twice: after the sweep it
    // finds the final-frequency controls still on, after the tone it finds them off.
    for (const Row& r : rows) {
        choose(r.command);
        SCOPED_TRACE(r.command);
        EXPECT_TRUE(shown("grpCommand"));
        EXPECT_EQ(shown("FreqBox"), r.freq);
        // Asked relative to FreqBox, not the window. For a delay after a sweep the box is hidden,
        // yet its final-frequency controls are still switched on inside it, which the window's
        // view could not tell.
        for (const char* name : {"lblFinal", "fFinal", "Label14", "Logarithmic"})
            EXPECT_EQ(child<QWidget>(name)->isVisibleTo(child<QWidget>("FreqBox")), r.finalFreq) << name;
        EXPECT_EQ(child<QLabel>("lblInitial")->text(), QString::fromUtf8(r.initialLabel));
        EXPECT_EQ(shown("PeriodBox"), r.period);
        EXPECT_EQ(shown("AmplitudeBox"), r.level);
        EXPECT_EQ(shown("PulseBox"), r.pulses);
        EXPECT_EQ(window->document().element(1).Command, r.command);
    }
}

TEST_F(EditorWindow, AddDeleteAndNewThroughTheMenus) {
    // Three additions to the one starting line make four. Each new line becomes the current one
    // and starts as command 5, hence index 3 and "Ende" below.
    for (int i = 0; i < 3; ++i)
        window->AddLine1->trigger();
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile  1", "Zeile 2", "Zeile 3", "Zeile 4"}));
    EXPECT_EQ(deleteEntries(), (QStringList{"Zeile 2", "Zeile 3", "Zeile 4"}));
    EXPECT_EQ(tabs()->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>("Command")->currentIndex(), 5);

    // Lines 1 to 4 get the frequencies 100 to 400, typed into their tabs.
    for (int i = 0; i < 4; ++i) {
        selectTab(i);
        choose(0);
        type("fInit", QString::number((i + 1) * 100));
    }
    // Takes out the line with 200, so 300 and 400 move up one place. The captions close up to 1,
    // 2, 3 whichever line went; only the frequencies show that it was the right one.
    window->DummyClick(deleteEntry(QStringLiteral("Zeile 2")));
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile  1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(deleteEntries(), (QStringList{"Zeile 2", "Zeile 3"}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>("fInit")->text(), QStringLiteral("100"));
    selectTab(1);
    EXPECT_EQ(child<QLineEdit>("fInit")->text(), QStringLiteral("300"));
    selectTab(2);
    EXPECT_EQ(child<QLineEdit>("fInit")->text(), QStringLiteral("400"));

    window->NewScript1->trigger();
    EXPECT_EQ(tabTexts(), QStringList{QStringLiteral("Line 1")});
    EXPECT_TRUE(deleteEntries().isEmpty());
    EXPECT_EQ(child<QComboBox>("Command")->currentIndex(), 5);
    EXPECT_FALSE(shown("FreqBox"));
    window->AddLine1->trigger();
    EXPECT_EQ(tabTexts(), (QStringList{"Line 1", "Zeile 2"}));
    EXPECT_EQ(child<QComboBox>("Command")->currentIndex(), 0); // the old second line returns
    EXPECT_EQ(child<QLineEdit>("fInit")->text(), QStringLiteral("300"));
    EXPECT_TRUE(shown("FreqBox"));
}

TEST_F(EditorWindow, SliderAtFiftySurvivesATabSwitch) {
    window->AddLine1->trigger();
    choose(0);
    child<QSlider>("barAmplitude")->setValue(50);
    EXPECT_EQ(child<QLineEdit>("Amplitude")->text(), QStringLiteral("50"));
    selectTab(0);
    EXPECT_EQ(child<QLineEdit>("Amplitude")->text(), QStringLiteral("100"));
    EXPECT_EQ(child<QSlider>("barAmplitude")->value(), 50); // showing a line does not move it
    selectTab(1);
    EXPECT_EQ(child<QLineEdit>("Amplitude")->text(), QStringLiteral("50"));
    EXPECT_EQ(window->document().element(2).Amplitude, "50");
    // A slider signals only a real change. It still stands at 50, so moving to 100 reaches the
    // field and gives level 100 - 100 = 0.
    child<QSlider>("barAmplitude")->setValue(100);
    EXPECT_EQ(child<QLineEdit>("Amplitude")->text(), QStringLiteral("0"));
}

TEST_F(EditorWindow, PulseSwitchEnablesItsFieldsAndUnpulsedLinesSaveZeros) {
    choose(0);
    type("Pulses", QStringLiteral("8"));
    auto* pulsed = child<QCheckBox>("PulsedOn");
    // click() toggles the box and emits clicked as a user's click does; setChecked would emit
    // toggled alone.
    pulsed->click();
    EXPECT_TRUE(child<QLineEdit>("Pulses")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("DutyCycle")->isEnabled());
    EXPECT_TRUE(window->document().element(1).PulsedOn);
    // The numbers are frequency 100, duration 3, 8 pulses per second, duty cycle 50 and level 100.
    // The 8 was typed while the field was still disabled and counts once the switch is on.
    EXPECT_NE(window->document().saveBytes().find("tone 100 3 8 50 100 "), std::string::npos);
    pulsed->click();
    EXPECT_FALSE(child<QLineEdit>("Pulses")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("DutyCycle")->isEnabled());
    EXPECT_NE(window->document().saveBytes().find("tone 100 3 0 0 100 "), std::string::npos);

    // Showing a pulsed line enables the fields too.
    pulsed->click();
    window->AddLine1->trigger();
    EXPECT_FALSE(child<QLineEdit>("Pulses")->isEnabled());
    selectTab(0);
    EXPECT_TRUE(child<QLineEdit>("Pulses")->isEnabled());
}

// The menu shortcuts act on whole lines wherever the focus is, the text fields included.
TEST_F(EditorWindow, ShortcutsInATextFieldCopyAndPasteWholeLines) {
    // Key presses reach the menu shortcuts only in an active window, so this test has to show it.
    showAndActivate();
    // Marks the system clipboard. If a field handled a key itself, the marker would turn up in its
    // text or be overwritten by a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("marker"));
    choose(1);
    type("fInit", QStringLiteral("20"));
    type("fFinal", QStringLiteral("20000"));
    child<QCheckBox>("Logarithmic")->click();
    auto* fInit = child<QLineEdit>("fInit");
    fInit->setFocus();
    ASSERT_TRUE(waitFor([fInit] { return fInit->hasFocus(); }));

    // Ctrl+V with an empty line clipboard does nothing, not even to the field.
    QTest::keyClick(fInit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fInit->text(), QStringLiteral("20"));

    // Without a selection the field's own copy would take nothing, and the marker check below
    // would pass even if the field had handled Ctrl+C.
    fInit->selectAll();
    QTest::keyClick(fInit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(window->document().element(0), window->document().element(1));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("marker"));

    window->AddLine1->trigger();
    choose(0);
    type("fInit", QStringLiteral("440"));
    fInit->setFocus();
    ASSERT_TRUE(waitFor([fInit] { return fInit->hasFocus(); }));
    QTest::keyClick(fInit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->document().element(2), window->document().element(1));
    EXPECT_EQ(fInit->text(), QStringLiteral("20"));
    EXPECT_EQ(child<QComboBox>("Command")->currentIndex(), 1);
    EXPECT_TRUE(child<QCheckBox>("Logarithmic")->isChecked());
    EXPECT_TRUE(shown("fFinal"));

    // F3 adds a line from a field as well.
    QTest::keyClick(fInit, Qt::Key_F3);
    EXPECT_EQ(tabs()->count(), 3);
}

TEST_F(EditorWindow, OneHundredLinesAtMost) {
    for (int i = 0; i < 120; ++i)
        window->AddLine1->trigger();
    EXPECT_EQ(tabs()->count(), 100);
    EXPECT_EQ(tabs()->tabText(99), QStringLiteral("Zeile 100"));
    EXPECT_EQ(deleteEntries().size(), 99);
    EXPECT_EQ(tabs()->currentIndex(), 99);
}

// With every line deleted nothing can edit the clipboard by accident.
TEST_F(EditorWindow, NoLineLeavesNothingToEdit) {
    const std::string file = writeFile(QStringLiteral("one.tns"), "tone 440 1 0 0 80\r\nend\r\n");
    window->loadCommandLineScript({QString::fromStdString(file)});
    // Fills the line clipboard first. With an empty one, paste would be unavailable anyway and the
    // checks below would say nothing about missing lines.
    window->Copy1->trigger();
    window->DummyClick(deleteEntry(QStringLiteral("Zeile 2")));
    window->DummyClick(deleteEntry(QStringLiteral("Zeile 1")));
    EXPECT_EQ(tabs()->count(), 0);
    for (const char* name : {"grpCommand", "FreqBox", "PeriodBox", "AmplitudeBox", "PulseBox"})
        EXPECT_FALSE(shown(name)) << name;
    // A copy, not a reference, so that it keeps the state from before the calls below.
    const ScriptLineRecord clipboard = window->document().element(0);
    EXPECT_FALSE(window->Copy1->isEnabled());
    EXPECT_FALSE(pasteAvailable());
    // The handlers are called directly because triggering a disabled action does nothing. An empty
    // tab bar reports index -1, and -1 + 1 is element 0, the clipboard, which these calls must
    // leave alone.
    window->CommandChange();
    window->Copy1Click();
    window->Paste1Click();
    EXPECT_EQ(window->document().element(0), clipboard);

    window->AddLine1->trigger();
    EXPECT_EQ(tabTexts(), QStringList{QStringLiteral("Zeile 1")});
    EXPECT_TRUE(shown("grpCommand"));
    EXPECT_TRUE(pasteAvailable());
}

// Every text shows whole in the font used here, and nothing overlaps its neighbours.
TEST_F(EditorWindow, TextsFitTheirControls) {
    choose(1); // Sweep shows every control of the line
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QSize need = l->fontMetrics().size(Qt::TextSingleLine, l->text());
        EXPECT_GE(l->contentsRect().width(), need.width()) << l->objectName().toStdString();
        EXPECT_GE(l->contentsRect().height(), need.height()) << l->objectName().toStdString();
    }
    for (QCheckBox* c : window->findChildren<QCheckBox*>()) {
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
        const int indicator = c->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, c);
        EXPECT_GE(c->height(), std::max(indicator, c->fontMetrics().height()))
            << c->objectName().toStdString();
    }
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        // The group box's own initStyleOption is protected, so the option is built by hand.
        // initFrom fills in only general widget data; the title rectangle also needs the text and
        // the label subcontrol.
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        const QRect title =
            g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        EXPECT_GE(title.width(), g->fontMetrics().horizontalAdvance(g->title()))
            << g->objectName().toStdString();
        EXPECT_LE(title.right(), g->width()) << g->objectName().toStdString();
    }
    auto* command = child<QComboBox>("Command");
    QStyleOptionComboBox option;
    option.initFrom(command);
    // The part of the box left for text, without frame and arrow. Every entry has to fit, not just
    // the selected one.
    const QRect field =
        command->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, command);
    for (int i = 0; i < command->count(); ++i)
        EXPECT_GE(field.width(), command->fontMetrics().horizontalAdvance(command->itemText(i))) << i;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        // The design values and three-digit levels fit inside the frame.
        EXPECT_GE(e->width() - 8, e->fontMetrics().horizontalAdvance(e->text()))
            << e->objectName().toStdString();
    }
    // Siblings on the same group do not cover each other (the pulse switch sits on the frame).
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        // Direct children only: they share the group's coordinates, so their geometries can be
        // compared. Starting b at a + 1 tests each pair once and no control against itself.
        const QList<QWidget*> kids = g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int a = 0; a < kids.size(); ++a) {
            for (int b = a + 1; b < kids.size(); ++b) {
                if (kids[a]->isVisibleTo(g) && kids[b]->isVisibleTo(g)) {
                    EXPECT_FALSE(kids[a]->geometry().intersects(kids[b]->geometry()))
                        << kids[a]->objectName().toStdString() << " / "
                        << kids[b]->objectName().toStdString();
                }
            }
        }
    }
    // The two frequency labels keep apart, and the final one ends inside its group.
    EXPECT_GE(child<QLabel>("lblFinal")->x() - child<QLabel>("lblInitial")->geometry().right(), 3);
    EXPECT_LE(child<QLabel>("lblFinal")->geometry().right(), child<QGroupBox>("FreqBox")->width() - 3);
    // The pulse switch leaves the group's own title readable.
    auto* pulseBox = child<QGroupBox>("PulseBox");
    // The switch has to start more than 8 pixels beyond the title's width: for a title 40 pixels
    // wide, at x = 49 or later.
    EXPECT_GT(child<QCheckBox>("PulsedOn")->x(),
              pulseBox->fontMetrics().horizontalAdvance(pulseBox->title()) + 8);
}

} // namespace
} // namespace tovin::editor::testing
