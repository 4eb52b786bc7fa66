// The signal view's menu item, window and stored check mark, on the offscreen platform.
#include "ShellTestSupport.h"

#include "TfrmSignalView.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTest>

namespace tovin::testing {
namespace {

// Drives the checkable menu item through a real main window and follows three things that must
// agree: the item's mark, the view found among the window's children, and the tap on the core's
// output. The view is looked up afresh at each call, because it does not exist before its first
// showing. The second test leaves one window through Exit1 and builds another over the same
// configHome, so only the settings file carries the mark across.
class SignalViewWindowTest : public WindowTest {
protected:
    QAction* item() { return window->ui().SignalView1; }
    TfrmSignalView* view() { return window->findChild<TfrmSignalView*>(); }
    QString settingsFile() const {
        return configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    }
};

TEST_F(SignalViewWindowTest, TheOptionenItemShowsAndHidesTheView) {
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->objectName(), QStringLiteral("SignalView1"));
    EXPECT_EQ(item()->text(), QStringLiteral("&Signalansicht anzeigen"));
    EXPECT_EQ(item()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(item()->isCheckable());
    EXPECT_FALSE(item()->isChecked());
    const QList<QAction*> items = window->ui().Recall1->actions();
    ASSERT_GE(items.size(), 2);
    // An item missing from the menu gives -1, which can't equal the slider's index plus one, as
    // that is at least 0.
    EXPECT_EQ(items.indexOf(item()), items.indexOf(window->ui().FreqSlider1) + 1);
    EXPECT_EQ(view(), nullptr) << "made at its first showing";
    EXPECT_EQ(window->core().output().tap(), nullptr);

    item()->trigger();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Signalansicht"));
    EXPECT_NE(window->core().output().tap(), nullptr) << "shown: it listens";
    EXPECT_TRUE(waitFor([&] { return view()->picturesDrawn() > 0; }));

    item()->trigger();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_FALSE(view()->isVisible());
    EXPECT_EQ(window->core().output().tap(), nullptr) << "hidden: nothing is handed over";
    // Counted after hiding; qWait keeps the event loop running, so a drawing timer still going
    // would raise it.
    const int drawn = view()->picturesDrawn();
    QTest::qWait(200);
    EXPECT_EQ(view()->picturesDrawn(), drawn) << "hidden: nothing is drawn";

    // Closing the window takes the check mark away.
    item()->trigger();
    EXPECT_TRUE(view()->isVisible());
    view()->close();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_EQ(window->core().output().tap(), nullptr);
}

TEST_F(SignalViewWindowTest, TheCheckMarkIsStoredBesideTheSliders) {
    showAndActivate();
    item()->trigger();
    window->ui().Exit1->trigger();
    EXPECT_FALSE(view() && view()->isVisible()) << "the view goes with the main window";
    {
        const QSettings stored(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("SignalView").toString(), QStringLiteral("1"));
        EXPECT_EQ(stored.value("FreqSlider1").toString(), QStringLiteral("0"));
        // Ten is the usual nine keys plus SignalView.
        EXPECT_EQ(stored.allKeys().size(), 10);
    }

    // The next start restores the mark, and the view comes with the main window.
    window = makeWindow({"Card A"});
    // The old window is deleted only after the new one is built, so the mark must already be in
    // the file by then.
    EXPECT_TRUE(item()->isChecked());
    EXPECT_EQ(view(), nullptr) << "not before the main window is shown";
    showAndActivate();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());

    // Closed by the user, it is not stored: the file holds the nine again.
    view()->close();
    window->ui().Exit1->trigger();
    const QSettings stored(settingsFile(), QSettings::IniFormat);
    // An unchecked view leaves no key at all, unlike FreqSlider1, which is stored as 0.
    EXPECT_FALSE(stored.contains("SignalView"));
    EXPECT_EQ(stored.allKeys().size(), 9);
}

} // namespace
} // namespace tovin::testing
