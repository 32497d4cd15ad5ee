// waveguard-tables waves [RESOURCES_DIR]: compiles the wave plans from the built table resources
// (Data/LevelMap, Data/Levels, Data/CombatConfig under RESOURCES_DIR, by default the Resources
// folder beside this executable) exactly as the game does at boot, and prints them as JSON: the
// groups, their waves per difficulty, the monsters with factors and drops, and the enemy counts.
// A data error is printed on stderr and the exit code is 1.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "waves/WaveCompiler.h"

namespace fs = std::filesystem;

namespace {

std::string DefaultResources() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "Resources";
        if (fs::is_directory(beside / "Data", ec)) return beside.string();
    }
    return "Resources";
}

} // namespace

std::string DefaultResourcesFolder() { return DefaultResources(); }

int WavesCommand(std::string resources) {
    if (resources.empty()) resources = DefaultResources();
    wg::DataManager data;
    for (const char* table : {"Data/LevelMap", "Data/Levels", "Data/CombatConfig"}) {
        fs::path file = fs::path(resources) / (std::string(table) + ".bytes");
        auto text = eng::ReadWholeFile(file.string());
        if (!text) {
            std::cerr << "waveguard-tables waves: cannot read " << file.string() << "\n";
            return 1;
        }
        try {
            std::vector<std::uint8_t> bytes(text->begin(), text->end());
            data.LoadTable(table, bytes);
        } catch (const std::exception& e) {
            std::cerr << "waveguard-tables waves: " << e.what() << "\n";
            return 1;
        }
    }
    wg::WaveCompilation c = wg::CompileWaves(data.LevelMaps(), data.Levels(), data.CombatConfigs());
    if (!c.ok()) {
        std::cerr << "waveguard-tables waves: " << c.error << "\n";
        return 1;
    }
    std::cout << wg::WavesToJson(c.groups).dump(2) << "\n";
    return 0;
}
