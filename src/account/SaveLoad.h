#pragma once
// Where the account is loaded from and saved to: the interface the account service talks to, and
// its implementation on the local save file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/SaveData.h"

namespace wg {

class Account;

class ISaveLoad {
public:
    virtual ~ISaveLoad() = default;
    // Flags of a store that writes in the background (the cloud save); the file store keeps them
    // and never reads them.
    bool IsSaving = false;
    bool Resave = false;
    bool IsLoading = false;
    // Writes the current account.
    virtual void Save() = 0;
    // Reads the account into the account service, then calls `onLoad` (may be empty) once.
    virtual void Load(std::function<void()> onLoad) = 0;
};

// What reading the save file found.
struct SaveReadResult {
    enum class From { Nothing, Save, Backup };
    From from = From::Nothing;
    std::unique_ptr<Server::User> user;   // null: no account in any readable file
    std::vector<std::string> setAside;    // damaged files moved aside (new paths)
    std::vector<std::string> unreadable;  // files that exist but could not be read (where they are now)
    std::vector<std::string> issues;      // values that were out of range and left at defaults
    // An unreadable file stayed at the save's path or the backup's (it could not be moved aside):
    // nothing may be written there this run.
    bool writesBlocked = false;
};

class FileSaveLoad final : public ISaveLoad {
public:
    explicit FileSaveLoad(Account& account, std::string logicalName = kSaveName);

    // Writes the account atomically. The previous file becomes the backup only when it reads
    // cleanly (a damaged file never replaces a good backup). Throws SaveError, also when the
    // load found a file that could not be read and had to be left in place.
    void Save() override;
    // Reads the save, or its backup when the save is missing or damaged; damaged files are moved
    // aside. Hands an account found to the account service and calls `onLoad` exactly once, also
    // when nothing could be read.
    void Load(std::function<void()> onLoad) override;

    // The reading step on its own: the save, else the backup; never throws. With `moveAside`
    // false damaged files are only reported (the save tool inspects without changing anything).
    static SaveReadResult Read(const std::string& logicalName, bool moveAside = true);
    const SaveReadResult& LastRead() const { return last_; }

    // Writes a container's bytes (unscrambled) to the save `logicalName`, keeping the current file
    // as the backup only when `currentIsClean` or it reads cleanly now. Throws SaveError.
    static void WriteContainer(const std::string& logicalName, std::vector<std::uint8_t> bytes, bool currentIsClean = false);
    // Whether the file at `path` holds a save container that passes every check.
    static bool ReadsCleanly(const std::string& path);

private:
    Account& account_;
    std::string name_;
    SaveReadResult last_;
    bool currentClean_ = false;  // the file at the save's path is known to read cleanly
    bool writesBlocked_ = false;
};

} // namespace wg
