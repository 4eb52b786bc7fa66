#pragma once

#include "EventLoop.h"

#include <alsa/asoundlib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <csignal>
#include <string>
#include <utility>

namespace tovin::test {

// A private PulseAudio server with one null sink, "tovin_test", and ALSA's default device routed to
// it through a test HOME. The sink takes the server's usual format unless `sinkOptions` name one
// ("format=s32le rate=192000"). Everything lives in a temporary folder. The server is a child that the
// kernel kills when this process ends, so not even a crashed test leaves it behind.
class PulseServer {
public:
    // Sets up the environment; with `run` false no server is started, so opening the default device
    // fails the way it does on a machine without sound.
    explicit PulseServer(bool run = true, QString sinkOptions = {}) : m_sinkOptions(std::move(sinkOptions)) {
        app();
        const QString root = m_dir.path();
        QDir().mkpath(root + "/home/.config");
        QDir().mkpath(root + "/run");
        QDir().mkpath(root + "/state");
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (root + "/run/pulse").toUtf8());
        qputenv("PULSE_STATE_PATH", (root + "/state").toUtf8());
        qputenv("PULSE_CLIENTCONFIG", (root + "/client.conf").toUtf8());
        for (const char* name :
             {"PULSE_SERVER", "PULSE_SINK", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "ALSA_CONFIG_PATH"})
            qunsetenv(name);
        write(root + "/client.conf", "autospawn = no\n");
        write(root + "/home/.asoundrc", "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
        snd_config_update_free_global(); // ALSA reads its configuration again with this HOME
        if (run)
            start();
    }

    ~PulseServer() { kill(); }

    bool running() const { return m_server.state() == QProcess::Running && m_ready; }
    std::string log() const {
        QFile f(m_dir.path() + "/pulse.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // Another null sink, `name`, at `rate` samples/s in `channels` 16-bit channels (so that a stream
    // of that format passes unconverted), and the ALSA devices "<name>_out", which plays into it, and
    // "<name>_in", which records its monitor: a sound card's loopback.
    bool addLoopbackSink(const std::string& name, int rate, int channels = 1) {
        QProcess load;
        load.start("pactl", {"load-module", "module-null-sink", QString::fromStdString("sink_name=" + name),
                             QStringLiteral("rate=%1").arg(rate), QStringLiteral("channels=%1").arg(channels),
                             "format=s16le"});
        if (!load.waitForFinished(5000) || load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
            return false;
        QFile rc(m_dir.path() + "/home/.asoundrc");
        if (!rc.open(QIODevice::Append))
            return false;
        rc.write(QString::fromStdString("pcm." + name + "_out { type pulse device " + name + " }\npcm." +
                                        name + "_in { type pulse device " + name + ".monitor }\n")
                     .toUtf8());
        rc.close();
        snd_config_update_free_global();
        return true;
    }

    // Ends the server at once, as when it crashes.
    void kill() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Stops the server where it stands (SIGSTOP), as a hung or descheduled server, and lets it go on.
    void freeze() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

private:
    void signal(int sig) {
        if (m_server.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(m_server.processId()), sig);
    }

    static void write(const QString& path, const char* text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    void start() {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start("pulseaudio",
                       {"-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "--disallow-exit",
                        "--use-pid-file=false", "--log-target=file:" + m_dir.path() + "/pulse.log",
                        "--load=module-null-sink sink_name=tovin_test" +
                            (m_sinkOptions.isEmpty() ? QString() : " " + m_sinkOptions),
                        "--load=module-native-protocol-unix"});
        if (!m_server.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && m_server.state() == QProcess::Running; ++i) {
            QProcess info;
            info.start("pactl", {"info"});
            if (info.waitForFinished(2000) && info.exitStatus() == QProcess::NormalExit &&
                info.exitCode() == 0) {
                m_ready = true;
                return;
            }
            runUntil([] { return false; }, 100);
        }
    }

    QString m_sinkOptions;
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_ready = false;
};

} // namespace tovin::test
