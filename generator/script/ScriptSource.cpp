/*
 * Feeds a script to the generator's player from a named file or from standard input, and can add
 * up its length beforehand. Standard input runs through a stream buffer that keeps what it has
 * read, so that measuring and playing can each start at the first line; a named file is opened
 * anew each time. Call check() before asking for the identity, which it fills in, and set the
 * waiter before the first read it should govern.
 */
#include "ScriptSource.h"

#include "ScriptTime.h"

#include "NumberReaders.h"
#include "ScriptLines.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ios>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tovin {

// ReplayableInput

ReplayableInput::int_type ReplayableInput::underflow() {
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // A terminal or a pipe may keep the reader waiting: the waiter decides how.
    if (m_wait) {
        // The zero timeout makes this a mere test: the waiter is called only when nothing is ready
        // yet. An interrupted poll is tried again, and after any other error the read is attempted
        // all the same.
        pollfd input{m_fd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&input, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0 && !m_wait(m_fd))
            return traits_type::eof();
    }
    std::array<char, 16384> chunk{};
    ssize_t n = 0;
    do {
        n = ::read(m_fd, chunk.data(), chunk.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // The stream turns this into its bad state; errno keeps the reason for the line reader.
        const int error = errno;
        std::ios_base::failure failure(std::strerror(error));
        // Building the exception may itself change errno, so the reason is put back just before
        // the throw.
        errno = error;
        throw failure;
    }
    if (n == 0)
        return traits_type::eof();
    // Everything before the read position has been read: beyond the bound it is given up.
    if (m_data.size() + static_cast<std::size_t>(n) > kKeptBytes) {
        m_dropped += m_data.size();
        std::string().swap(m_data);
    }
    m_data.append(chunk.data(), static_cast<std::size_t>(n));
    // Appending may move the string's storage, so all three pointers are set anew. With 300 bytes
    // kept and 200 just read, reading goes on at 300 and the area ends at 500.
    const std::size_t position = m_data.size() - static_cast<std::size_t>(n);
    setg(m_data.data(), m_data.data() + position, m_data.data() + m_data.size());
    return traits_type::to_int_type(*gptr());
}

ReplayableInput::pos_type ReplayableInput::moveTo(off_type position) {
    const off_type first = static_cast<off_type>(m_dropped);
    // The end itself is a valid position: the next read from there fetches more input.
    if (position < first || position > first + static_cast<off_type>(m_data.size()))
        return pos_type(off_type(-1));
    setg(m_data.data(), m_data.data() + (position - first), m_data.data() + m_data.size());
    return pos_type(position);
}

ReplayableInput::pos_type ReplayableInput::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode) {
    const off_type current =
        static_cast<off_type>(m_dropped) + (gptr() ? gptr() - eback() : static_cast<off_type>(m_data.size()));
    if (dir == std::ios_base::beg)
        return moveTo(offset);
    if (dir == std::ios_base::cur)
        return moveTo(current + offset);
    return pos_type(off_type(-1)); // the end is not known before it has been read
}

ReplayableInput::pos_type ReplayableInput::seekpos(pos_type position, std::ios_base::openmode) {
    return moveTo(off_type(position));
}

// ScriptSource

ScriptSource::ScriptSource(std::string path) : m_path(std::move(path)) {
    if (isStandardInput()) {
        m_input = std::make_unique<ReplayableInput>(STDIN_FILENO);
        m_stream = std::make_unique<std::istream>(m_input.get());
    }
}

void ScriptSource::setWait(std::function<bool(int fd)> wait) {
    if (m_input)
        m_input->setWait(std::move(wait));
}

bool ScriptSource::check(std::ostream& err) {
    if (isStandardInput()) {
        if (::fstat(STDIN_FILENO, &m_identity) == 0)
            return true;
        err << "tovinator: Cannot read file \"-\". " << std::strerror(errno) << '\n';
        return false;
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err << "tovinator: Cannot open file \"" << m_path << "\". " << std::strerror(errno) << '\n';
        return false;
    }
    const bool statted = ::fstat(fd, &m_identity) == 0;
    // close() may change errno, so the reason fstat gave is saved first.
    const int error = errno;
    ::close(fd);
    if (!statted) {
        err << "tovinator: Cannot read file \"" << m_path << "\". " << std::strerror(error) << '\n';
        return false;
    }
    if (S_ISDIR(m_identity.st_mode)) {
        err << "tovinator: Cannot read file \"" << m_path << "\". " << std::strerror(EISDIR) << '\n';
        return false;
    }
    if (!S_ISREG(m_identity.st_mode)) {
        err << "tovinator: Cannot read file \"" << m_path << "\". It is not a regular file\n";
        return false;
    }
    return true;
}

void ScriptSource::play(HeadlessGenerator& generator) {
    if (m_stream) {
        // seekg does nothing on a stream marked as failed, so the state left by an earlier reading
        // is cleared first.
        m_stream->clear();
        m_stream->seekg(0);
        generator.Runscript(m_path, *m_stream);
    } else {
        generator.Runscript(m_path);
    }
}

std::optional<double> ScriptSource::knownSeconds(int passes) {
    if (m_stream) {
        const std::optional<double> seconds = scriptSeconds(*m_stream, passes);
        m_stream->clear();
        m_stream->seekg(0);
        return seconds;
    }
    std::ifstream file(m_path, std::ios::binary);
    return file ? scriptSeconds(file, passes) : std::nullopt;
}

std::optional<double> scriptSeconds(std::istream& in, int passes) {
    ScriptLineReader reader(in);
    PlayerFieldSlots fields;
    double seconds = 0;
    try {
        for (;;) {
            const std::string line = trimControlChars(reader.readLine());
            fields.split(reader.lineTooLong() ? std::string_view() : std::string_view(line));
            const std::string& keyword = fields.field(1);
            if (keyword == "tone" || keyword == "sweep" || keyword == "delay") {
                const std::optional<double> line = lineSeconds(fields);
                if (!line)
                    return std::nullopt;
                seconds += *line;
            } else if (keyword == "repeat") {
                if (passes <= 0)
                    return std::nullopt;
                // A repeat multiplies the sum of the lines before it: a tone of 3 s and a delay of
                // 2 s with 4 passes give 20.
                return seconds * passes;
            } else if (keyword != "rem" && keyword != "pause") {
                return seconds; // "end", or a line that ends the run
            }
        }
    } catch (const ConversionError&) {
    } catch (const ScriptReadError&) {
    }
    // Only an exception leads here, since the loop is otherwise left by a return; the sum so far
    // is discarded.
    return std::nullopt;
}

} // namespace tovin
