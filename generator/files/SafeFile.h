#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovin {

// A file that could not be read or written. The text names the file and the reason: the file
// layer's text ("Cannot open file "x". No such file or directory"), or the program's own message.
class FileError : public std::runtime_error {
public:
    enum class Kind { System, NotRegular, ReadOnly };
    FileError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// How much of a document file is read: at most `maxLines` lines, each cut at `maxLineBytes`, at
// most `maxTotalBytes` in all. Reading ends at the first line longer than its bound (the bytes up
// to the bound are kept), so that the format's reader sees that line as too long and the rest of
// the file as its end.
struct ReadLimits {
    std::size_t maxLines;
    std::size_t maxLineBytes;
    std::size_t maxTotalBytes;
};

// Reads a document or settings file without ever waiting or filling the memory: it is opened
// without blocking (a FIFO), must be a regular file or a link to one (a folder, a FIFO or a device
// is refused before a byte is read), and is read only as far as `limits` allow.
std::string readDocumentFile(const std::string& path, const ReadLimits& limits);

// Writes a file so that the user never loses what is there: the bytes go to a new temporary file
// beside the target (created exclusively under a random name, so nobody can plant or predict it),
// are flushed to disk and then renamed over the target; until then the old file stays whole, and
// a failure removes the temporary file. A symbolic link is followed only where the kernel would
// follow it for this user: a link in a sticky folder that everybody may write (such as /tmp) that
// belongs neither to the user nor to the folder's owner is refused. A target the user may not
// write (a read-only file) is refused with the program's message, as is a device or a FIFO unless
// the writer asks to write one directly.
class ReplacementFile {
public:
    enum class NonRegular { Refuse, WriteDirectly };

    // Throws FileError.
    explicit ReplacementFile(const std::string& path, NonRegular nonRegular = NonRegular::Refuse);
    // Removes the temporary file unless commit() has run.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The descriptor to write to, from offset 0; the caller owns it once it is taken.
    int descriptor() const { return m_fd; }
    int takeDescriptor();
    // Writes all of `bytes` to the descriptor (when not taken). Throws FileError.
    void write(std::string_view bytes);
    // Flushes the written file to disk and renames it over the target. Throws FileError; the
    // temporary file is then removed and the target left as it was.
    void commit();

    const std::string& path() const { return m_path; }
    bool writesDirectly() const { return m_temporary.empty(); }
    const std::string& temporaryPath() const { return m_temporary; }

private:
    void removeTemporary();

    std::string m_path;
    std::string m_target;    // what is replaced: the path, or where its links lead
    std::string m_temporary; // empty when writing directly
    int m_fd = -1;
    int m_slot = -1; // in the list of temporary files removed on a signal
    bool m_committed = false;
};

// The whole of `bytes` as the new contents of `path`, through ReplacementFile. Throws FileError.
void replaceFile(const std::string& path, std::string_view bytes);

// The file layer's text for a failure: what failed, the file, the system's reason.
std::string fileErrorText(const char* what, const std::string& path, int error);

} // namespace tovin
