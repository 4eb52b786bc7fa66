#pragma once

#include "EventLoop.h"

#include <alsa/asoundlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tovin::test {

// A private PipeWire as today's desktops run it: pipewire, its session manager wireplumber and
// pipewire-pulse, which speaks PulseAudio's protocol, on a session bus of their own, with one null
// sink, "tovin_test", that suspends after one idle second. ALSA's default device reaches it through
// the PulseAudio plugin, as on a desktop with pipewire-pulse; where PipeWire's own ALSA plugin is
// installed (or TOVIN_PIPEWIRE_ALSA_PLUGIN names the plugin's file) the device "tovin_pipewire"
// reaches it through that one. Everything lives in a temporary folder (runtime, configuration and
// state folders, HOME): nothing of a desktop's own sound server or user session is used or touched.
// The processes form one process group that is ended whole, and the kernel kills each of them when
// this process ends, so not even a crashed test leaves one behind.
class PipeWireServer {
public:
    PipeWireServer() {
        app();
        const QString root = m_dir.path();
        for (const char* folder :
             {"/home/.config/pipewire/pipewire.conf.d", "/home/.config/wireplumber/main.lua.d",
              "/home/.config/wireplumber/bluetooth.lua.d", "/run/pulse", "/state", "/data"})
            QDir().mkpath(root + folder);
        // pipewire-pulse looks for its folder and then makes it, and takes a folder that appeared
        // between the two (made by the first pactl that asks whether the server is up) for an
        // error: the folder is there before either starts.
        for (const char* folder : {"/run", "/run/pulse"})
            QFile::setPermissions(root + folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* name :
             {"PULSE_SERVER", "PULSE_SINK", "DISPLAY", "WAYLAND_DISPLAY", "ALSA_CONFIG_PATH",
              "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "PIPEWIRE_PROPS",
              "PIPEWIRE_ALSA", "PIPEWIRE_NODE", "WIREPLUMBER_CONFIG_DIR", "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(name);
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toUtf8());
        qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (root + "/run/pulse").toUtf8());
        qputenv("PULSE_STATE_PATH", (root + "/state").toUtf8());
        qputenv("PULSE_CLIENTCONFIG", (root + "/client.conf").toUtf8());
        write(root + "/client.conf", "autospawn = no\n"); // never a PulseAudio of libpulse's own
        write(root + "/home/.config/pipewire/pipewire.conf.d/tovin-test.conf", R"(
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = tovin_test
            node.description = "Tovin test sink"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            monitor.channel-volumes = true
            session.suspend-timeout-seconds = 1
        }
    }
]
)");
        // No cards, cameras or Bluetooth: the session manager sees the test's sink only.
        write(root + "/home/.config/wireplumber/main.lua.d/51-tovin-test.lua",
              "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = "
              "false\n");
        write(root + "/home/.config/wireplumber/bluetooth.lua.d/51-tovin-test.lua",
              "bluez_monitor.enabled = false\n");
        QByteArray asoundrc = "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
        const QByteArray plugin = pipewireAlsaPlugin();
        if (!plugin.isEmpty()) {
            if (qEnvironmentVariableIsSet("TOVIN_PIPEWIRE_ALSA_PLUGIN"))
                asoundrc += "pcm_type.pipewire { lib \"" + plugin + "\" }\n";
            asoundrc += "pcm.tovin_pipewire { type pipewire playback_node \"-1\" capture_node \"-1\" }\n";
            m_pipewirePlugin = true;
        }
        write(root + "/home/.asoundrc", asoundrc.constData());
        snd_config_update_free_global(); // ALSA reads its configuration again with this HOME
        start();
    }

    ~PipeWireServer() {
        stop();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
            qunsetenv(name);
    }
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;

    bool running() const { return m_ready; }
    // Whether the device "tovin_pipewire" (PipeWire's own ALSA plugin) is there.
    bool hasPipeWireAlsaPlugin() const { return m_pipewirePlugin; }
    std::string log() const {
        std::string text;
        for (const char* name : {"pipewire", "wireplumber", "pipewire-pulse"}) {
            QFile f(m_dir.path() + "/" + name + ".log");
            if (f.open(QIODevice::ReadOnly))
                text += std::string(name) + ": " + f.readAll().toStdString() + "\n";
        }
        return text;
    }

    // The state the sound server reports for the test sink ("SUSPENDED", "IDLE", "RUNNING").
    static std::string sinkState() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        if (!pactl.waitForFinished(5000))
            return {};
        for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 5 && fields[1] == "tovin_test")
                return fields[4].trimmed().toStdString();
        }
        return {};
    }

    // The properties of each playing stream as PipeWire itself has them (pw-dump).
    static std::vector<QVariantMap> playbackStreams() {
        QProcess dump;
        dump.start(QStringLiteral("pw-dump"), {});
        if (!dump.waitForFinished(10000))
            return {};
        std::vector<QVariantMap> streams;
        for (const QJsonValue& object : QJsonDocument::fromJson(dump.readAllStandardOutput()).array()) {
            const QVariantMap props = object.toObject()
                                          .value(QStringLiteral("info"))
                                          .toObject()
                                          .value(QStringLiteral("props"))
                                          .toObject()
                                          .toVariantMap();
            if (object.toObject().value(QStringLiteral("type")).toString() ==
                    QLatin1String("PipeWire:Interface:Node") &&
                props.value(QStringLiteral("media.class")).toString() == QLatin1String("Stream/Output/Audio"))
                streams.push_back(props);
        }
        return streams;
    }

