#pragma once
// Reading files that come from outside the build (the user folder, downloaded packs): only regular
// files, and no more than a cap, so a FIFO cannot hang the start, a link to a device cannot fill
// the memory, and an oversized file is refused with a clear reason instead of read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// The file exists but cannot be read: an I/O error, no permission, not a regular file, or larger
// than the cap. The message names the file and the reason.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Caps for the kinds of file the game reads from outside.
inline constexpr std::size_t kMaxSaveBytes = 64u << 20;   // a save (a large account is a few 100 KB)
inline constexpr std::size_t kMaxTextBytes = 16u << 20;   // preferences, languages, JSON
inline constexpr std::size_t kMaxPackBytes = 512u << 20;  // a resource pack

// The whole file, or nothing when there is no file at `path`. Throws FileReadError when it exists
// but cannot be read as a regular file of at most `maxBytes` bytes.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Renames `path` to "<path>.<label>-<UTC yyyyMMdd-HHmmss>[-n]" and returns the new path (empty
// when the rename failed; the file then stays where it was). Never deletes anything.
std::string SetFileAside(const std::string& path, const std::string& label);

// Writes `bytes` to `path` through "<path>.tmp": every byte written, synced, then renamed over
// `path`. False (with `error` set) when any step fails, a full disk included; the temporary file
// is removed then, so a failed write never leaves a half file behind.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

// An advisory lock on "<folder>/.lock", held while the object lives (for the game: the life of the
// process). A second holder of the same folder, in this process or another, is refused.
class FolderLock {
public:
    enum class Result { Locked, InUse, Unavailable };
    // Unavailable: the lock file cannot be made (a folder that cannot be written); `error` says why.
    Result Acquire(const std::string& folder, std::string* error = nullptr);
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace eng
