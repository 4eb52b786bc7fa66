/*
 * Loads a script into memory in one go, and saves one by swapping a finished copy into place.
 * Saving follows a link first, fills a temporary file beside the real target, sets its
 * permissions, syncs and closes it, and only then renames it. Failures become ScriptFileError,
 * naming the path the caller passed rather than the temporary one.
 */
#include "ScriptFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin {

namespace fs = std::filesystem;

namespace {

std::string fileError(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\". " + std::strerror(error);
}

// Writes to a symbolic link replace the file it points to, not the link.
fs::path resolveTarget(const std::string& path) {
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            return resolved;
    }
    return target;
}

// An existing target passes on its permission bits, so 0640 stays 0640. A new file gets the usual
// default: with umask 022, 0666 & ~022 is 0644.
mode_t modeForNewFile(const fs::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string readScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptFileError(fileError("Cannot open file", path, errno));
    // The file buffer throws on a failed read (a device or /proc file that opens but cannot be read).
    try {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.bad())
            return bytes;
    } catch (const std::ios_base::failure&) {
    }
    throw ScriptFileError(fileError("Cannot read file", path, errno ? errno : EIO));
}

void writeScriptFile(const std::string& path, std::string_view bytes) {
    const fs::path target = resolveTarget(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // For "a/b.tns" this gives "a/.b.tns.XXXXXX". Sharing the folder matters because rename cannot
    // cross file systems.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw ScriptFileError(fileError("Cannot create file", path, errno));
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(name.data());
        throw ScriptFileError(fileError("Cannot create file", path, error));
    };

    // mkstemp creates the file with mode 0600; without this the replaced script would become
    // unreadable to its group and others.
    if (::fchmod(fd, modeForNewFile(target)) != 0)
        fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the data: if 4096 of 10000 bytes went out, the next round
        // asks for the remaining 5904.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail(errno);
    // A late write error can surface here. The descriptor must not be closed a second time, so
    // this path does not use fail().
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.data());
        throw ScriptFileError(fileError("Cannot create file", path, error));
    }
    if (::rename(name.data(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(name.data());
        throw ScriptFileError(fileError("Cannot create file", path, error));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace tovin
