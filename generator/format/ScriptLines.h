#pragma once

#include <array>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovin {

// The file could not be read (a folder, an I/O error): not the same as its end. The text is the
// system's reason.
class ScriptReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a tone script line by line, as both readers see it: a line ends at CR LF or at a lone LF,
// a CR not followed by LF is dropped, and a byte 0x1A ends the file. Bytes pass through unchanged
// (the files are in the locale's 8-bit encoding; on UTF-8 locales that is UTF-8).
class ScriptLineReader {
public:
    // Far beyond any real script line; a longer one is not a script (an endless device, a
    // binary file) and must not fill the memory.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    explicit ScriptLineReader(std::istream& in) : m_in(in) {}

    // The next line without its line end. Past the end of the file every line is empty. A line
    // longer than kMaxLineBytes comes back cut at the bound with lineTooLong() set, and reading
    // ends there: the rest of the file reads as its end. Throws ScriptReadError when the file
    // cannot be read.
    std::string readLine();
    bool atEnd() const { return m_atEnd; }
    // The line just read was longer than the bound.
    bool lineTooLong() const { return m_lineTooLong; }
    // Back to the first line ("repeat"). False when the stream cannot go back there (standard
    // input beyond what was kept of it): every line then reads as the end.
    bool rewind();

private:
    std::istream& m_in;
    bool m_atEnd = false;
    bool m_lineTooLong = false;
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
