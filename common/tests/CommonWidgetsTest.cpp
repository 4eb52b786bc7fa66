/*
 * Tests marking on widgets that are never shown, and the help window on two small linked pages
 * written to a temporary folder. The marking tests go there and back, comparing the end state with
 * the one before.
 */
#include "FieldMark.h"
#include "GuiTestSupport.h"
#include "HelpWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace tovin::testing {
namespace {

TEST(FieldMark, MarksAndGivesTheFieldBackExactlyAsItWas) {
    ensureApplication();
    QLineEdit field;
    QPalette own = field.palette();
    // A text colour set by the field's user shows two things: marking changes the background
    // alone, and unmarking brings back this palette rather than the application's default.
    own.setColor(QPalette::Text, Qt::darkBlue);
    field.setPalette(own);
    field.setToolTip(QStringLiteral("Set the Signal Frequency here"));
    const QPalette before = field.palette();

    setFieldMarked(&field, true, QStringLiteral("erlaubt: unter 11025 Hz"));
    EXPECT_TRUE(fieldMarked(&field));
    EXPECT_NE(field.palette().color(QPalette::Base), before.color(QPalette::Base));
    EXPECT_EQ(field.palette().color(QPalette::Text), QColor(Qt::darkBlue));
    EXPECT_EQ(field.toolTip(), QStringLiteral("erlaubt: unter 11025 Hz"));
    EXPECT_EQ(field.accessibleDescription(), QStringLiteral("erlaubt: unter 11025 Hz"));
    // Marked again with another range: the new hint, and unmarking still restores the first state.
    setFieldMarked(&field, true, QStringLiteral("erlaubt: unter 48000 Hz"));
    EXPECT_EQ(field.toolTip(), QStringLiteral("erlaubt: unter 48000 Hz"));

    setFieldMarked(&field, false);
    EXPECT_FALSE(fieldMarked(&field));
    EXPECT_EQ(field.palette(), before);
    EXPECT_EQ(field.toolTip(), QStringLiteral("Set the Signal Frequency here"));
    // No description was set before marking, so the saved empty one has to come back in place of
    // the hint.
    EXPECT_EQ(field.accessibleDescription(), QString());
}

TEST(FieldMark, TabsTurnRedWithTheHintAndBack) {
    ensureApplication();
    QTabBar bar;
    bar.addTab(QStringLiteral("Konstant"));
    bar.addTab(QStringLiteral("Frequenzsweep"));
    setTabMarked(&bar, 1, true, QStringLiteral("Endfrequenz außerhalb"));
    // An invalid colour means that the tab uses the bar's default; setTabMarked() relies on the
    // same check to tell whether there is anything to undo.
    EXPECT_TRUE(bar.tabTextColor(1).isValid());
    EXPECT_FALSE(bar.tabTextColor(0).isValid());
    EXPECT_EQ(bar.tabToolTip(1), QStringLiteral("Endfrequenz außerhalb"));
    setTabMarked(&bar, 1, false);
    EXPECT_FALSE(bar.tabTextColor(1).isValid());
    EXPECT_EQ(bar.tabToolTip(1), QString());
    // The bar has tabs 0 and 1, so index 7 fails the range check and nothing is changed.
    setTabMarked(&bar, 7, true, QStringLiteral("no such tab")); // ignored
}

TEST(HelpWindow, ShowsThePagesItselfAndFollowsTheirLinks) {
    ModalWatcher watcher;
    QTemporaryDir dir;
    const auto write = [&](const char* name, const char* html) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // A failed ASSERT_TRUE returns from the lambda only, which is why the lambda returns
        // nothing; the test itself would carry on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    };
    write("start.html", "<html><head><title>Tovin Generator Hilfe</title></head><body>"
                        "<p>Start</p><a href=\"tasten.html\">Tasten</a></body></html>");
    write("tasten.html", "<html><head><title>Tasten</title></head><body><p>Umschalt+Auf</p></body></html>");

    HelpWindow* help = HelpWindow::instance();
    EXPECT_EQ(HelpWindow::instance(), help) << "one window per program";
    help->showPage(QUrl::fromLocalFile(dir.filePath(QStringLiteral("start.html"))));
    EXPECT_TRUE(help->isVisible());
    // The title comes from the page's title element, set by the window's sourceChanged handler
    // while showPage() loads the page.
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Tovin Generator Hilfe"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Start")));
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));

    // The relative name is resolved from the page now shown, as for a clicked link, so start.html
    // has to be loaded first.
    help->browser()->setSource(QUrl(QStringLiteral("tasten.html")));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Umschalt+Auf")));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Tasten"));
    // Both pages went through setSource(), so the browser's history leads back to the first.
    help->browser()->backward();
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Start")));
    // The window doesn't set WA_DeleteOnClose, so closing hides it and instance() would return the
    // same one again.
    help->close();
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
