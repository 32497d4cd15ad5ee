#pragma once
// The scrambled file store in the persistent folder. A logical name ("dat" for the save, a resource
// path for a pack) maps to the file "<folder>/<md5 of "vornax/" + name>.ddd"; the bytes on disk are
// the caller's bytes with every byte XORed with the scramble value, nothing more.
//
// Writes are atomic: a temporary file in the same folder is written, flushed and synced, the
// previous file is kept as "<file>.bak", the temporary file is renamed over the target and the
// folder is synced. A crash at any moment leaves the target either the old or the new bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FileIO.h"

namespace wg {

// A save or store write that did not reach the disk (folder not writable, disk full).
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileStore {
public:
    // MD5 of the text's bytes as 32 lowercase hex digits.
    static std::string CalculateMD5Hash(std::string_view text);
    // The persistent folder with a trailing "/" (taken from the application at each call, so a
    // changed user folder is honoured).
    static std::string Directory();
    static std::string PathOf(std::string_view logicalName);
    static std::string BackupPathOf(std::string_view logicalName) { return PathOf(logicalName) + ".bak"; }

    // Scrambles `bytes` in place (the caller's array holds the scrambled bytes afterwards) and
    // writes them atomically; with `keepBackup` the previous file becomes the backup. Throws
    // SaveError.
    static void SetFileContents(std::string_view logicalName, std::vector<uint8_t>& bytes, bool keepBackup = true);
    // The unscrambled bytes of the file, or nothing when there is no such file. Throws SaveError
    // when the file exists but cannot be read (also when it is not a regular file or is larger
    // than `maxBytes`).
    static std::optional<std::vector<uint8_t>> GetFileContents(std::string_view logicalName,
                                                              std::size_t maxBytes = eng::kMaxPackBytes);

    static void Scramble(std::span<uint8_t> bytes);
};

// File helpers shared by the store, the save and the tools.
namespace files {
// Writes `bytes` to `path` through "<path>.tmp", fsync, rename and a sync of the folder. With
// `keepBackup`, an existing file at `path` becomes "<path>.bak" first (the old backup is
// replaced). Throws SaveError; a failed write leaves `path` as it was.
void WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, bool keepBackup);
// The same bytes written in place without syncing (a reference figure for the benchmarks).
void WritePlain(const std::string& path, std::span<const uint8_t> bytes);
// Whole file, or nothing when it does not exist. Throws SaveError on a read error, for what is not
// a regular file (a FIFO, a device) and for a file larger than `maxBytes`.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::size_t maxBytes = eng::kMaxSaveBytes);
bool Exists(const std::string& path);
// Renames `path` to "<path>.corrupt-<UTC yyyyMMdd-HHmmss>[-n]" and returns the new path (empty
// when the rename failed; the file then stays where it was). Never deletes anything.
std::string MoveAside(const std::string& path);
// Creates the folder and its parents when missing.
void MakeDirectories(const std::string& dir);
} // namespace files

} // namespace wg
