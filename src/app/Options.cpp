/*
 * Turns the argument vector into an Options record, or into an exit code when the run must stop at
 * once. ParseOptions binds most switches straight to the record's fields; seed, sandbox hero,
 * difficulty and window size go through locals and are copied over after the parse. Checks on a
 * value, and on one switch needing another, run within the parse, while two rules about --stage
 * and --autoplay are tested by hand after it. ParseWindowSize serves twice, first as the check on
 * --window and then to read its numbers.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <tuple>

#include "app/StageRun.h"
#include "platform/GamesService.h"

namespace wg {

// The text is cut at the first x, and both parts go through the same test. A second x, as in
// 800x600x2, lands in the height part, which then fails because it is not all digits.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    const auto x = text.find_first_of("xX");
    // Neither part may be empty: an empty one would pass the digit test below and make std::stoi
    // throw.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto side = [](const std::string& part) -> std::optional<int> {
        // At most five digits keep std::stoi within the range of int, and the digit test refuses
        // the sign and leading spaces that std::stoi would accept.
        if (part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const int v = std::stoi(part);
        if (v < 320 || v > 8192) return std::nullopt;
        return v;
    };
    const auto w = side(text.substr(0, x));
    const auto h = side(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// When an exit code comes back, out may already be partly filled, so its values count only after
// nullopt.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Waveguard: hold the line against waves of enemies.", "waveguard"};
    app.set_version_flag("--version", std::string("waveguard ") + WG_VERSION);
    app.add_flag("--headless", out.headless, "Run without a window (software rendering, fixed 1/60 s frames)");
    // Without the switch the field stays at -1, which RunGame takes as no frame limit. An explicit
    // 0 is a different case: no frame is run at all.
    app.add_option("--frames", out.frames, "Quit after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", out.screenshot, "Write the last frame as a PNG file");
    app.add_option("--user-dir", out.userDir, "Folder for saves, preferences and logs (default: the per-user data folder)");
    uint64_t seed = 0;
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the engine's random numbers");
    app.add_option("--summary", out.summary, "Write a JSON summary of the run at exit");
    int hero = 0;
    auto* sandboxOpt = app.add_option("--sandbox", hero,
                                      "Battle sandbox: the hero of this role id fights the --enemies under automatic control");
    app.add_option("--enemies", out.enemies, "Sandbox enemies: role ids separated by commas")
        ->delimiter(',')
        ->needs(sandboxOpt);
    app.add_flag("--full-mana", out.fullMana, "Sandbox units start with full mana")->needs(sandboxOpt);
    app.add_option("--level", out.level, "Level of every sandbox unit (default 1)")
        ->check(CLI::Range(1, 1000))
        ->needs(sandboxOpt);
    app.add_option("--cast", out.cast,
                   "Sandbox: the hero casts this skill (Attack, Skill1, Skill2, Ult) whenever it can, as if asked by the player")
        ->check(CLI::IsMember({"Attack", "Skill1", "Skill2", "Ult"}))
        ->needs(sandboxOpt);
    auto* autoplayOpt = app.add_flag("--autoplay", out.autoplay,
                                     "The game plays itself, tapping the screen's controls between battles: it spends the loot, "
                                     "starts the next stage, the hero fights under automatic control and the rewards are taken");
    app.add_option("--battles", out.battles, "Autoplay: quit after N battles")->check(CLI::PositiveNumber)->needs(autoplayOpt);
    app.add_flag("--no-draw", out.noDraw, "Headless: draw only the last frame (for --screenshot); the game runs the same");
    app.add_option("--stage", out.stage,
                   "Play this stage (wave group id): in the sandbox with the enemy spawner; in autoplay the first battle "
                   "plays the chapter selector's entry that starts at this stage")
        ->check(CLI::PositiveNumber);
    std::string difficulty = "normal";
    auto* difficultyOpt = app.add_option("--difficulty", difficulty, "Difficulty of the --stage: normal, elite or epic")
                              ->check(CLI::IsMember({"normal", "elite", "epic", "1", "2", "3"}, CLI::ignore_case));
    std::string window;
    auto* windowOpt = app.add_option("--window", window,
                                     "Screen size WxH (for example 2400x1080): the logical screen and the first window")
                          ->check([](const std::string& v) {
                              // CLI11 takes an empty string from a check as acceptance and other
                              // text as the error to report.
                              return ParseWindowSize(v) ? std::string() : std::string("expected WxH, each side 320 to 8192");
                          });
    app.add_option("--renderer", out.renderer,
                   "SDL renderer a window draws with (opengl, opengles2, vulkan, software, ...); default: the GPU's, "
                   "else software. Headless runs always draw in software");
    app.add_option("--cloud", out.cloud,
                   "Cloud save folder on a WebDAV server (http:// or https://) or a file:// folder; stored, so later "
                   "starts sign in by themselves. The login comes from your netrc file, never from the URL")
        ->check([](const std::string& v) { return platform::WebDavGamesService::ValidUrl(v); });
    // The help and version requests are exceptions derived from ParseError, so their handlers must
    // stay above its own; below it, --help would end with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "waveguard " << WG_VERSION << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "waveguard: " << e.what() << "\n\n" << app.help();
        return 2;
    }
    // needs() can demand a given option but not one of two, so the either-or is tested here. A
    // stage above 0 means the switch was given, since the default is 0 and the check refuses 0.
    if (out.stage > 0 && !*sandboxOpt && !*autoplayOpt) {
        std::cerr << "waveguard: --stage needs --sandbox or --autoplay\n\n" << app.help();
        return 2;
    }
    if (out.autoplay && *sandboxOpt) {
        std::cerr << "waveguard: --autoplay and --sandbox cannot be combined\n\n" << app.help();
        return 2;
    }
    // The check on --window has accepted this text already, so the optional holds a value here.
    if (*windowOpt) std::tie(out.windowWidth, out.windowHeight) = *ParseWindowSize(window);
    // Copied only when given, so that --seed 0 stays distinct from no seed, for which a windowed
    // run draws a random one.
    if (*seedOpt) out.seed = seed;
    if (*sandboxOpt) out.sandbox = hero;
    if (*difficultyOpt) out.difficulty = ParseDifficulty(difficulty);
    return std::nullopt;
}

} // namespace wg
