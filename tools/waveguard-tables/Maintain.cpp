// waveguard-tables renew | pack | load-old | save-json FOLDER: the data manager's table
// maintenance run on a user folder (the persistent folder of the operations):
//   renew FOLDER --notation DIR   read the eleven tables from DIR/<Name>.pakson (binary object
//                                 notation) and write them as table files FOLDER/<Name>.bytes
//   pack FOLDER                   write Gear, RoleQuality and RoleGear reduced to what ships
//   load-old FOLDER               read FOLDER/Old/RoleGear.bytes and Old/RoleQuality.bytes (the
//                                 notation) over the built tables and write the eleven tables
//   save-json FOLDER              compile the waves and write FOLDER/Wave.json
// pack, load-old and save-json start from the built table resources (--resources, by default the
// Resources folder beside this executable). Errors go to stderr and the exit code is 1.
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "waves/WaveCompiler.h"

namespace fs = std::filesystem;

std::string DefaultResourcesFolder();  // Waves.cpp

namespace {

std::optional<std::vector<std::uint8_t>> FileBytes(const fs::path& p) {
    auto text = eng::ReadWholeFile(p.string());
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

void LoadBuilt(wg::DataManager& dm, const std::string& resources) {
    for (std::string_view table : wg::DataManager::kPreloadOrder) {
        auto bytes = FileBytes(fs::path(resources) / (std::string(table) + ".bytes"));
        if (!bytes) {
            if (table == "Data/RoleSkill") continue;  // only the JSON skill table ships
            throw std::runtime_error(std::string(table) + ": table resource is missing in " + resources);
        }
        dm.LoadTable(table, *bytes);
    }
}

} // namespace

int MaintainCommand(const std::string& op, const std::string& folder, std::string resources, const std::string& notationDir) {
    if (resources.empty()) resources = DefaultResourcesFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "waveguard-tables " << op << ": " << folder << " is not a folder\n";
        return 1;
    }
    eng::Application::SetPersistentDataPath(folder);
    wg::DataManager dm;
    try {
        if (op == "renew") {
            dm.loadBytes = [notationDir](std::string_view resource) {
                return FileBytes(fs::path(notationDir) / (fs::path(std::string(resource)).filename().string() + ".pakson"));
            };
            auto h = dm.PreloadGameData1().Release();
            while (!h.done()) {
                h.resume();
                while (dm.loadInProgress.load()) std::this_thread::yield();
            }
            h.destroy();
            if (dm.PreloadError()) throw std::runtime_error(dm.PreloadError()->message);
        } else {
            LoadBuilt(dm, resources);
            if (op == "pack") {
                dm.Pack();
            } else if (op == "load-old") {
                dm.LoadOld();
                dm.RenewData();
            } else {
                wg::WaveCompilation c = wg::CompileWaves(dm.LevelMaps(), dm.Levels(), dm.CombatConfigs());
                if (!c.ok()) throw std::runtime_error(c.error);
                dm._Waves = std::make_unique<wg::WaveTable>(std::move(c.groups));
                dm.SaveToJSON();
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "waveguard-tables " << op << ": " << e.what() << "\n";
        return 1;
    }
    std::cout << "waveguard-tables " << op << ": done in " << folder << "\n";
    return 0;
}
