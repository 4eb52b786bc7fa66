// The main window against files that are not what they seem: a tone settings file on the command
// line that is a FIFO or a device, a stored settings file that is a FIFO, a device link or garbage.
#include "ShellTestSupport.h"

#include "SessionEnd.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tovin::testing {
namespace {

class HostileFilesWindow : public WindowTest {
protected:
    QString settingsFile() const {
        return configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    }
    QString file(const char* name) const { return m_files.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_files;
};

// A tone settings file on the command line that is a FIFO or a device: one box, at once, and the
// program starts.
TEST_F(HostileFilesWindow, ACommandLineTnpThatIsNoFileGivesOneBoxAndTheWindow) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.tnp")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("zero.tnp")));
    for (const char* name : {"pipe.tnp", "zero.tnp"}) {
        SCOPED_TRACE(name);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const long peakBefore = usage.ru_maxrss;
        const auto start = std::chrono::steady_clock::now();
        window = makeWindow({"Card A", "Card B"}, file(name));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ::getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - peakBefore, 50 * 1024) << "KiB more at the peak";
        const std::vector<std::string> seen = watcher.take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find("It is not a regular file"), std::string::npos) << seen[0];
        EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));
    }
}

// A stored settings file full of garbage is simply replaced at the close: the nine values are
// stored, and no box claims they were not.
TEST_F(HostileFilesWindow, GarbageInTheSettingsFileIsReplacedWithoutAWord) {
    std::string text;
    unsigned state = 7;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        const char c = static_cast<char>(32 + (state >> 16) % 95);
        text.push_back(i % 40 == 39 ? '\n' : c);
    }
    // "\x01" "Fs": split, or the escape would take the F as a hex digit.
    static const char kBinary[] = "\x00\xff[[[=\n\x01"
                                  "Fs==\r\n[General\n";
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"printable", QByteArray::fromStdString(text)},
        {"binary", QByteArray(kBinary, sizeof kBinary - 1) + QByteArray(300, '\x7f')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QDir().mkpath(configHome.path() + QStringLiteral("/Vestrel"));
        QFile garbage(settingsFile());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(bytes);
        garbage.close();
        window = makeWindow({"Card A", "Card B"});
        showAndActivate();
        window->ui().FSList->setCurrentIndex(3);
        window->ui().Exit1->trigger();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(watcher.take().empty()) << "a box although the values were written";
        const QSettings stored(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.status(), QSettings::NoError);
        EXPECT_EQ(stored.value("Fs").toString(), QStringLiteral("3"));
        EXPECT_EQ(stored.allKeys().size(), 9);
    }
}

// The stored settings file as a FIFO or (as root) a link to a device node: the close neither
// hangs nor replaces it; it says once that the settings were not saved, and the program ends, by
// Exit or by SIGTERM.
TEST_F(HostileFilesWindow, ASettingsFileThatIsNoFileIsToldOnceAndNeitherHangsNorIsReplaced) {
    const QString vestrel = configHome.path() + QStringLiteral("/Vestrel");
    const QString device = configHome.path() + QStringLiteral("/device");
    struct Case {
        const char* name;
        bool bySignal;
        bool isDevice;
    };
    std::vector<Case> cases{{"fifo, Exit", false, false}, {"fifo, SIGTERM", true, false}};
    if (::geteuid() == 0)
        cases.push_back({"link to a device node, Exit", false, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(vestrel).removeRecursively();
        QFile::remove(device);
        QDir().mkpath(vestrel);
        if (c.isDevice) {
            ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
            ASSERT_TRUE(QFile::link(device, settingsFile()));
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFile()).constData(), 0600), 0);
        }
        window = makeWindow({"Card A", "Card B"});
        showAndActivate();
        const auto start = std::chrono::steady_clock::now();
        if (c.bySignal) {
            closeAtSessionEnd(*window);
            ASSERT_EQ(::raise(SIGTERM), 0);
            waitFor([this] { return !window->isVisible(); }, 5000);
        } else {
            window->ui().Exit1->trigger();
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        const std::vector<std::string> seen = watcher.take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find("Die Einstellungen konnten nicht gespeichert werden"), std::string::npos)
            << seen[0];
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.isDevice ? device : settingsFile()).constData(), &st), 0);
        EXPECT_TRUE(c.isDevice ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
        EXPECT_EQ(QDir(vestrel)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .size(),
                  1)
            << "no temporary file is left behind";
        ::signal(SIGTERM, SIG_DFL);
    }
}

} // namespace
} // namespace tovin::testing
