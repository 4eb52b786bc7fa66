#pragma once

#include <array>
#include <istream>
#include <string>
#include <string_view>

namespace tovin {

// Reads a tone script line by line, as both readers see it: a line ends at CR LF or at a lone LF,
// a CR not followed by LF is dropped, and a byte 0x1A ends the file. Bytes pass through unchanged
// (the files are in the locale's 8-bit encoding; on UTF-8 locales that is UTF-8).
class ScriptLineReader {
public:
    explicit ScriptLineReader(std::istream& in) : m_in(in) {}

    // The next line without its line end. Past the end of the file every line is empty.
    std::string readLine();
    bool atEnd() const { return m_atEnd; }
    // Back to the first line ("repeat").
    void rewind();

private:
    std::istream& m_in;
    bool m_atEnd = false;
};

// Removes every character up to and including U+0020 (blanks, tabs, control characters) from both
// ends, as the player does before splitting.
std::string trimControlChars(std::string_view line);

// The player's nine field slots. They live for the whole run: a new line empties field 1 first,
// and each blank opens and empties the next slot, so a short line leaves the higher slots holding
// what an earlier line put there (by position, not by meaning).
class PlayerFieldSlots {
public:
    static constexpr int kCount = 9;

    // Splits an already trimmed line. A blank that would open a tenth field ends the split: the
    // slots have no room for more, and no command reads beyond field 8.
    void split(std::string_view line);
    // Field n, counted from 1 (the keyword) to 9.
    const std::string& field(int n) const { return m_slots.at(static_cast<std::size_t>(n - 1)); }

private:
    std::array<std::string, kCount> m_slots;
};

} // namespace tovin
