// What the main window says about frequencies the bandwidth does not allow, the keys that reach
// everything without the mouse, and help in the program's own window.
#include "ShellTestSupport.h"

#include "HelpWindow.h"
#include "PresetBank.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

namespace tovin::testing {
namespace {

using Limits = WindowTest;

// Leaving a field moves the focus to another control of the window, as Tab does.
void leave(QWidget* to) {
    to->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void chooseBandwidth(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text));
    emit list->activated(list->currentIndex()); // a user's choice
}

TEST_F(Limits, ARejectedFieldTurnsRedWhenLeftWithItsRangeAndStaysSoUntilAllowed) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    chooseBandwidth(ui.FSList, QStringLiteral("11025"));
    QTabBar* tabs = ui.SignalType->tabBar();
    const QPalette own = ui.fFinal->palette();
    // Nothing is marked while every field is allowed: the window is as it always was.
    for (QLineEdit* e : {ui.fEdit, ui.fInit, ui.fFinal})
        EXPECT_TRUE(e->toolTip().isEmpty() || e->toolTip().startsWith(QStringLiteral("Set ")))
            << e->objectName().toStdString();
    EXPECT_FALSE(tabs->tabTextColor(1).isValid());

    ui.SignalType->setCurrentWidget(ui.Sweep);
    typeInto(ui.fFinal, QStringLiteral("20000"));
    EXPECT_EQ(ui.fFinal->palette(), own) << "not while typing";
    leave(ui.fInit);
    EXPECT_NE(ui.fFinal->palette().color(QPalette::Base), own.color(QPalette::Base));
    EXPECT_TRUE(ui.fFinal->toolTip().contains(QStringLiteral("über 0 Hz und unter 11025 Hz")))
        << ui.fFinal->toolTip().toStdString();
    EXPECT_EQ(ui.fFinal->accessibleDescription(), ui.fFinal->toolTip());
    EXPECT_TRUE(tabs->tabTextColor(tabs->count() - 1).isValid()) << "the sweep page's tab";
    EXPECT_TRUE(tabs->tabToolTip(1).startsWith(QStringLiteral("Endfrequenz")));
    EXPECT_FALSE(tabs->tabTextColor(0).isValid());
    EXPECT_TRUE(window->frequencyMarks().marked(ToneText::fFinal));

    // Seen from the other page too, and after ON: still red until the text is allowed.
    ui.SignalType->setCurrentWidget(ui.Constant);
    window->OnButtonClick();
    window->OnButtonClick();
    EXPECT_TRUE(tabs->tabTextColor(1).isValid());
    typeInto(ui.fFinal, QStringLiteral("1100"));
    typeInto(ui.fFinal, QStringLiteral("11000"));
    EXPECT_EQ(ui.fFinal->palette(), own) << "an allowed number clears the mark at once";
    EXPECT_TRUE(ui.fFinal->toolTip().isEmpty());
    EXPECT_FALSE(tabs->tabTextColor(1).isValid());
    EXPECT_TRUE(tabs->tabToolTip(1).isEmpty());

    // A wider bandwidth clears the mark, a narrower one sets it: FSList runs the recompute.
    typeInto(ui.fEdit, QStringLiteral("20000"));
    leave(ui.Amplitude);
    EXPECT_TRUE(window->frequencyMarks().marked(ToneText::fEdit));
    chooseBandwidth(ui.FSList, QStringLiteral("24000"));
    EXPECT_FALSE(window->frequencyMarks().marked(ToneText::fEdit));
    EXPECT_TRUE(ui.fEdit->toolTip().startsWith(QStringLiteral("Set ")));
    // Back at 11025 the field is cut to the bandwidth itself, which is still not allowed.
    chooseBandwidth(ui.FSList, QStringLiteral("11025"));
    EXPECT_EQ(ui.fEdit->text().toStdString(), "11025");
    EXPECT_TRUE(window->frequencyMarks().marked(ToneText::fEdit));
    EXPECT_TRUE(ui.fEdit->toolTip().contains(QStringLiteral("unter 11025 Hz")));
    EXPECT_TRUE(tabs->tabTextColor(0).isValid());
}

