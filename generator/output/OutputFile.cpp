/*
 * Wraps a ReplacementFile and turns its FileError into WavWriteError on creation and commit, so a
 * caller has one error type to catch for both.
 */
#include "OutputFile.h"

#include "SafeFile.h"
#include "WavWriter.h"

namespace tovin {

OutputFile::OutputFile(const std::string& path) : m_path(path) {
    try {
        m_file = std::make_unique<ReplacementFile>(path, ReplacementFile::NonRegular::WriteDirectly);
    } catch (const FileError& e) {
        throw WavWriteError(e.what());
    }
}

// Defined here, where ReplacementFile is complete, because the unique_ptr must be able to delete
// it.
OutputFile::~OutputFile() = default;

int OutputFile::takeDescriptor() {
    return m_file->takeDescriptor();
}

void OutputFile::commit() {
    try {
        m_file->commit();
    } catch (const FileError& e) {
        throw WavWriteError(e.what());
    }
}

bool OutputFile::writesDirectly() const {
    return m_file->writesDirectly();
}

} // namespace tovin
