/*
 * Reads whole files under a size limit, replaces files so that readers see either the old or the
 * new content, moves files aside under a time-stamped name, and locks a folder against other
 * users. Reading reports failure by exception, the other operations through their return value,
 * with an optional error text for writing and locking. System calls that a signal may interrupt
 * are retried in the read, write and lock loops.
 */
#include "engine/core/FileIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace eng {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

bool Exists(const std::string& path) {
    struct stat st{};
    // lstat does not follow links, so a dangling symbolic link also counts as an existing name.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// A missing file gives nullopt and an empty file an empty vector; other failures throw
// FileReadError.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It has no effect
    // on the reads of a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileReadError("cannot open " + path + ": " + ErrnoText(errno));
    }
    // Closes the descriptor on each way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Checks the opened descriptor, not the path, so the result describes the very file that is
    // read.
    if (::fstat(fd, &st) != 0) throw FileReadError("cannot read " + path + ": " + ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) throw FileReadError("cannot read " + path + ": not a regular file");
    // A file of exactly maxBytes passes; one byte more is refused before anything is read.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        throw FileReadError("cannot read " + path + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                            std::to_string(maxBytes) + " a file of this kind may have");
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError("cannot read " + path + ": " + ErrnoText(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds for what is read, too.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes)
            throw FileReadError("cannot read " + path + ": more than the " + std::to_string(maxBytes) +
                                " bytes a file of this kind may have");
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Returns the new path, or an empty string if the rename failed. The stamp is in UTC.
std::string SetFileAside(const std::string& path, const std::string& label) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + "." + label + "-" + stamp;
    std::string target = base;
    // rename silently replaces an existing target, so a taken name gets "-1", then "-2" and so on.
    for (int n = 1; Exists(target); ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    return target;
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size, std::string* error) {
    // The temporary file sits beside the target because rename cannot cross file systems.
    const std::string tmp = path + ".tmp";
    auto fail = [&](const std::string& what, int err) {
        if (error) *error = what + ": " + ErrnoText(err);
        ::unlink(tmp.c_str());
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        if (error) *error = "cannot create " + tmp + ": " + ErrnoText(err);
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            return fail("cannot write " + path, err);
        }
        // write may accept less than asked: if 4096 of 10000 bytes are taken, the next turn offers
        // the remaining 5904.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("cannot write " + path, err);
    }
    if (::close(fd) != 0) return fail("cannot write " + path, errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
    return true;
}

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::string* error) {
    // Asking again through an object that already holds its lock succeeds without opening the file
    // again.
    if (fd_ >= 0) return Result::Locked;
    const std::string file = folder + "/.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot open " + file + ": " + ErrnoText(errno);
        return Result::Unavailable;
    }
    // LOCK_NB makes a held lock fail with EWOULDBLOCK instead of waiting, which is reported as
    // InUse. The lock belongs to the open descriptor, not to the file's existence, so a .lock file
    // left on disk blocks nobody.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            if (error) *error = "the user folder " + folder + " is in use by another process";
            return Result::InUse;
        }
        if (error) *error = "cannot lock " + file + ": " + ErrnoText(err);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Locked;
}

FolderLock::~FolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace eng
