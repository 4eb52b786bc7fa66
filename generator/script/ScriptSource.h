#pragma once

#include "HeadlessGenerator.h"

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include <sys/stat.h>

namespace tovin {

// A descriptor read as a script stream: what has been read is kept, so "repeat" can go back to
// the first line although a pipe cannot seek. Reads only as far as the reader asks, so a stream
// without line ends stops at the reader's line bound instead of filling the memory, and a script
// still being written plays its first line as soon as that has come. What is kept is bounded: past
// kKeptBytes nothing more is kept, and going back to the start fails from then on.
class ReplayableInput : public std::streambuf {
public:
    // Far beyond a script written by hand or by the editor (some 30 000 lines).
    static constexpr std::size_t kKeptBytes = 1024 * 1024;

    explicit ReplayableInput(int fd) : m_fd(fd) {}

    // Asked before a read that would wait, with the descriptor: returns true once it can be read,
    // false to end the input there (a play that was stopped). Without it a read simply waits.
    void setWait(std::function<bool(int fd)> wait) { m_wait = std::move(wait); }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    pos_type moveTo(off_type position);

    int m_fd;
    std::string m_data;        // what is kept, from the offset m_dropped on
    std::size_t m_dropped = 0; // bytes no longer kept (all before m_data)
    std::function<bool(int)> m_wait;
};

// The script of --render and --play: a file by name, or standard input for "-".
class ScriptSource {
public:
    static constexpr const char* kStandardInput = "-";

    explicit ScriptSource(std::string path);

    // A file must be a regular file that can be read; says why not on `err`. Opening never waits
    // (a FIFO would block). Standard input is taken as it is (a pipe, a terminal, a file).
    bool check(std::ostream& err);
    bool isStandardInput() const { return m_path == kStandardInput; }
    // How a read of standard input waits (see ReplayableInput::setWait).
    void setWait(std::function<bool(int fd)> wait);
    // The checked script's identity: the file's, or standard input's.
    const struct stat& identity() const { return m_identity; }
    // The checked script is a regular file (standard input too can be one: `< s.tns`).
    bool isRegularFile() const { return S_ISREG(m_identity.st_mode); }

    // Plays the script with the generator's player.
    void play(HeadlessGenerator& generator);

    // What the script's lines add up to in seconds (tones, sweeps, delays), up to its end; a
    // script that repeats counts `passes` times (0: endlessly, which has no total). Nothing when
    // a length cannot be read. Standard input is read ahead for it (as far as is kept): the
    // players ask only of a file, so that a script on standard input plays as it comes.
    std::optional<double> knownSeconds(int passes);

private:
    std::string m_path;
    struct stat m_identity {};
    std::unique_ptr<ReplayableInput> m_input;
    std::unique_ptr<std::istream> m_stream;
};

// The seconds of one script read from `in` (see ScriptSource::knownSeconds).
std::optional<double> scriptSeconds(std::istream& in, int passes);

} // namespace tovin
