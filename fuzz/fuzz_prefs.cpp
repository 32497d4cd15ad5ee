// Preferences: whatever prefs.json holds, the game reads it (or sets it aside and uses the
// defaults), changes a setting and writes it back, and the file it writes reads back the same.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"

namespace {
const std::string& Folder() {
    static const std::string dir = [] {
        char name[] = "/tmp/wg-fuzz-prefs-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        eng::Application::SetPersistentDataPath(name);
        eng::Console::SetSink([](eng::LogLevel, std::string_view) {});  // every damaged input logs a line
        return std::string(name);
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Folder();
    // Set-aside copies of earlier inputs are not kept.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
    {
        std::ofstream out(dir + "/prefs.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::Prefs::Reload();
    (void)eng::Prefs::GetInt("Volume", 1);
    (void)eng::Prefs::GetString("Language", "en-US");
    eng::Prefs::SetInt("Fuzz", 7);
    eng::Prefs::SetString("FuzzText", "x");
    if (!eng::Prefs::Save()) return 0;
    eng::Prefs::Reload();
    if (eng::Prefs::GetInt("Fuzz") != 7 || eng::Prefs::GetString("FuzzText") != "x") std::abort();
    return 0;
}
