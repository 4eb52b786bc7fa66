#pragma once

#include <string>

namespace tovin {

// The file a render writes to. A regular file, or a name that does not exist yet, is written as a
// temporary file in the same folder and renamed over the target by commit(), so a render that
// fails before it ends leaves an existing file as it was. Anything else (a device such as
// /dev/null) is written directly. A symbolic link is followed: the file it points to is replaced.
class OutputFile {
public:
    // Throws WavWriteError with the system's reason when the file cannot be created.
    explicit OutputFile(const std::string& path);
    // Removes the temporary file unless commit() has run.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The descriptor to write to, from offset 0. Whoever writes closes it (WavWriter does).
    int takeDescriptor();
    // Makes the written file the target: flushed to disk and renamed over it. Throws
    // WavWriteError; the temporary file is then removed and the target left as it was.
    void commit();

    const std::string& path() const { return m_path; }
    bool writesDirectly() const { return m_temporary.empty(); }

private:
    std::string m_path;
    std::string m_target;    // the file replaced: the path, or where its symbolic link points
    std::string m_temporary; // empty when writing directly
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace tovin
