/*
 * Exercises the marking of line edits and tabs, and the one help window of the program, with live
 * widgets and files on disk. The marking tests take a widget from unmarked to marked and back, and
 * compare it with its earlier state. The help tests put pages into a temporary folder, load them
 * through showPage, and read the result from the browser's plain text and the window title. Both
 * work on the same HelpWindow::instance(), which outlives a test, so the second starts with the
 * history and title the first left behind.
 */
#include "FieldMark.h"
#include "GuiTestSupport.h"
#include "HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin::testing {
namespace {

TEST(FieldMark, MarksAndGivesTheFieldBackExactlyAsItWas) {
    ensureApplication();
    QLineEdit field;
    // A text colour set on the field itself separates giving back its own palette from merely
    // resetting it to the application's, which would lose the dark blue.
    QPalette own = field.palette();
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
    // The second marking met a field that was already red. Had it saved that state as the field's
    // own, the red and the 11025 Hz hint would come back here.
    EXPECT_EQ(field.palette(), before);
    EXPECT_EQ(field.toolTip(), QStringLiteral("Set the Signal Frequency here"));
    EXPECT_EQ(field.accessibleDescription(), QString());
}

TEST(FieldMark, TabsTurnRedWithTheHintAndBack) {
    ensureApplication();
    QTabBar bar;
    bar.addTab(QStringLiteral("Konstant"));
    bar.addTab(QStringLiteral("Frequenzsweep"));
    setTabMarked(&bar, 1, true, QStringLiteral("Endfrequenz außerhalb"));
    // QTabBar returns an invalid colour for a tab that has none of its own, so validity tells
    // marked from unmarked without fixing the shade of red.
    EXPECT_TRUE(bar.tabTextColor(1).isValid());
    EXPECT_FALSE(bar.tabTextColor(0).isValid());
    EXPECT_EQ(bar.tabToolTip(1), QStringLiteral("Endfrequenz außerhalb"));
    setTabMarked(&bar, 1, false);
    EXPECT_FALSE(bar.tabTextColor(1).isValid());
    EXPECT_EQ(bar.tabToolTip(1), QString());
    setTabMarked(&bar, 7, true, QStringLiteral("no such tab")); // ignored
}

TEST(HelpWindow, ShowsThePagesItselfAndFollowsTheirLinks) {
    ModalWatcher watcher;
    QTemporaryDir dir;
    // The ASSERT inside leaves only this lambda, not the test. The QFile closes when the lambda
    // returns, so the page is complete on disk before it is loaded.
    const auto write = [&](const char* name, const char* html) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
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
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Tovin Generator Hilfe"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Start")));
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));

    // The relative address is resolved against the page being shown, so it finds tasten.html
    // beside start.html, as following the link does.
    help->browser()->setSource(QUrl(QStringLiteral("tasten.html")));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Umschalt+Auf")));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Tasten"));
    help->browser()->backward();
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Start")));
    help->close();
    EXPECT_TRUE(watcher.seen().empty());
}

// A FIFO's writer that never waits: while the test runs it hands `html` to whoever opens the
// FIFO for reading, so a reader that waits for a writer gets it and comes back.
class FifoWriter {
public:
    FifoWriter(std::string path, std::string html)
        : m_thread([this, path = std::move(path), html = std::move(html)] {
              while (!m_stop) {
                  // Opening a FIFO for writing with O_NONBLOCK fails while nobody has it open for
                  // reading, so a valid descriptor proves there is a reader.
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      [[maybe_unused]] const ssize_t n = ::write(fd, html.data(), html.size());
                      ::close(fd);
                      // Set whatever write returned: the flag records that a reader was there, not
                      // that the bytes arrived.
                      m_written = true;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    // The flag has to be set before the join, or the loop would never end. The wait is then about
    // one 20 ms pause at most.
    ~FifoWriter() {
        m_stop = true;
        m_thread.join();
    }
    bool written() const { return m_written; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_written{false};
    // Declared last because members are initialised in this order: the thread starts running in
    // the constructor and reads both flags at once.
    std::thread m_thread;
};

// A help page that cannot be read shows which page and why, at once; it never waits for a FIFO's
// writer nor reads a device without end.
TEST(HelpWindow, APageThatCannotBeReadSaysWhichAndWhy) {
    ModalWatcher watcher;
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("help"));
    // Makes a folder with a page's name, and with it the help folder that the FIFO and the link
    // below need.
    ASSERT_TRUE(QDir().mkpath(help + QStringLiteral("/ordner.html")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(help + QStringLiteral("/fifo.html")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), help + QStringLiteral("/null.html")));
    // Declared after the temporary folder, so it is destroyed first and its thread has ended
    // before the folder is removed.
    FifoWriter writer(QFile::encodeName(help + QStringLiteral("/fifo.html")).toStdString(),
                      "<html><body><p>aus der FIFO</p></body></html>");
    const struct {
        QString page;
        const char* reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt/kontext-1.html")), "No such file or directory"},
        {help + QStringLiteral("/kontext-1.html"), "No such file or directory"},
        {help + QStringLiteral("/ordner.html"), "Is a directory"},
        {help + QStringLiteral("/fifo.html"), "It is not a regular file"},
        {help + QStringLiteral("/null.html"), "It is not a regular file"},
    };
    HelpWindow* window = HelpWindow::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        window->showPage(QUrl::fromLocalFile(c.page));
        const QString text = window->browser()->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Hilfeseite nicht lesbar"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QFileInfo(c.page).fileName())) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QFileInfo(c.page).absolutePath())) << text.toStdString();
        // This is the error page's own title, so a title left from an earlier page would show up
        // here.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Hilfe"));
    }
    // A reader blocked on the FIFO would have been served at the writer's next round, leaving this
    // true.
    EXPECT_FALSE(writer.written()) << "the FIFO was opened to be read";

    // A page the user may not read, for a user the system holds to its permissions.
    if (::geteuid() != 0) {
        const QString locked = help + QStringLiteral("/gesperrt.html");
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>geheim</body></html>");
        f.close();
        // An empty permission set is mode 0, which shuts out the file's owner too.
        ASSERT_TRUE(f.setPermissions(QFileDevice::Permissions()));
        window->showPage(QUrl::fromLocalFile(locked));
        EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Permission denied")));
    }

    // A page that can be read after one that could not is shown as ever.
    QFile good(help + QStringLiteral("/gut.html"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("<html><head><title>Gut</title></head><body><p>Lesbar</p></body></html>");
    good.close();
    window->showPage(QUrl::fromLocalFile(good.fileName()));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Lesbar")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Gut"));
    window->close();
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
