#include "SafeFile.h"

#include "TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin {

namespace fs = std::filesystem;

std::string fileErrorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\". " + std::strerror(error);
}

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
    throw FileError(FileError::Kind::System, fileErrorText(what, path, error));
}

[[noreturn]] void failNotRegular(const char* what, const std::string& path) {
    throw FileError(FileError::Kind::NotRegular,
                    std::string(what) + " \"" + path + "\". It is not a regular file");
}

std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// Follows the links at the end of `path` as the kernel's protection of sticky folders would: a
// link in a folder that is sticky and writable by everybody is followed only when it belongs to
// the user or to the folder's owner. Otherwise anybody could make a shared folder's name point at
// the user's own files.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        const std::string folder = folderOf(current);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
            fail("Cannot create file", path, EACCES);
        std::error_code ec;
        const fs::path to = fs::read_symlink(current, ec);
        if (ec)
            fail("Cannot create file", path, ec.value());
        current = to.is_absolute() ? to.string() : (fs::path(folder) / to).string();
    }
    fail("Cannot create file", path, ELOOP);
}

// Who may not write a file may not replace it either. A file without any write permission is
// read-only for everybody, root included, as editors treat it.
bool writable(const std::string& target, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t creationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string randomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
    return suffix;
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& path, NonRegular nonRegular)
    : m_path(path), m_target(followLinks(path)) {
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        fail("Cannot create file", path, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a FIFO is never replaced by a regular file.
        if (nonRegular == NonRegular::Refuse)
            failNotRegular("Cannot create file", path);
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            fail("Cannot create file", path, errno);
        return;
    }
    if (exists && !writable(m_target, st))
        throw FileError(FileError::Kind::ReadOnly,
                        "Die Datei \"" + path + "\" ist schreibgeschützt und wurde nicht ersetzt.");

    const fs::path target(m_target);
    const std::string prefix =
        (fs::path(folderOf(m_target)) / ("." + target.filename().string() + ".")).string();
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const std::string name = prefix + randomSuffix();
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            temporary_files::SignalBlock block;
            m_temporary = name;
            m_slot = temporary_files::add(name);
        } else if (errno != EEXIST) {
            fail("Cannot create file", path, errno);
        }
    }
    if (m_fd < 0)
        fail("Cannot create file", path, EEXIST);
    // A replaced file keeps its owner (where the user may give it) and its mode; a new one gets
    // the mode open() would give it.
    if (exists && ::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
        // Only root may give a file away; everybody else keeps it as their own.
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~creationMask());
    if (::fchmod(m_fd, mode) != 0) {
        const int error = errno;
        removeTemporary();
        fail("Cannot create file", path, error);
    }
}

ReplacementFile::~ReplacementFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        removeTemporary();
}

void ReplacementFile::removeTemporary() {
    if (m_temporary.empty())
        return;
    temporary_files::SignalBlock block;
    ::unlink(m_temporary.c_str());
    temporary_files::forget(m_slot);
    m_slot = -1;
}

int ReplacementFile::takeDescriptor() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void ReplacementFile::write(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write to file", m_path, errno);
        }
        written += static_cast<std::size_t>(n);
    }
}

void ReplacementFile::commit() {
    if (m_temporary.empty()) {
        if (m_fd >= 0 && ::close(m_fd) != 0) {
            m_fd = -1;
            fail("Cannot write to file", m_path, errno);
        }
        m_fd = -1;
        m_committed = true;
        return;
    }
    // Flushed before the rename, so that a crash soon after never leaves an empty file in place of
    // the old one. A taken descriptor has been closed by its owner: flush through a fresh one.
    const int fd = m_fd >= 0 ? m_fd : ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    m_fd = -1;
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        fail("Cannot write to file", m_path, error);
    }
    {
        temporary_files::SignalBlock block;
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            fail("Cannot create file", m_path, errno);
        temporary_files::forget(m_slot);
        m_slot = -1;
        m_committed = true;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void replaceFile(const std::string& path, std::string_view bytes) {
    ReplacementFile file(path);
    file.write(bytes);
    file.commit();
}

std::string readDocumentFile(const std::string& path, const ReadLimits& limits) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot open file", path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail("Cannot read file", path, errno);
    if (S_ISDIR(st.st_mode))
        fail("Cannot read file", path, EISDIR);
    if (!S_ISREG(st.st_mode))
        failNotRegular("Cannot read file", path);

    std::string bytes;
    std::size_t lines = 0;
    std::size_t lineBytes = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot read file", path, errno);
        }
        if (n == 0)
            return bytes;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (bytes.size() >= limits.maxTotalBytes)
                return bytes;
            bytes.push_back(c);
            if (c == '\n') {
                lineBytes = 0;
                if (++lines >= limits.maxLines)
                    return bytes;
            } else if (++lineBytes > limits.maxLineBytes) {
                return bytes;
            }
        }
    }
}

} // namespace tovin
