/*
 * Gives script tests a process-wide Qt application object, a folder of their own for files, and a
 * generator whose output goes to an offline sink instead of a sound card. A test writes its script
 * through TempFolder, runs it on the generator inside HeadlessRun, then reads what was recorded
 * there. HeadlessRun is itself the generator's observer: messages are stored as they arrive, and
 * the hooks a test has set are called from inside the run, so they can act on the generator while
 * it plays.
 */
#pragma once

#include "HeadlessGenerator.h"
#include "OfflineSink.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovin::test {

// QCoreApplication keeps referring to argc and argv, so they are static like the instance itself.
// The first call creates it and later calls return the same one.
inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "tovin_script_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A temporary folder for script and WAV files, removed after each test.
class TempFolder {
public:
    // Needs a running test, since the folder is named after it; the process id keeps parallel test
    // processes apart. Two objects in one test share one folder, and the first destroyed removes
    // it for both.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path =
            std::filesystem::temp_directory_path() / ("tovin_script_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    std::string file(const std::string& name) const { return (m_path / name).string(); }

    // Writes the lines with CR LF, as the editor does.
    std::string script(const std::vector<std::string>& lines, const std::string& name = "test.tns") const {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

private:
    std::filesystem::path m_path;
};

// A headless generator on an offline sink, recording what the player shows. A test steps in
// through onProcessMessages, onSleepStep and onDelayFinished.
class HeadlessRun : private HeadlessObserver {
public:
    explicit HeadlessRun(const HeadlessSettings& settings = {}) {
        app();
        // Adds each block to the entry of the current opening. If opening 1 gets 4096 bytes,
        // opening 2 none and opening 3 gets 100, the result is {4096, 0, 100}. The callback
        // captures this, so the object must stay at its address.
        auto sink = std::make_unique<OfflineSink>([this](const std::uint8_t*, int size) {
            if (static_cast<int>(bytesPerOpening.size()) < m_sink->openCount())
                bytesPerOpening.resize(static_cast<std::size_t>(m_sink->openCount()));
            bytesPerOpening[static_cast<std::size_t>(m_sink->openCount() - 1)] += size;
        });
        // Taken before the move below, which hands ownership to the generator.
        m_sink = sink.get();
        generator = std::make_unique<HeadlessGenerator>(settings, std::move(sink),
                                                        static_cast<HeadlessObserver&>(*this));
        generator->keepLabels(true);
    }

    OfflineSink& sink() { return *m_sink; }
    HeadlessGenerator& operator*() { return *generator; }
    HeadlessGenerator* operator->() { return generator.get(); }

    // The run left the generator as it found it.
    void expectCleanEnd(bool loop = true) {
        EXPECT_FALSE(generator->scriptDialogVisible());
        EXPECT_TRUE(generator->mainWindowEnabled());
        EXPECT_EQ(generator->fields().isChecked(ToneCheck::chkLoop), loop);
        EXPECT_FALSE(generator->signalRunning());
        EXPECT_FALSE(generator->core().playing());
    }

    static constexpr long kMaxPasses = 2'000'000;
    std::unique_ptr<HeadlessGenerator> generator;
    std::vector<std::pair<ScriptHost::Message, std::string>> messages;
    std::vector<std::string> soundcardMessages;
    std::vector<std::string> rejectedNotes;
    std::vector<long> bytesPerOpening;
    std::function<void()> onProcessMessages;
    std::function<void()> onSleepStep;
    std::function<void(std::int64_t steps)> onDelayFinished;
    long passes = 0;

private:
    void message(ScriptHost::Message kind, const std::string& text) override {
        messages.emplace_back(kind, text);
    }
    void soundcardMessage(const std::string& text) override { soundcardMessages.push_back(text); }
    void rejectedLine(const std::string& note) override { rejectedNotes.push_back(note); }
    void processedMessages() override {
        // Never hang: a run that goes on for ever is cancelled and reported.
        if (++passes == kMaxPasses) {
            // This failure does not return from the function, so the cancel below still runs. The
            // count spans all runs of this object unless a test resets it.
            ADD_FAILURE() << "the script did not end";
            generator->CancelClick();
        }
        if (onProcessMessages)
            onProcessMessages();
    }
    void sleepStep() override {
        if (onSleepStep)
            onSleepStep();
    }
    void delayFinished(std::int64_t steps) override {
        if (onDelayFinished)
            onDelayFinished(steps);
    }

    OfflineSink* m_sink = nullptr;
};

} // namespace tovin::test
