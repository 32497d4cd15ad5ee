#include "account/SaveLoad.h"

#include <exception>

#include "account/Account.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "account/SaveNotice.h"
#include "engine/core/FileIO.h"
#include "engine/serial/Errors.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"

namespace wg {

FileSaveLoad::FileSaveLoad(Account& account, std::string logicalName)
    : account_(account), name_(std::move(logicalName)) {}

bool FileSaveLoad::ReadsCleanly(const std::string& path) {
    try {
        auto bytes = files::ReadAll(path);
        if (!bytes) return false;
        FileStore::Scramble(*bytes);
        SaveData save = DecodeSave(*bytes);
        return save.dataName && *save.dataName == kSaveName;
    } catch (const std::exception&) {
        return false;
    }
}

void FileSaveLoad::WriteContainer(const std::string& logicalName, std::vector<std::uint8_t> bytes, bool currentIsClean) {
    const std::string path = FileStore::PathOf(logicalName);
    // Only a file that reads cleanly may become the backup: a damaged one would replace the good
    // backup, and the next save would leave no good copy at all.
    const bool keep = files::Exists(path) && (currentIsClean || ReadsCleanly(path));
    if (files::Exists(path) && !keep)
        Debug::LogWarning("Save file " + path + " does not read cleanly; it is replaced without becoming the backup");
    FileStore::SetFileContents(logicalName, bytes, keep);
}

void FileSaveLoad::Save() {
    if (writesBlocked_)
        throw SaveError("the save " + FileStore::PathOf(name_) +
                        " exists but cannot be read; it is kept and not written over");
    // The game clock may run ahead of the wall clock (a headless run counts simulated frames). A
    // bread stamp from the future would refuse every bread change of the next run until the wall
    // clock caught up, so while the game clock is ahead the file gets the wall clock's now
    // instead; the running game keeps its own stamp. With the clocks agreeing a stamp ahead of
    // them (the device clock was set back) is kept as it is: it holds off regeneration until the
    // clock has passed it again.
    Server::Vitality* bread = account_.Data && account_.Data->vitality ? account_.Data->vitality.get() : nullptr;
    const std::int64_t kept = bread ? bread->lastChange : 0;
    const std::int64_t wall = Local::WallMilliseconds();
    if (bread && wall > 0 && Local::GetMilliseconds() > wall && bread->lastChange > wall) bread->lastChange = wall;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeContainer(account_.Data.get());
    } catch (...) {
        if (bread) bread->lastChange = kept;
        throw;
    }
    if (bread) bread->lastChange = kept;
    WriteContainer(name_, std::move(bytes), currentClean_);
    currentClean_ = true;
}

namespace {

enum class ReadOutcome { Missing, Read, Damaged, Unreadable };

// Reads one file of the save. A damaged one is moved aside; one that exists but cannot be read is
// moved aside too, or, where even that fails, left in place with writes blocked.
ReadOutcome ReadOne(const std::string& path, SaveReadResult& out, bool moveAside) {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string problem;
    try {
        bytes = files::ReadAll(path);
    } catch (const std::exception& e) {
        // Not only SaveError: whatever stops the read (a failed allocation included), the file
        // exists and must not be taken for "no save".
        problem = e.what();
    }
    if (!problem.empty()) {
        if (!moveAside) {
            Debug::LogError("Save file cannot be read: " + problem);
            out.unreadable.push_back(path);
            return ReadOutcome::Unreadable;
        }
        std::string aside = eng::SetFileAside(path, "unreadable");
        if (aside.empty()) {
            Debug::LogError("Save file cannot be read (" + problem + "); it is kept where it is and not written over");
            out.unreadable.push_back(path);
            out.writesBlocked = true;
        } else {
            Debug::LogError("Save file cannot be read (" + problem + "); kept as " + aside);
            out.unreadable.push_back(aside);
        }
        return ReadOutcome::Unreadable;
    }
    if (!bytes) return ReadOutcome::Missing;
    FileStore::Scramble(*bytes);
    try {
        std::vector<std::string> issues;
        SaveData save = DecodeSave(*bytes, &issues);
        if (save.dataName && *save.dataName == kSaveName) {
            out.user = std::move(save.data);
            out.issues = std::move(issues);
            return ReadOutcome::Read;
        }
        problem = "it holds another container (\"" + save.dataName.value_or("") + "\")";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!moveAside) {
        Debug::LogError("Save file " + path + " is damaged (" + problem + ")");
        return ReadOutcome::Damaged;
    }
    std::string aside = files::MoveAside(path);
    if (aside.empty()) {
        Debug::LogError("Save file " + path + " is damaged (" + problem + ") and could not be moved aside");
    } else {
        Debug::LogError("Save file " + path + " is damaged (" + problem + "); moved aside to " + aside);
        out.setAside.push_back(aside);
    }
    return ReadOutcome::Damaged;
}

void Raise(SaveNotice::Kind kind, const std::string& reason, const std::string& path) {
    if (SaveNotices::show) SaveNotices::show(SaveNotice{kind, reason, path});
}

} // namespace

SaveReadResult FileSaveLoad::Read(const std::string& logicalName, bool moveAside) {
    SaveReadResult result;
    const std::string path = FileStore::PathOf(logicalName);
    if (ReadOne(path, result, moveAside) == ReadOutcome::Read) {
        result.from = SaveReadResult::From::Save;
        return result;
    }
    if (ReadOne(path + ".bak", result, moveAside) == ReadOutcome::Read) {
        result.from = SaveReadResult::From::Backup;
        Debug::LogWarning("Save file missing or damaged; the backup " + path + ".bak is used");
        return result;
    }
    if (result.setAside.empty() && result.unreadable.empty()) Debug::Log("No Save data found.");
    return result;
}

void FileSaveLoad::Load(std::function<void()> onLoad) {
    try {
        last_ = Read(name_);
        for (const auto& issue : last_.issues) Debug::LogWarning(issue);
        currentClean_ = last_.from == SaveReadResult::From::Save;
        writesBlocked_ = last_.writesBlocked;
        if (!last_.setAside.empty())
            Raise(SaveNotice::Kind::DamagedSetAside, "damaged", last_.setAside.front());
        if (!last_.unreadable.empty())
            Raise(SaveNotice::Kind::UnreadableKept, "cannot be read", last_.unreadable.front());
        if (last_.user) {
            account_.ReplaceData(std::move(last_.user));
            if (account_.Hooks.debugNotice) account_.Hooks.debugNotice("Loaded");
        }
    } catch (const std::exception& e) {
        // Whatever went wrong, the game must still start: the completion runs below. Nothing is
        // known about the files then, so none is written over.
        Debug::LogError(std::string("Loading the save failed: ") + e.what());
        writesBlocked_ = true;
        Raise(SaveNotice::Kind::UnreadableKept, e.what(), FileStore::PathOf(name_));
    }
    if (onLoad) onLoad();
}

} // namespace wg
