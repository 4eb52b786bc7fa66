// The stream's name, role and icon as the sound server shows them: the environment the ALSA
// plugins read, and a real PulseAudio's list of playing streams while the output plays.
#include "StreamIdentity.h"
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "PulseServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tovin {
namespace {

// Name, role and icon, in that order. The tests below look for these three values in the
// environment and on the server.
const StreamIdentity kIdentity{"Tovin Generator", "test", "org.example.Tone"};

// The variables these tests clear and compare. One missing from this table would neither be reset
// between cases nor noticed if it were set.
const char* const kVariables[] = {
    "PULSE_PROP",
    "PULSE_PROP_OVERRIDE",
    "PULSE_PROP_application.name",
    "PULSE_PROP_OVERRIDE_application.name",
    "PULSE_PROP_media.role",
    "PULSE_PROP_OVERRIDE_media.role",
    "PULSE_PROP_application.icon_name",
    "PULSE_PROP_OVERRIDE_application.icon_name",
    "PIPEWIRE_PROPS",
    "PIPEWIRE_ALSA",
};

// Each test starts from an environment without any of the variables and leaves none behind.
class CleanEnvironment : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Also called between cases, because the environment belongs to the whole process and settings
    // would otherwise carry over. Unsetting a name that is not set is harmless.
    static void clear() {
        for (const char* name : kVariables)
            unsetenv(name);
    }
    // Takes a snapshot of the table's variables. An unset one is absent from the map, while one
    // set to nothing appears with an empty value, so a comparison tells the two apart.
    static std::map<std::string, std::string> variables() {
        std::map<std::string, std::string> set;
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name))
                set[name] = value;
        return set;
    }
};

using Variables = std::map<std::string, std::string>;

// Compares the whole set after announceStream, so a variable added without need fails as much as a
// missing one. Without user settings the name goes into an override variable, role and icon into
// plain ones.
TEST_F(CleanEnvironment, WhatTheUserSetIsKept) {
    // The PipeWire form differs from the PulseAudio one: the role is written "Test" instead of
    // "test", and the icon's key has a hyphen where the other has an underscore.
    const std::string ours =
        R"({ application.name = "Tovin Generator" media.role = "Test" application.icon-name = "org.example.Tone" })";
    // A property the user has set, in a variable of its own or inside a PULSE_PROP list,
    // suppresses ours for that key alone. The list is matched with or without spaces around the
    // equals sign, but only on whole keys: media.role.extra does not count as media.role.
    // PIPEWIRE_PROPS is left alone. A user's PIPEWIRE_ALSA is merged: our closing brace is cut
    // off, then the user's entries and a new brace follow, so their media.role comes after ours.
    const struct {
        const char* what;
        Variables user;
        Variables expected; // the whole set afterwards
    } cases[] = {
        {"nothing set",
         {},
         {{"PULSE_PROP_OVERRIDE_application.name", "Tovin Generator"},
          {"PULSE_PROP_media.role", "test"},
          {"PULSE_PROP_application.icon_name", "org.example.Tone"},
          {"PIPEWIRE_ALSA", ours}}},
        {"a role of the user's own",
         {{"PULSE_PROP_media.role", "music"}},
         {{"PULSE_PROP_OVERRIDE_application.name", "Tovin Generator"},
          {"PULSE_PROP_media.role", "music"},
          {"PULSE_PROP_application.icon_name", "org.example.Tone"},
          {"PIPEWIRE_ALSA", ours}}},
        {"a name and an icon in the user's list",
         {{"PULSE_PROP", "application.icon_name=mine application.name = 'My Tones'"}},
         {{"PULSE_PROP", "application.icon_name=mine application.name = 'My Tones'"},
          {"PULSE_PROP_media.role", "test"},
          {"PIPEWIRE_ALSA", ours}}},
        {"a name override and PipeWire properties of the user's own",
         {{"PULSE_PROP_OVERRIDE_application.name", "Mine"},
          {"PIPEWIRE_PROPS", "{ node.latency = 256/48000 }"}},
         {{"PULSE_PROP_OVERRIDE_application.name", "Mine"},
          {"PULSE_PROP_media.role", "test"},
          {"PULSE_PROP_application.icon_name", "org.example.Tone"},
          {"PIPEWIRE_PROPS", "{ node.latency = 256/48000 }"},
          {"PIPEWIRE_ALSA", ours}}},
        {"PipeWire ALSA properties of the user's own, which follow ours",
         {{"PIPEWIRE_ALSA", " { media.role = \"Music\" } "}},
         {{"PULSE_PROP_OVERRIDE_application.name", "Tovin Generator"},
          {"PULSE_PROP_media.role", "test"},
          {"PULSE_PROP_application.icon_name", "org.example.Tone"},
          {"PIPEWIRE_ALSA", ours.substr(0, ours.size() - 1) + R"(media.role = "Music" })"}}},
        {"a list naming a longer key only",
         {{"PULSE_PROP_OVERRIDE", "media.role.extra=x"}},
         {{"PULSE_PROP_OVERRIDE", "media.role.extra=x"},
          {"PULSE_PROP_OVERRIDE_application.name", "Tovin Generator"},
          {"PULSE_PROP_media.role", "test"},
          {"PULSE_PROP_application.icon_name", "org.example.Tone"},
          {"PIPEWIRE_ALSA", ours}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets before the user's values are set, as the preceding row left both its own and the
        // announced variables behind.
        clear();
        for (const auto& [name, value] : c.user)
            setenv(name.c_str(), value.c_str(), 1);
        announceStream(kIdentity);
        EXPECT_EQ(variables(), c.expected);
        // The second call finds the variables of the first. It must not take them for a reason to
        // change anything, nor put our entries into PIPEWIRE_ALSA twice.
        announceStream(kIdentity); // every open calls it again
        EXPECT_EQ(variables(), c.expected);
    }
}

// Empty fields are skipped one by one. With all three empty, not even an empty PIPEWIRE_ALSA list
// is set; with a role alone, only the role's entries appear.
TEST_F(CleanEnvironment, AnEmptyIdentityChangesNothing) {
    announceStream({});
    EXPECT_TRUE(variables().empty());
    announceStream({"", "test", ""});
    EXPECT_EQ(variables(), (Variables{{"PULSE_PROP_media.role", "test"},
                                      {"PIPEWIRE_ALSA", R"({ media.role = "Test" })"}}));
}

// The properties of each stream playing on the server (`pactl list sink-inputs`).
std::vector<std::map<std::string, std::string>> playingStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // False if pactl cannot be started or takes over 5 seconds. The empty result then looks like a
    // server without streams, and a polling caller simply asks again.
    if (!pactl.waitForFinished(5000))
        return {};
    std::vector<std::map<std::string, std::string>> streams;
    // Matches an indented property line such as application.name = "Tovin Generator" and captures
    // key and value without the quotes. Other lines of the listing do not match and are passed
    // over.
    static const QRegularExpression property(QStringLiteral(R"re(^\s+([\w.]+) = "(.*)"$)re"));
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
        // Each header starts a new map, and the property lines after it go into the latest one.
        // Properties before the first header have no stream to belong to and are ignored.
        if (line.startsWith(QStringLiteral("Sink Input #")))
            streams.emplace_back();
        else if (const auto m = property.match(line); m.hasMatch() && !streams.empty())
            streams.back()[m.captured(1).toStdString()] = m.captured(2).toStdString();
    }
    return streams;
}

