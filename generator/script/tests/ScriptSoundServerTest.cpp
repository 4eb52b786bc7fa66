// A script played through the real sound system: a private PulseAudio server that goes away while a
// tone of the script plays.
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "HeadlessGenerator.h"
#include "PulseServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace tovin;
using namespace tovin::test;

namespace {

struct Watcher : HeadlessObserver {
    std::vector<std::string> soundcardMessages;
    std::vector<std::string> messages;
    std::function<void()> onPass;

    void soundcardMessage(const std::string& text) override { soundcardMessages.push_back(text); }
    void message(ScriptHost::Message, const std::string& text) override { messages.push_back(text); }
    void processedMessages() override {
        if (onPass)
            onPass();
    }
};

} // namespace

// The server killed while the first tone plays: the run ends after that line with the sound card's
// message once, the next line is not played, and the generator is left as the run found it.
TEST(ScriptOnSoundServer, ServerKilledWhileAToneOfTheScriptPlaysEndsTheRun) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script = folder.filePath("killed.tns").toStdString();
    std::ofstream(script, std::ios::binary) << "tone 1000 10 0 0 80 \r\ntone 440 1 0 0 80 \r\nend\r\n";

    Watcher watcher;
    HeadlessGenerator generator(HeadlessSettings{}, makeAlsaBackend(), watcher);
    generator.keepLabels(true);
    QElapsedTimer playing;
    QElapsedTimer run;
    run.start();
    watcher.onPass = [&] {
        if (generator.signalRunning() && !playing.isValid())
            playing.start();
        if (playing.isValid() && playing.elapsed() > 500)
            server.kill();
        if (run.elapsed() > 30000) {
            ADD_FAILURE() << "the run did not end";
            generator.CancelClick();
        }
        QThread::msleep(1);
    };
    generator.Runscript(script);

    ASSERT_TRUE(playing.isValid()) << "the first tone never started";
    // Counted from the tone's start, so that a slow start costs nothing.
    EXPECT_LT(playing.elapsed(), 10000) << "a ten-second tone: the run must end when the server goes";
    ASSERT_EQ(watcher.soundcardMessages.size(), 1u);
    const std::string reason = generator.core().output().ErrorMessage();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(watcher.soundcardMessages[0],
              "Soundcard Error! The system message returned by ALSA was: \r" + reason);
    EXPECT_TRUE(watcher.messages.empty());
    EXPECT_EQ(generator.labels(), std::vector<std::string>{"Zeile 1: tone"});
    EXPECT_FALSE(generator.scriptDialogVisible());
    EXPECT_TRUE(generator.mainWindowEnabled());
    EXPECT_TRUE(generator.fields().isChecked(ToneCheck::chkLoop)) << "the loop check mark is restored";
    EXPECT_FALSE(generator.signalRunning());
    EXPECT_FALSE(generator.core().playing());
}
