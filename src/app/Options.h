#pragma once
// The command line of the game.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wg {

struct Options {
    bool headless = false;
    int frames = -1;  // run until quit
    std::string screenshot;
    std::string userDir;
    std::optional<uint64_t> seed;
    std::string summary;
    // The battle sandbox: a hero (role id) against enemies (role ids), all under automatic control.
    std::optional<int> sandbox;
    std::vector<int> enemies;
    bool fullMana = false;
    int level = 1;
    std::string cast;
    bool autoplay = false;  // the game plays itself from boot
    int battles = 0;        // autoplay: quit after this many battles (0: until --frames)
    bool noDraw = false;    // headless: draw only the last frame
    int stage = 0;          // sandbox: a stage played by the enemy spawner; autoplay: the first battle's stage
    int difficulty = 1;  // 1 Normal, 2 Elite, 3 Epic
    // The screen size (both the logical screen and the first window); 0: the defaults.
    int windowWidth = 0, windowHeight = 0;
    // The saved-games folder of the games service (http://, https:// or file://), stored in the
    // preferences; empty: the stored one.
    std::string cloud;
    std::string renderer;  // the SDL render driver a window asks for; empty: the GPU's, else software
};

// Parses argv. Returns the exit code to stop with (0 after --help or --version, 2 for a bad
// command line, with the usage printed), or nothing to go on.
// "WxH" with both sides in 320..8192, or nothing.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

std::optional<int> ParseOptions(int argc, char** argv, Options& out);

} // namespace wg
