/*
 * Cuts a byte stream into script lines and a line into the player's fields. After the end mark, an
 * over-long line or a read error the reader returns empty lines until a rewind succeeds.
 */
#include "ScriptLines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tovin {

namespace {
constexpr int kEndOfFileMark = 0x1A;
}

std::string ScriptLineReader::readLine() {
    std::string line;
    m_lineTooLong = false;
    while (!m_atEnd) {
        // Cleared so that a stale code is not reported as the reason; EIO stands in when the
        // stream sets none.
        errno = 0;
        const int c = m_in.get();
        if (m_in.bad()) {
            m_atEnd = true;
            throw ScriptReadError(std::strerror(errno ? errno : EIO));
        }
        if (c == std::char_traits<char>::eof() || c == kEndOfFileMark) {
            m_atEnd = true;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            if (m_in.peek() == '\n') {
                m_in.get();
                break;
            }
            continue; // a lone CR is dropped from the line
        }
        // Tested before appending, so a line of exactly kMaxLineBytes still passes.
        if (line.size() == kMaxLineBytes) {
            m_lineTooLong = true;
            m_atEnd = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

bool ScriptLineReader::rewind() {
    // A stream that has run into its end refuses to seek until its failure state is cleared.
    m_in.clear();
    m_in.seekg(0);
    m_atEnd = !m_in;
    m_lineTooLong = false;
    return !m_atEnd;
}

std::string trimControlChars(std::string_view line) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and be trimmed.
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isTrimmed(line[begin]))
        ++begin;
    while (end > begin && isTrimmed(line[end - 1]))
        --end;
    return std::string(line.substr(begin, end - begin));
}

// After "tone 440 5", the line "end" replaces field 1 only: fields 2 and 3 still read "440" and
// "5".
void PlayerFieldSlots::split(std::string_view line) {
    std::size_t slot = 0;
    m_slots[0].clear();
    for (const char c : line) {
        if (c == ' ') {
            if (++slot == m_slots.size())
                return;
            m_slots[slot].clear();
        } else {
            m_slots[slot].push_back(c);
        }
    }
}

} // namespace tovin