// Opens the default device with `identity`, keeps it playing silence and returns the streams the
// server lists meanwhile (as soon as it lists one).
std::vector<std::map<std::string, std::string>> streamsWhilePlaying(const StreamIdentity& identity) {
    auto backend = makeAlsaBackend(identity);
    const AudioFormat format{1, 22050, SampleEncoding::Signed16};
    std::string error;
    // EXPECT instead of ASSERT, as ASSERT returns without a value and cannot be used in a function
    // that returns one. The check below leaves the function instead.
    EXPECT_TRUE(backend->open("default", format, 8192, 4, error)) << error;
    if (!backend->isOpen())
        return {};
    // Zero is silence in signed 16-bit samples. The 32768 bytes are about 0.74 seconds of mono
    // sound at 22050 frames a second.
    const std::vector<std::uint8_t> silence(8192 * 4, 0);
    EXPECT_TRUE(backend->queue(silence.data(), static_cast<int>(silence.size()), error)) << error;
    // Listed once the server has the stream, however long a busy machine takes.
    std::vector<std::map<std::string, std::string>> streams;
    // Each poll replaces streams, so the list that ended the wait is the one returned. After 10
    // seconds without a stream it stays empty, and the caller's check of the size fails.
    test::runUntil(
        [&] {
            streams = playingStreams();
            return !streams.empty();
        },
        10000);
    // Closed only after the list was taken, since the server drops a stream when its client goes.
    backend->close();
    return streams;
}

// Checks against a real server that the variables have their effect, where the tests above only
// compare the environment.
TEST_F(CleanEnvironment, TheSoundServerListsTheStreamByNameRoleAndIcon) {
    test::PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();

    auto streams = streamsWhilePlaying(kIdentity);
    // ASSERT, because the lines below index the first stream.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["application.name"], "Tovin Generator");
    EXPECT_EQ(streams[0]["media.role"], "test");
    EXPECT_EQ(streams[0]["application.icon_name"], "org.example.Tone");

    // A role the user gives the program wins; the name still is ours.
    clear();
    // Set before the backend opens, as a user would have it in place before starting the program.
    setenv("PULSE_PROP_media.role", "music", 1);
    streams = streamsWhilePlaying(kIdentity);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["application.name"], "Tovin Generator");
    EXPECT_EQ(streams[0]["media.role"], "music");

    // Without an identity the plugin's own naming stays as it was.
    clear();
    // Without the clear before it, the name announced by the earlier runs would still be in the
    // environment, and an empty identity does not remove it.
    streams = streamsWhilePlaying({});
    ASSERT_EQ(streams.size(), 1u);
    // rfind with position 0 tries only the start of the text, so this is a test for the prefix;
    // what follows the bracket is left open.
    EXPECT_EQ(streams[0]["application.name"].rfind("ALSA plug-in [", 0), 0u)
        << streams[0]["application.name"];
    // Uses count, as indexing with [] would insert the missing key.
    EXPECT_EQ(streams[0].count("media.role"), 0u);
}

} // namespace
} // namespace tovin
