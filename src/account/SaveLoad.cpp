#include "account/SaveLoad.h"

#include <exception>

#include "account/Account.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "engine/serial/Errors.h"
#include "runtime/Debug.h"

namespace wg {

FileSaveLoad::FileSaveLoad(Account& account, std::string logicalName)
    : account_(account), name_(std::move(logicalName)) {}

void FileSaveLoad::Save() {
    std::vector<std::uint8_t> bytes = EncodeContainer(account_.Data.get());
    FileStore::SetFileContents(name_, bytes);
}

namespace {

// Reads one file of the save. Returns true when it held a container of the save (with or without
// an account); a damaged one is moved aside.
bool ReadOne(const std::string& path, SaveReadResult& out, bool moveAside) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = files::ReadAll(path);
    } catch (const SaveError& e) {
        Debug::LogError(std::string("Save file cannot be read: ") + e.what());
        return false;
    }
    if (!bytes) return false;
    FileStore::Scramble(*bytes);
    std::string problem;
    try {
        std::vector<std::string> issues;
        SaveData save = DecodeSave(*bytes, &issues);
        if (save.dataName && *save.dataName == kSaveName) {
            out.user = std::move(save.data);
            out.issues = std::move(issues);
            return true;
        }
        problem = "it holds another container (\"" + save.dataName.value_or("") + "\")";
    } catch (const eng::serial::DecodeError& e) {
        problem = e.what();
    }
    if (!moveAside) {
        Debug::LogError("Save file " + path + " is damaged (" + problem + ")");
        return false;
    }
    std::string aside = files::MoveAside(path);
    if (aside.empty()) {
        Debug::LogError("Save file " + path + " is damaged (" + problem + ") and could not be moved aside");
    } else {
        Debug::LogError("Save file " + path + " is damaged (" + problem + "); moved aside to " + aside);
        out.setAside.push_back(aside);
    }
    return false;
}

} // namespace

SaveReadResult FileSaveLoad::Read(const std::string& logicalName, bool moveAside) {
    SaveReadResult result;
    const std::string path = FileStore::PathOf(logicalName);
    if (ReadOne(path, result, moveAside)) {
        result.from = SaveReadResult::From::Save;
        return result;
    }
    if (ReadOne(path + ".bak", result, moveAside)) {
        result.from = SaveReadResult::From::Backup;
        Debug::LogWarning("Save file missing or damaged; the backup " + path + ".bak is used");
        return result;
    }
    if (result.setAside.empty()) Debug::Log("No Save data found.");
    return result;
}

void FileSaveLoad::Load(std::function<void()> onLoad) {
    try {
        last_ = Read(name_);
        for (const auto& issue : last_.issues) Debug::LogWarning(issue);
        if (last_.user) {
            account_.ReplaceData(std::move(last_.user));
            if (account_.Hooks.debugNotice) account_.Hooks.debugNotice("Loaded");
        }
    } catch (const std::exception& e) {
        // Whatever went wrong, the game must still start: the completion runs below.
        Debug::LogError(std::string("Loading the save failed: ") + e.what());
    }
    if (onLoad) onLoad();
}

} // namespace wg
