// Frequencies no bandwidth can play, marked in the editor; its help window and Ctrl+Q.
#include "EditorTestSupport.h"

#include "FieldMark.h"
#include "HelpWindow.h"
#include "TabControl.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>

namespace tovin::editor::testing {
namespace {

using EditorMarks = EditorWindowTest;

void leaveTo(QWidget* to) {
    to->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

TEST_F(EditorMarks, AFrequencyNoBandwidthPlaysIsRedWhenLeftAndOnItsTab) {
    const std::string script = writeFile(QStringLiteral("s.tns"), "tone 440 1 0 0 100 \r\n"
                                                                  "sweep 100 1000 3 0 50 100 1\r\n"
                                                                  "end\r\n");
    window->LoadScript(QString::fromStdString(script));
    showAndActivate();
    QTabBar* tabs = window->TabControl1->tabBar();
    int tone = -1, sweep = -1;
    for (int i = 0; i < window->document().lineCount(); ++i) {
        const int command = window->document().element(i + 1).Command;
        (command == 0 ? tone : command == 1 ? sweep : i) = i;
    }
    ASSERT_GE(tone, 0);
    ASSERT_GE(sweep, 0);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_FALSE(tabs->tabTextColor(i).isValid()) << "nothing marked in a valid script";

    tabs->setCurrentIndex(sweep);
    window->fFinal->setFocus(Qt::TabFocusReason);
    window->fFinal->setText(QStringLiteral("48000"));
    EXPECT_FALSE(fieldMarked(window->fFinal)) << "not while typing";
    leaveTo(window->Duration);
    EXPECT_TRUE(fieldMarked(window->fFinal));
    EXPECT_TRUE(window->fFinal->toolTip().contains(QStringLiteral("unter 48000 Hz")));
    EXPECT_TRUE(tabs->tabTextColor(sweep).isValid());
    EXPECT_FALSE(tabs->tabTextColor(tone).isValid());
    // Saved as typed all the same.
    EXPECT_EQ(window->document().element(sweep + 1).FinalFreq, "48000");

    // Another line shows its own fields; back on the marked line, they are red again.
    tabs->setCurrentIndex(tone);
    EXPECT_FALSE(fieldMarked(window->fInit));
    EXPECT_TRUE(tabs->tabTextColor(sweep).isValid());
    tabs->setCurrentIndex(sweep);
    EXPECT_TRUE(fieldMarked(window->fFinal));
    // An allowed number clears the mark as it is typed, and its line's.
    window->fFinal->setText(QStringLiteral("4"));
    EXPECT_FALSE(fieldMarked(window->fFinal));
    EXPECT_TRUE(window->fFinal->toolTip().isEmpty());
    EXPECT_FALSE(tabs->tabTextColor(sweep).isValid());

    // A start frequency of 0 on a tone line, also unplayable.
    tabs->setCurrentIndex(tone);
    window->fInit->setFocus(Qt::TabFocusReason);
    window->fInit->setText(QStringLiteral("0"));
    leaveTo(window->Duration);
    EXPECT_TRUE(fieldMarked(window->fInit));
    EXPECT_TRUE(tabs->tabTextColor(tone).isValid());
}

TEST_F(EditorMarks, HelpMenuAndF1OpenTheHelpWindowAndCtrlQEnds) {
    showAndActivate();
    EXPECT_EQ(window->HelpMenu->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(window->Help1->shortcut(), QKeySequence(Qt::Key_F1));
    QTest::keyClick(window->Duration, Qt::Key_F1);
    HelpWindow* help = HelpWindow::existing();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source().fileName().toStdString(), "tovinator_de.html");
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Strg+Q")));
    help->close();
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));

    // Ctrl+Q ends the unchanged script's editor at once, from a field too.
    window->Duration->setFocus();
    QTest::keyClick(window->Duration, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

} // namespace
} // namespace tovin::editor::testing
