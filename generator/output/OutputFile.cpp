#include "OutputFile.h"

#include "WavWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
    throw WavWriteError(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

// A new file gets the mode open() would give it; a replaced one keeps its own.
mode_t modeFor(const struct stat* existing) {
    if (existing)
        return existing->st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const std::string& path) : m_path(path), m_target(path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec)
            m_target = resolved.string();
    }
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail("Cannot create file", path, errno);
        return;
    }

    fs::path folder = fs::path(m_target).parent_path();
    if (folder.empty())
        folder = ".";
    const std::string pattern =
        (folder / ("." + fs::path(m_target).filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        fail("Cannot create file", path, errno);
    m_temporary = name.data();
    if (::fchmod(m_fd, modeFor(exists ? &st : nullptr)) != 0) {
        const int error = errno;
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
        fail("Cannot create file", path, error);
    }
}

OutputFile::~OutputFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

int OutputFile::takeDescriptor() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void OutputFile::commit() {
    if (m_temporary.empty()) {
        m_committed = true;
        return;
    }
    // The writer has closed its descriptor; flush through a fresh one so that a crash after the
    // rename never leaves an empty file in place of the old one.
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        fail("Cannot write to file", m_path, error);
    }
    ::close(fd);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        fail("Cannot create file", m_path, errno);
    m_committed = true;
    const std::string folder = fs::path(m_target).parent_path().string();
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace tovin
