#include "ToneSettingsFile.h"

#include "CommandLineArgument.h"
#include "NumberReaders.h"
#include "SafeFile.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tovin {

namespace {

constexpr const char* LineEnd = "\r\n";

std::string toFileText(const std::string& utf8) {
    return QString::fromStdString(utf8).toLocal8Bit().toStdString();
}

std::string fromFileText(std::string_view bytes) {
    return QString::fromLocal8Bit(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))
        .toStdString();
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads the file the way a text file is read line by line and value by value.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : m_bytes(bytes) {}

    // The whole line without its line end (CR LF or LF); past the end, an empty text.
    std::string_view line() {
        if (m_pos >= m_bytes.size())
            return {};
        std::size_t end = m_bytes.find('\n', m_pos);
        const std::size_t next = end == std::string_view::npos ? m_bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = m_bytes.size();
        std::string_view text = m_bytes.substr(m_pos, end - m_pos);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        m_pos = next;
        return text;
    }

    // A whole number: blanks, tabs and line breaks before it are skipped, it ends at the next
    // blank or control character, and the rest of its line is skipped. Past the end: 0.
    std::int32_t wholeNumber() {
        while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
            ++m_pos;
        if (m_pos >= m_bytes.size())
            return 0;
        const std::size_t start = m_pos;
        while (m_pos < m_bytes.size() && !isBlank(m_bytes[m_pos]))
            ++m_pos;
        const std::string token(m_bytes.substr(start, m_pos - start));
        line(); // the rest of the line
        std::size_t digitsFrom = token[0] == '-' || token[0] == '+' ? 1 : 0;
        if (digitsFrom == token.size())
            throw ToneSettingsFileError("Invalid numeric input");
        for (std::size_t i = digitsFrom; i < token.size(); ++i)
            if (token[i] < '0' || token[i] > '9')
                throw ToneSettingsFileError("Invalid numeric input");
        errno = 0;
        const long long value = std::strtoll(token.c_str(), nullptr, 10);
        if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            throw ToneSettingsFileError("Invalid numeric input");
        return static_cast<std::int32_t>(value);
    }

    // A whole line as a Boolean: True or False in any letter case, or a number (0 is false).
    bool boolean() {
        const std::string text(line());
        if (equalsNoCase(text, "true"))
            return true;
        if (equalsNoCase(text, "false"))
            return false;
        if (const auto number = decimal(text))
            return *number != 0;
        throw ConversionError("'" + fromFileText(text) + "' is not a valid boolean value");
    }

private:
    static bool equalsNoCase(const std::string& text, const char* word) {
        std::size_t i = 0;
        for (; word[i]; ++i)
            if (i >= text.size() || (text[i] | 0x20) != word[i])
                return false;
        return i == text.size();
    }

    // A plain decimal number, surrounding blanks allowed: [sign] digits [. digits] [e [sign] digits].
    static std::optional<double> decimal(const std::string& text) {
        std::size_t from = text.find_first_not_of(' ');
        std::size_t to = text.find_last_not_of(' ');
        if (from == std::string::npos)
            return std::nullopt;
        const std::string core = text.substr(from, to - from + 1);
        std::size_t i = 0;
        if (core[i] == '+' || core[i] == '-')
            ++i;
        std::size_t digits = 0;
        while (i < core.size() && core[i] >= '0' && core[i] <= '9')
            ++i, ++digits;
        if (i < core.size() && core[i] == '.')
            for (++i; i < core.size() && core[i] >= '0' && core[i] <= '9'; ++i)
                ++digits;
        if (digits == 0)
            return std::nullopt;
        if (i < core.size() && (core[i] == 'e' || core[i] == 'E')) {
            ++i;
            if (i < core.size() && (core[i] == '+' || core[i] == '-'))
                ++i;
            std::size_t exponentDigits = 0;
            while (i < core.size() && core[i] >= '0' && core[i] <= '9')
                ++i, ++exponentDigits;
            if (exponentDigits == 0)
                return std::nullopt;
        }
        if (i != core.size())
            return std::nullopt;
        return std::strtod(core.c_str(), nullptr);
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

} // namespace

std::string formatToneSettings(const MemoryRecords& records) {
    std::string out;
    const auto text = [&out](const std::string& value) { out += toFileText(value) + LineEnd; };
    const auto flag = [&out](bool value) { out += std::string(value ? "True" : "False") + LineEnd; };
    for (const MemoryRecord& r : records) {
        text(r.Name);
        text(r.fEdit);
        text(r.InitFreq);
        text(r.FinalFreq);
        text(r.ActivePage);
        text(r.Duration);
        text(r.Amplitude);
        out += std::to_string(r.WaveForm) + LineEnd;
        flag(r.Loop);
        flag(r.Logarithmic);
        text(r.Pulses);
        text(r.DutyCycle);
    }
    return out;
}

MemoryRecords parseToneSettings(std::string_view bytes, const MemoryRecords& previous) {
    MemoryRecords records = previous;
    LineReader in(bytes);
    const auto text = [&in] { return fromFileText(in.line()); };
    for (MemoryRecord& r : records) {
        r.Name = text();
        r.fEdit = text();
        r.InitFreq = text();
        r.FinalFreq = text();
        r.ActivePage = text();
        r.Duration = text();
        r.Amplitude = text();
        r.WaveForm = in.wholeNumber();
        r.Loop = in.boolean();
        r.Logarithmic = in.boolean();
        r.Pulses = text();
        r.DutyCycle = text();
    }
    return records;
}

void SaveSettings(const std::string& path, const PresetBank& bank) {
    // Written beside the target and renamed over it when complete: a failed save keeps the
    // previous file whole.
    try {
        replaceFile(path, formatToneSettings(bank.records()));
    } catch (const FileError& e) {
        throw ToneSettingsFileError(e.what());
    }
}

void LoadSettings(const std::string& path, PresetBank& bank) {
    // Never more than 48 lines of the longest a line may be: a FIFO, a device or an endless file
    // is refused or cut instead of holding up the window or filling the memory. A cut file reads
    // as one that ends there.
    std::string bytes;
    try {
        bytes = readDocumentFile(path, {std::numeric_limits<std::size_t>::max(), kMaxToneSettingsLineBytes,
                                        48 * (kMaxToneSettingsLineBytes + 2)});
    } catch (const FileError& e) {
        throw ToneSettingsFileError(e.what());
    }
    // Read into a bank of its own: a file that fails halfway leaves the presets as they were.
    const MemoryRecords records = parseToneSettings(bytes, bank.records());
    bank.replace(records);
}

bool LoadSettingsFromCommandLine(const std::string& argument, PresetBank& bank) {
    if (classifyArgument(argument) != CommandLineAction::LoadToneSettings)
        return false;
    LoadSettings(argument, bank);
    return true;
}

} // namespace tovin
