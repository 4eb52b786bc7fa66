#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace tovin::test {

// A private Wayland compositor: weston on its headless backend (no screen, no input devices) with
// its desktop shell, drawing with the CPU so that screenshots show what it composed. Its socket lies
// in a runtime folder of its own, named to clients by its full path (WAYLAND_DISPLAY), so this
// process's own XDG_RUNTIME_DIR is left to the sound server. weston and the shell's helper programs
// form one process group that is ended whole; the kernel kills weston when this process ends.
class WaylandCompositor {
public:
    WaylandCompositor() {
        QDir().mkpath(m_dir.path() + "/run");
        QDir().mkpath(m_dir.path() + "/shots");
        QFile::setPermissions(m_dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + "/run");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            env.remove(QString::fromLatin1(name));
        m_weston.setProcessEnvironment(env);
        m_weston.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        m_weston.setStandardOutputFile(m_dir.path() + "/weston.log");
        m_weston.setStandardErrorFile(m_dir.path() + "/weston.log", QIODevice::Append);
        // --debug lets the screenshooter in.
        m_weston.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                        QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                        QStringLiteral("--socket=tovin"), QStringLiteral("--idle-time=0"),
                        QStringLiteral("--no-config"), QStringLiteral("--debug")});
        if (!m_weston.waitForStarted(5000))
            return;
        m_group = static_cast<pid_t>(m_weston.processId());
        // Waits without an event loop: a window test makes its graphical application object only
        // once the compositor is there to connect to.
        for (int i = 0; i < 1000 && !QFileInfo::exists(socket()) && !m_weston.waitForFinished(0); ++i)
            ::usleep(10000);
        m_ready = QFileInfo::exists(socket()) && m_weston.state() == QProcess::Running;
    }
    ~WaylandCompositor() {
        if (m_group > 1) { // never the whole system (-1) or our own group (0)
            ::kill(-m_group, SIGTERM);
            if (!m_weston.waitForFinished(3000))
                ::kill(-m_group, SIGKILL);
            ::kill(-m_group, SIGKILL); // the shell's helpers, should any be left
            m_weston.waitForFinished(3000);
        }
    }
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    bool running() const { return m_ready; }
    // What WAYLAND_DISPLAY names for a client.
    QString socket() const { return m_dir.path() + "/run/tovin"; }
    QString log() const {
        QFile f(m_dir.path() + "/weston.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The screen as the compositor last composed it (weston-screenshooter); a null image on failure.
    QImage screenshot() {
        QDir shots(m_dir.path() + "/shots");
        for (const QString& old : shots.entryList(QDir::Files))
            shots.remove(old);
        QProcess shooter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(shots.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(5000)) {
            shooter.kill();
            shooter.waitForFinished();
            return {};
        }
        const QStringList files = shots.entryList({QStringLiteral("*.png")}, QDir::Files);
        return files.isEmpty() ? QImage() : QImage(shots.filePath(files.first()));
    }

    // The environment of a client program on this compositor, with Qt's Wayland platform.
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        return env;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_weston;
    pid_t m_group = 0;
    bool m_ready = false;
};

} // namespace tovin::test
