/*
 * Maps logical names to hashed file names, XORs the bytes and replaces files so that a crash
 * leaves a complete old or new version. SetFileContents scrambles and hands over to
 * files::WriteAtomic, which keeps a fixed order: folder, synced temporary file, backup, rename,
 * folder sync. GetFileContents reads through files::ReadAll and undoes the XOR. Failures surface
 * as SaveError, and where cleanup calls follow, errno is copied before they can change it.
 */
#include "account/FileStore.h"

#include <fcntl.h>
#include <md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/serial/Scramble.h"

namespace wg {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes everything, retrying short writes and interrupted calls.
bool WriteAllFd(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before any byte was taken, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        // A short write continues where it stopped: of 10 bytes with 4 taken, the next call gets
        // the last 6.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw SaveError("cannot open folder " + dir + ": " + ErrnoText(errno));
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename itself is still atomic there.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) throw SaveError("cannot sync folder " + dir + ": " + ErrnoText(err));
}

// Writes `bytes` to a new file at `tmp` and syncs it.
void WriteSynced(const std::string& tmp, std::span<const uint8_t> bytes) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw SaveError("cannot create " + tmp + ": " + ErrnoText(errno));
    // The sync must come before the caller's rename; otherwise a power loss could leave the final
    // name on data that never reached the disk.
    if (!WriteAllFd(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw SaveError("cannot write " + tmp + ": " + ErrnoText(err));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SaveError("cannot write " + tmp + ": " + ErrnoText(err));
    }
}

// Makes "<path>.bak" hold the current bytes of `path`. A hard link shares the old file without
// copying; where links are not supported the bytes are copied and synced. Either way the backup is
// put in place by a rename, so it is never half written.
void KeepBackup(const std::string& path) {
    const std::string bak = path + ".bak";
    // A temporary left by an interrupted run would make link fail because the name exists, so it
    // is removed first.
    const std::string bakTmp = bak + ".tmp";
    ::unlink(bakTmp.c_str());
    // The link works as a backup because WriteAtomic does not write into the old file: its rename
    // puts a new file at `path` and leaves the old one to the link.
    if (::link(path.c_str(), bakTmp.c_str()) != 0) {
        auto old = files::ReadAll(path);
        if (!old) return;  // nothing to keep
        WriteSynced(bakTmp, *old);
    }
    if (::rename(bakTmp.c_str(), bak.c_str()) != 0) {
        int err = errno;
        ::unlink(bakTmp.c_str());
        throw SaveError("cannot keep backup " + bak + ": " + ErrnoText(err));
    }
}

} // namespace

namespace files {

void MakeDirectories(const std::string& dir) {
    if (dir.empty()) return;
    std::string part;
    size_t pos = 0;
    // Creates each prefix in turn: "/a/b" gives "/a", then "/a/b". The search starts at index 1,
    // so a leading slash yields no empty prefix. At the last part `pos` is npos, substr takes the
    // whole text and the loop ends.
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        part = dir.substr(0, pos);
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw SaveError("cannot create folder " + part + ": " + ErrnoText(errno));
    }
}

bool Exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

void WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, bool keepBackup) {
    const std::string dir = FolderOf(path);
    MakeDirectories(dir);
    const std::string tmp = path + ".tmp";
    WriteSynced(tmp, bytes);
    try {
        // The backup is made only once the new bytes are synced, and `path` keeps its old content
        // until the rename below, so a failure here costs only the temporary file.
        if (keepBackup && Exists(path)) KeepBackup(path);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SaveError("cannot replace " + path + ": " + ErrnoText(err));
    }
    SyncFolder(dir);
}

void WritePlain(const std::string& path, std::span<const uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw SaveError("cannot create " + path + ": " + ErrnoText(errno));
    bool ok = WriteAllFd(fd, bytes.data(), bytes.size());
    int err = errno;
    ::close(fd);
    if (!ok) throw SaveError("cannot write " + path + ": " + ErrnoText(err));
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::size_t maxBytes) {
    try {
        return eng::ReadRegularFile(path, maxBytes);
    } catch (const eng::FileReadError& e) {
        throw SaveError(e.what());
    }
}

std::string MoveAside(const std::string& path) { return eng::SetFileAside(path, "corrupt"); }

} // namespace files

std::string FileStore::CalculateMD5Hash(std::string_view text) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * MD5_DIGEST_LENGTH);
    for (uint8_t b : digest) {
        // High half first: 0xa7 becomes "a7".
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::string FileStore::Directory() { return eng::Application::PersistentDataPath() + "/"; }

std::string FileStore::PathOf(std::string_view logicalName) {
    return Directory() + CalculateMD5Hash("vornax/" + std::string(logicalName)) + ".ddd";
}

void FileStore::Scramble(std::span<uint8_t> bytes) {
    // XOR with a fixed byte is its own inverse, so the same call scrambles and restores.
    for (uint8_t& b : bytes) b ^= eng::kScrambleByte;
}

void FileStore::SetFileContents(std::string_view logicalName, std::vector<uint8_t>& bytes, bool keepBackup) {
    // The array stays scrambled even when the write throws; a caller that tries again with it must
    // scramble it back first.
    Scramble(bytes);
    files::WriteAtomic(PathOf(logicalName), bytes, keepBackup);
}

std::optional<std::vector<uint8_t>> FileStore::GetFileContents(std::string_view logicalName, std::size_t maxBytes) {
    auto bytes = files::ReadAll(PathOf(logicalName), maxBytes);
    if (bytes) Scramble(*bytes);
    return bytes;
}

} // namespace wg
