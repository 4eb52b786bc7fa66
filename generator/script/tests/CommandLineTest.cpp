// What --play and --render read from their command line and their script, in this process: the
// player's options over the stored settings, the script's known length, standard input read again
// for "repeat", and the progress text.
#include "PlayCommand.h"
#include "RenderOptions.h"
#include "ScriptSource.h"
#include "TerminalProgress.h"
#include "WaveForms.h"

#include "HeadlessFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tovin {
namespace {

// --use-settings starts from the stored values; what the command line says comes on top of them,
// in any order; without it the stored values are never asked for.
TEST(PlayOptions, StoredSettingsOnlyWhenAskedAndTheCommandLineWins) {
    HeadlessSettings stored;
    stored.bandwidth = "48000";
    stored.buffers = "2";
    stored.waveForm = 1;
    stored.positiveOffset = true;
    int asked = 0;
    const auto storedSettings = [&] {
        ++asked;
        return stored;
    };
    std::string error;

    auto plain = parsePlayOptions({"a.tns", "--device", "pulse"}, storedSettings, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(plain->useSettings);
    EXPECT_EQ(plain->settings.bandwidth, "11025");
    EXPECT_EQ(plain->settings.waveForm, 0);
    EXPECT_EQ(plain->settings.device, "pulse");
    EXPECT_EQ(plain->scriptPath, "a.tns");
    EXPECT_EQ(plain->passes, 0) << "a repeating script plays until it is stopped";

    auto both =
        parsePlayOptions({"--wave", "triangle", "--use-settings", "-", "--passes=3"}, storedSettings, error);
    ASSERT_TRUE(both) << error;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(both->useSettings);
    EXPECT_EQ(both->settings.bandwidth, "48000");
    EXPECT_EQ(both->settings.buffers, "2");
    EXPECT_TRUE(both->settings.positiveOffset);
    EXPECT_EQ(both->settings.waveForm, 2) << "the command line's wave form wins";
    EXPECT_EQ(both->settings.device, "");
    EXPECT_EQ(both->scriptPath, "-");
    EXPECT_EQ(both->passes, 3);

    // After "--" a name is a file, even "--use-settings".
    auto file = parsePlayOptions({"--", "--use-settings"}, storedSettings, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->scriptPath, "--use-settings");
    EXPECT_FALSE(file->useSettings);
}

// --gapless is one of the options both commands share (a render is gapless anyway); --play
// --use-settings also takes it from the stored settings.
TEST(PlayOptions, GaplessFromTheCommandLineOrTheStoredSettings) {
    std::string error;
    const auto play = parsePlayOptions({"a.tns", "--gapless"}, {}, error);
    ASSERT_TRUE(play) << error;
    EXPECT_TRUE(play->settings.gaplessScripts);
    const auto plain = parsePlayOptions({"a.tns"}, {}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->settings.gaplessScripts);
    const auto render = parseRenderOptions({"out.wav", "--gapless", "a.tns"}, error);
    ASSERT_TRUE(render) << error;
    EXPECT_TRUE(render->settings.gaplessScripts);
    EXPECT_NE(playUsage().find("--gapless"), std::string::npos);
    EXPECT_NE(renderUsage().find("--gapless"), std::string::npos);

    StoredSettings stored;
    EXPECT_FALSE(headlessSettingsFrom(stored).gaplessScripts);
    stored.GaplessScripts = true;
    EXPECT_TRUE(headlessSettingsFrom(stored).gaplessScripts);
    const auto fromStore = parsePlayOptions(
        {"a.tns", "--use-settings"}, [&] { return headlessSettingsFrom(stored); }, error);
    ASSERT_TRUE(fromStore) << error;
    EXPECT_TRUE(fromStore->settings.gaplessScripts);
}

// The wide resolutions, the high rates, --dither and --seed, for both commands; --use-settings takes
// the stored choices, and the command line wins over them.
TEST(PlayOptions, WideResolutionsHighRatesDitherAndSeed) {
    std::string error;
    const auto render = parseRenderOptions({"out.wav", "--resolution", "float", "--bandwidth", "96000",
                                            "--dither", "--seed=18446744073709551615", "a.tns"},
                                           error);
    ASSERT_TRUE(render) << error;
    EXPECT_EQ(resolutionEncoding(render->settings.soundQualityIndex), SampleEncoding::Float32);
    EXPECT_EQ(render->settings.bandwidth, "96000");
    EXPECT_TRUE(render->settings.signal.dither);
    EXPECT_EQ(render->settings.signal.seed, 18446744073709551615ull);
    const auto plain = parsePlayOptions({"a.tns", "--resolution", "24", "--bandwidth", "88200"}, {}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(resolutionEncoding(plain->settings.soundQualityIndex), SampleEncoding::Signed24);
    EXPECT_FALSE(plain->settings.signal.dither);
    EXPECT_EQ(plain->settings.signal.seed, SignalOptions::kDefaultSeed);
    for (const std::string& usage : {renderUsage(), playUsage()}) {
        EXPECT_NE(usage.find("--resolution 8|16|24|32|float"), std::string::npos);
        EXPECT_NE(usage.find("48000|88200|96000"), std::string::npos);
        EXPECT_NE(usage.find("--dither"), std::string::npos);
        EXPECT_NE(usage.find("--seed N"), std::string::npos);
    }

    StoredSettings stored;
    stored.Fs = 6;
    stored.SoundQ = 3;
    stored.signal.dither = true;
    const auto fromStore = parsePlayOptions(
        {"a.tns", "--use-settings", "--resolution", "16"}, [&] { return headlessSettingsFrom(stored); },
        error);
    ASSERT_TRUE(fromStore) << error;
    EXPECT_EQ(fromStore->settings.bandwidth, "96000");
    EXPECT_EQ(fromStore->settings.soundQualityIndex, 1);
    EXPECT_TRUE(fromStore->settings.signal.dither);

    for (const std::string& bad :
         std::vector<std::string>{"-1", "abc", "18446744073709551616", "", "1.5", " 7"}) {
        EXPECT_FALSE(parsePlayOptions({"a.tns", "--seed", bad}, {}, error)) << bad;
        EXPECT_EQ(error, "Ungültiger Wert '" + bad +
                             "' für --seed: erlaubt sind ganze Zahlen von 0 bis 18446744073709551615");
    }
    EXPECT_FALSE(parsePlayOptions({"a.tns", "--resolution", "64"}, {}, error));
    EXPECT_EQ(error, "Ungültiger Wert '64' für --resolution");
    EXPECT_FALSE(parsePlayOptions({"a.tns", "--bandwidth", "192000"}, {}, error));
    EXPECT_EQ(error, "Ungültiger Wert '192000' für --bandwidth");
}

TEST(PlayOptions, BadCommandLinesSayWhatIsWrongInGerman) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "Skript fehlt"},
        {{"a.tns", "b.tns"}, "Zu viele Dateinamen"},
        {{"a.tns", "--device"}, "Die Option --device braucht einen Wert"},
        {{"a.tns", "--device="}, "Ungültiger Wert '' für --device"},
        {{"a.tns", "--bandwidth", "44100"}, "Ungültiger Wert '44100' für --bandwidth"},
        {{"a.tns", "--passes", "0"}, "Ungültiger Wert '0' für --passes"},
        {{"a.tns", "--bogus"}, "Unbekannte Option --bogus"},
        {{"a.tns", "--wave"}, "Die Option --wave braucht einen Wert"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parsePlayOptions(c.args, {}, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(parseRenderOptions({"out.wav", "--play"}, error));
    EXPECT_EQ(error, "Unbekannte Option --play") << "not a render option";
    EXPECT_FALSE(parseRenderOptions({"out.wav", "--device", "x", "a.tns"}, error));
    EXPECT_EQ(error, "Unbekannte Option --device");
}

// A stored index is a position in the window's list; one outside its list puts every value back
// to its default, as the window's start-up does.
TEST(PlayOptions, StoredSettingsMapToTheListTexts) {
    StoredSettings stored;
    stored.Fs = 4;
    stored.Buffers = 0;
    stored.BufferSize = 4;
    stored.SoundQ = 0;
    stored.WaveForm = 2;
    stored.PositiveOffset = true;
    const HeadlessSettings mapped = headlessSettingsFrom(stored);
    EXPECT_EQ(mapped.bandwidth, "48000");
    EXPECT_EQ(mapped.buffers, "2");
    EXPECT_EQ(mapped.bufferSize, "64536");
    EXPECT_EQ(mapped.soundQualityIndex, 0);
    EXPECT_EQ(mapped.waveForm, 2);
    EXPECT_TRUE(mapped.positiveOffset);

    const HeadlessSettings defaults;
    for (auto spoil : std::vector<std::function<void(StoredSettings&)>>{
             [](StoredSettings& s) { s.Fs = static_cast<int>(bandwidthChoices().size()); },
             [](StoredSettings& s) { s.Buffers = -1; }, [](StoredSettings& s) { s.BufferSize = 7; },
             [](StoredSettings& s) { s.SoundQ = static_cast<int>(resolutionList().values.size()); },
             // The first number past the wave table.
             [](StoredSettings& s) { s.WaveForm = static_cast<int>(waveForms().size()); }}) {
        StoredSettings bad = stored;
        spoil(bad);
        const HeadlessSettings fallback = headlessSettingsFrom(bad);
        EXPECT_EQ(fallback.bandwidth, defaults.bandwidth);
        EXPECT_EQ(fallback.bufferSize, defaults.bufferSize);
        EXPECT_EQ(fallback.soundQualityIndex, defaults.soundQualityIndex);
        EXPECT_EQ(fallback.waveForm, defaults.waveForm);
        EXPECT_FALSE(fallback.positiveOffset);
    }
    // The list's first item is the system's default (under its earlier name too, which command
    // lines written before may still give); an unknown name is an ALSA name as it is.
    EXPECT_EQ(alsaDeviceFor("Default ALSA Device"), "default");
    EXPECT_EQ(alsaDeviceFor("Default Windows Device"), "default");
    EXPECT_EQ(alsaDeviceFor("plughw:CARD=X,DEV=0"), "plughw:CARD=X,DEV=0");
}

TEST(ScriptLength, KnownSecondsOfTonesSweepsAndDelaysUpToTheEnd) {
    const struct {
        const char* name;
        std::string script;
        int passes;
        std::optional<double> seconds;
    } cases[] = {
        {"tone, sweep, delay",
         "rem x\r\ntone 440 2 0 0 80\r\nsweep 100 200 3 0 0 80 1\r\ndelay 4\r\npause\r\nend\r\ntone 1 9 0 0 "
         "1\r\n",
         1, 9.0},
        {"an invalid line ends it", "tone 440 2 0 0 80\r\nTone 440 5 0 0 80\r\n", 1, 2.0},
        {"no end", "tone 440 2 0 0 80\n", 1, 2.0},
        {"repeat counts every pass", "tone 440 2 0 0 80\r\ndelay 1\r\nrepeat\r\n", 3, 9.0},
        {"endless repeat has no total", "tone 440 2 0 0 80\r\nrepeat\r\n", 0, std::nullopt},
        {"an unreadable delay", "tone 440 2 0 0 80\r\ndelay x\r\nend\r\n", 1, std::nullopt},
        {"a period read leniently", "tone 440 3s 0 0 80\r\ntone 440 -2 0 0 80\r\nend\r\n", 1, 3.0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.script);
        EXPECT_EQ(scriptSeconds(in, c.passes), c.seconds) << c.name;
    }
}

// Standard input can be a pipe: "repeat" reads it again from what was kept.
TEST(ScriptSource, StandardInputThroughAPipeIsReadAgainForRepeat) {
    test::HeadlessRun run;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    ::close(ends[0]);
    // Written a little at a time, so that the reader has to wait for the rest.
    std::thread writer([fd = ends[1]] {
        const std::string script = "rem x\r\ndelay 1\r\nrepeat\r\n";
        for (const char c : script) {
            [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
        }
        ::close(fd);
    });
    ScriptSource source(ScriptSource::kStandardInput);
    std::ostringstream err;
    EXPECT_TRUE(source.check(err));
    EXPECT_EQ(source.knownSeconds(2), 2.0);
    // The third pass's delay ends the run, as Cancel would.
    int delays = 0;
    run.onDelayFinished = [&](std::int64_t) {
        if (++delays == 3)
            run->CancelClick();
    };
    source.play(*run);
    writer.join();
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_EQ(run->labels(), (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: delay", "Zeile 3: repeat",
                                                       "Zeile 1: rem", "Zeile 2: delay", "Zeile 3: repeat",
                                                       "Zeile 1: rem", "Zeile 2: delay"}));
}

TEST(TerminalProgress, TimeDoneAndTheKnownTotal) {
    EXPECT_EQ(TerminalProgress::text(0, 90.0), "0:00 / 1:30");
    EXPECT_EQ(TerminalProgress::text(65.9, 180.0), "1:05 / 3:00");
    EXPECT_EQ(TerminalProgress::text(12, std::nullopt), "0:12");
    EXPECT_EQ(TerminalProgress::text(3725, 7200.0), "1:02:05 / 2:00:00");
    // Not a terminal: nothing is shown.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    {
        TerminalProgress progress(ends[1], 10.0);
        EXPECT_FALSE(progress.shown());
        progress.update(1);
        progress.clear();
    }
    ::close(ends[1]);
    char c;
    EXPECT_EQ(::read(ends[0], &c, 1), 0);
    ::close(ends[0]);
}

} // namespace
} // namespace tovin