TEST_F(Limits, ShiftAndCtrlArrowsStepByOneHertzAndByAnOctave) {
    showAndActivate();
    QLineEdit* f = window->ui().fEdit;
    f->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } steps[] = {
        {Qt::Key_Up, Qt::ShiftModifier, "1001"},   {Qt::Key_Down, Qt::ShiftModifier, "1000"},
        {Qt::Key_Up, Qt::ControlModifier, "2000"}, {Qt::Key_Down, Qt::ControlModifier, "1000"},
        {Qt::Key_Up, Qt::NoModifier, "1100"}, // the spin buttons' 100 Hz, as before
    };
    for (const auto& s : steps) {
        QTest::keyClick(f, s.key, s.mods);
        EXPECT_EQ(f->text().toStdString(), s.text);
    }
    window->ui().fInit->setFocus();
    QTest::keyClick(window->ui().fInit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window->ui().fInit->text().toStdString(), "50");
}

TEST_F(Limits, APresetIsStoredWithTheKeyboardOnly) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    typeInto(ui.fEdit, QStringLiteral("440"));
    QPushButton* mem2 = ui.Mem2;
    leave(mem2);
    ASSERT_TRUE(mem2->hasFocus());
    const char* stored[] = {"440", "880"};
    for (const bool shiftF10 : {false, true}) {
        if (shiftF10)
            QTest::keyClick(mem2, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(mem2, Qt::Key_Menu);
        ASSERT_TRUE(waitFor([&] { return ui.PopupMenu2->isVisible(); })) << shiftF10;
        EXPECT_EQ(ui.PopupMenu2->activeAction(), ui.Store2);
        QTest::keyClick(ui.PopupMenu2, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !ui.PopupMenu2->isVisible(); }));
        EXPECT_EQ(window->presets().slot(2).fEdit, stored[shiftF10]);
        typeInto(ui.fEdit, QStringLiteral("880"));
        leave(mem2);
    }
    EXPECT_EQ(window->presets().slot(2).fEdit, "880");
}

TEST_F(Limits, ARightClickStoresTheFieldAsItIsWithoutLeavingIt) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    typeInto(ui.fEdit, QString());
    ASSERT_TRUE(ui.fEdit->text().isEmpty());
    // The press, then the context-menu request the window system makes of it.
    QTest::mousePress(ui.Mem1, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ui.fEdit->hasFocus()) << "the right button does not take the focus";
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), ui.Mem1->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(ui.Mem1, &request);
    QTest::mouseRelease(ui.Mem1, Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return ui.PopupMenu1->isVisible(); }));
    ui.Store->trigger();
    ui.PopupMenu1->close();
    EXPECT_EQ(window->presets().slot(1).fEdit, "") << "stored as it was, not repaired";
    EXPECT_TRUE(ui.fEdit->text().isEmpty());
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && ui.fEdit->hasFocus(); }));
    // The left button still takes the focus, and the field left is repaired as before.
    // (Released away from the button: a click would recall the empty field just stored.)
    QTest::mousePress(ui.Mem1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ui.Mem1->hasFocus());
    QTest::mouseRelease(ui.Mem1, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_EQ(ui.fEdit->text().toStdString(), "1000");
}

TEST_F(Limits, CtrlQEndsTheProgramAsCtrlXDoes) {
    showAndActivate();
    window->ui().fEdit->setFocus();
    QTest::keyClick(window->ui().fEdit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->ui().Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X))
        << "the menu still shows Ctrl+X";
}

TEST_F(Limits, HelpOpensInTheProgramsOwnWindow) {
    help::setOpener({});
    showAndActivate();
    QTest::keyClick(window.get(), Qt::Key_F1);
    HelpWindow* help = HelpWindow::existing();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source().fileName().toStdString(), "kontext-1.html");
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Umschalt+Auf")));
    help->close();
    window->ui().Help1->trigger();
    EXPECT_TRUE(help->isVisible());
    help->close();
}

} // namespace
} // namespace tovin::testing
