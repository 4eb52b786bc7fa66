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
// without line ends stops at the reader's line bound instead of filling the memory.
class ReplayableInput : public std::streambuf {
public:
    explicit ReplayableInput(int fd) : m_fd(fd) {}

    // While it waits for input, `stopped` is asked every 100 ms; true ends the input there.
    void setStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    pos_type moveTo(off_type position);

    int m_fd;
    std::string m_data;
    std::function<bool()> m_stopped;
};

// The script of --render and --play: a file by name, or standard input for "-".
class ScriptSource {
public:
    static constexpr const char* kStandardInput = "-";

    explicit ScriptSource(std::string path);

    // A file must be a regular file that can be read; says why not on `err`. Opening never waits
    // (a FIFO would block). Standard input is taken as it is.
    bool check(std::ostream& err);
    bool isStandardInput() const { return m_path == kStandardInput; }
    // A play that is stopped while it waits for standard input stops waiting (see ReplayableInput).
    void setStopCheck(std::function<bool()> stopped);
    // The checked file's identity (not for standard input).
    const struct stat& identity() const { return m_identity; }

    // Plays the script with the generator's player.
    void play(HeadlessGenerator& generator);

    // What the script's lines add up to in seconds (tones, sweeps, delays), up to its end; a
    // script that repeats counts `passes` times (0: endlessly, which has no total). Nothing when
    // a length cannot be read.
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
