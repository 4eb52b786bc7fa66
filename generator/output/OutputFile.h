#pragma once

#include <memory>
#include <string>

namespace tovin {

class ReplacementFile;

// The file a render writes to. A regular file, or a name that does not exist yet, is written as a
// temporary file in the same folder (created exclusively under a random name) and renamed over
// the target by commit(), so a render that fails before it ends leaves an existing file as it
// was. Anything else (a device such as /dev/null, a FIFO) is written directly. A symbolic link is
// followed only where the kernel would follow it: one planted by another user in a shared sticky
// folder is refused. A read-only file is refused. The temporary file is removed when the process
// ends by a signal, once endOnSignalsRemovingTemporaryFiles() (TemporaryFiles.h) has been called.
class OutputFile {
public:
    // Throws WavWriteError with the reason when the file cannot be created.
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
    bool writesDirectly() const;

private:
    std::string m_path;
    std::unique_ptr<ReplacementFile> m_file;
};

} // namespace tovin