private:
    static void write(const QString& path, const char* text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    // The plugin's file: the one named by TOVIN_PIPEWIRE_ALSA_PLUGIN, or the system's.
    static QByteArray pipewireAlsaPlugin() {
        const QByteArray named = qgetenv("TOVIN_PIPEWIRE_ALSA_PLUGIN");
        if (!named.isEmpty())
            return QFile::exists(QString::fromLocal8Bit(named)) ? named : QByteArray();
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
                                "/usr/lib64/alsa-lib", "/usr/lib/alsa-lib"}) {
            const QString file = QString::fromLatin1(dir) + "/libasound_module_pcm_pipewire.so";
            if (QFile::exists(file))
                return file.toLocal8Bit();
        }
        return {};
    }

    // Whether a server listens on the socket at `path`.
    static bool takesConnections(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return connected;
    }

    // One member of the group; the first one leads it.
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                      const char* logName) {
        const pid_t group = m_group;
        process.setChildProcessModifier([group] {
            ::setpgid(0, group); // 0: a group of its own, which the others join
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        if (logName)
            process.setStandardErrorFile(m_dir.path() + "/" + logName + ".log");
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            return false;
        if (m_group == 0)
            m_group = static_cast<pid_t>(process.processId());
        return true;
    }

    void start() {
        if (!startProcess(
                m_bus, QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")},
                nullptr) ||
            !m_bus.waitForReadyRead(5000))
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        // The session manager and pipewire-pulse connect to PipeWire once, as they start: they
        // follow it once it takes connections, however long a busy machine takes to start it.
        if (!startProcess(m_pipewire, QStringLiteral("pipewire"), {}, "pipewire") ||
            !runUntil([&] { return takesConnections(m_dir.path() + "/run/pipewire-0"); }, 20000) ||
            !startProcess(m_wireplumber, QStringLiteral("wireplumber"), {}, "wireplumber") ||
            !startProcess(m_pulse, QStringLiteral("pipewire-pulse"), {}, "pipewire-pulse"))
            return;
        // Ready when the session manager has made the test sink the default, so that a stream is
        // linked to it as soon as it appears.
        m_ready = runUntil(
            [&] {
                QProcess info;
                info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
                if (!info.waitForFinished(10000) || info.exitCode() != 0)
                    return false;
                const QByteArray text = info.readAllStandardOutput();
                return text.contains("on PipeWire") && text.contains("Default Sink: tovin_test");
            },
            // A bound that only catches a server that never comes up: a busy machine takes its time.
            60000);
    }

    void stop() {
        if (m_group > 1) { // never the whole system (-1) or our own group (0)
            ::kill(-m_group, SIGTERM);
            for (QProcess* p : {&m_pulse, &m_wireplumber, &m_pipewire, &m_bus}) {
                if (p->state() != QProcess::NotRunning && !p->waitForFinished(3000))
                    ::kill(-m_group, SIGKILL);
            }
            ::kill(-m_group, SIGKILL); // whatever else joined the group
            for (QProcess* p : {&m_pulse, &m_wireplumber, &m_pipewire, &m_bus})
                p->waitForFinished(3000);
            m_group = 0;
        }
        m_ready = false;
    }

    QTemporaryDir m_dir;
    QProcess m_bus, m_pipewire, m_wireplumber, m_pulse;
    pid_t m_group = 0;
    bool m_ready = false;
    bool m_pipewirePlugin = false;
};

} // namespace tovin::test
