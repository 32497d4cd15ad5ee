// waveguard-save: shows where the save file of a user folder is, prints it as JSON, or writes one
// from such JSON (atomically, keeping the previous save as the backup).
//
//   waveguard-save path  --user-dir DIR
//   waveguard-save dump  --user-dir DIR
//   waveguard-save write FILE.json --user-dir DIR
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "account/SaveLoad.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/FileIO.h"
#include "engine/serial/Errors.h"

namespace {

// Tests nothing about the file itself, so it returns 0 even for a folder where no save has been
// written yet.
int Path() {
    std::cout << wg::FileStore::PathOf(wg::kSaveName) << "\n";
    return 0;
}

// Fails only when neither the save nor its backup gave any data. Issues and a fall back to the
// backup are reported as warnings and still end with 0, whereas Write treats issues as errors.
int Dump() {
    wg::SaveReadResult read = wg::FileSaveLoad::Read(wg::kSaveName, /*moveAside=*/false);
    if (read.from == wg::SaveReadResult::From::Nothing) {
        std::cerr << "waveguard-save: no readable save at " << wg::FileStore::PathOf(wg::kSaveName) << "\n";
        return 1;
    }
    for (const auto& issue : read.issues) std::cerr << "warning: " << issue << "\n";
    if (read.from == wg::SaveReadResult::From::Backup) std::cerr << "warning: the save is damaged; showing its backup\n";
    wg::SaveData save;
    // SaveToJson takes a whole SaveData, so the account is moved into a fresh one whose other
    // members keep their defaults.
    save.data = std::move(read.user);
    std::cout << wg::SaveToJson(save).dump(2) << "\n";
    return 0;
}

// Reading, syntax, decoding, the data name and the issues are checked in that order, and
// WriteContainer is reached only when all of them pass. Any earlier return leaves the current save
// alone.
int Write(const std::string& file) {
    std::optional<std::vector<std::uint8_t>> text;
    try {
        // Failure comes in two forms, a FileReadError or an empty optional, and each has its own
        // message below.
        text = eng::ReadRegularFile(file, eng::kMaxTextBytes);
    } catch (const eng::FileReadError& e) {
        std::cerr << "waveguard-save: " << e.what() << "\n";
        return 1;
    }
    if (!text) {
        std::cerr << "waveguard-save: cannot open " << file << "\n";
        return 1;
    }
    std::string why;
    // The view does not copy the bytes, so text must outlive the parse. Bad syntax comes back as a
    // discarded value with the reason in why.
    eng::Json json = eng::ParseJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), &why);
    if (json.is_discarded()) {
        std::cerr << "waveguard-save: " << file << " is not valid JSON (" << why << ")\n";
        return 1;
    }
    std::vector<std::string> issues;
    wg::SaveData save;
    try {
        // Problems arrive by two routes: a DecodeError ends the command at once, while lesser ones
        // collect in issues and are judged after the name check.
        save = wg::SaveFromJson(json, &issues);
    } catch (const eng::serial::DecodeError& e) {
        std::cerr << "waveguard-save: " << file << ": " << e.what() << "\n";
        return 1;
    }
    // The presence test comes first because dataName is optional and must not be dereferenced when
    // absent.
    if (!save.dataName || *save.dataName != wg::kSaveName) {
        std::cerr << "waveguard-save: " << file << ": \"dataName\" must be \"" << wg::kSaveName << "\"\n";
        return 1;
    }
    if (!issues.empty()) {
        // A hand-written save is refused rather than written with guessed values.
        for (const auto& issue : issues) std::cerr << "error: " << file << ": " << issue << "\n";
        std::cerr << "waveguard-save: nothing written\n";
        return 1;
    }
    try {
        wg::FileSaveLoad::WriteContainer(wg::kSaveName, wg::EncodeSave(save));
    } catch (const wg::SaveError& e) {
        std::cerr << "waveguard-save: " << e.what() << "\n";
        return 1;
    }
    std::cout << wg::FileStore::PathOf(wg::kSaveName) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows, prints and writes the Waveguard save file of a user folder."};
    app.require_subcommand(1);
    std::string userDir;
    // Each subcommand gets its own required option, all writing to the same userDir. They cannot
    // clash, since exactly one subcommand is accepted.
    auto addUserDir = [&](CLI::App* cmd) {
        cmd->add_option("--user-dir", userDir, "the user folder that holds the save")->required();
    };
    CLI::App* path = app.add_subcommand("path", "print the save file's path");
    CLI::App* dump = app.add_subcommand("dump", "print the account as JSON");
    CLI::App* write = app.add_subcommand("write", "write the save from a JSON file (the previous save becomes the backup when it reads cleanly)");
    std::string file;
    write->add_option("FILE", file, "JSON in the form that dump prints")->required();
    for (CLI::App* cmd : {path, dump, write}) addUserDir(cmd);

    // On a parse error or a help request this macro returns from main, so the lines below run only
    // with a complete command line.
    CLI11_PARSE(app, argc, argv);

    // Log lines of the loader go to standard error, so the JSON on standard output stays clean.
    eng::Console::SetSink([](eng::LogLevel level, std::string_view msg) {
        // Info lines are dropped, and any level other than Info and Warning is labelled an error.
        if (level != eng::LogLevel::Info) std::cerr << (level == eng::LogLevel::Warning ? "warning: " : "error: ") << msg << "\n";
    });
    // The commands pass only the save's name to the store, so the folder has to be set before they
    // run.
    eng::Application::SetPersistentDataPath(userDir);
    if (*path) return Path();
    if (*dump) return Dump();
    return Write(file);
}
