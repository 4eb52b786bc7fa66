/*
 * Turns raw script bytes into lines and lines into field slots, for playing a script and for
 * adding up its length alike. A caller reads a line, trims it and splits it, keeping one set of
 * slots for the whole run.
 */
#include "ScriptLines.h"

#include <cstdint>

namespace tovin {

namespace {
constexpr int kEndOfFileMark = 0x1A;
}

std::string ScriptLineReader::readLine() {
    std::string line;
    while (!m_atEnd) {
        const int c = m_in.get();
        if (c == std::char_traits<char>::eof() || c == kEndOfFileMark) {
            m_atEnd = true;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            // Peeking leaves the next byte unread, so CR CR LF drops the first CR and ends the
            // line at the second.
            if (m_in.peek() == '\n') {
                m_in.get();
                break;
            }
            continue; // a lone CR is dropped from the line
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

void ScriptLineReader::rewind() {
    // Reaching the end leaves error flags set that would make seekg fail. If seeking fails anyway,
    // the reader counts as at its end.
    m_in.clear();
    m_in.seekg(0);
    m_atEnd = !m_in;
}

std::string trimControlChars(std::string_view line) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would be trimmed.
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isTrimmed(line[begin]))
        ++begin;
    while (end > begin && isTrimmed(line[end - 1]))
        --end;
    return std::string(line.substr(begin, end - begin));
}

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
