// What a run of the game plays: a scripted fight and a stage clear ask for their effects and the
// battle music (the summary's "audio"), a recording through SDL's disk driver is not silent, and a
// headless run picks the dummy driver unless the caller names one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

eng::Json AudioOf(const std::string& summaryFile) {
    const std::string text = Slurp(summaryFile);
    if (text.empty()) return {};
    const eng::Json s = eng::Json::parse(text);
    return s.contains("audio") ? s["audio"] : eng::Json();
}

TEST(AudioRun, AFightAndAStageClearPlayTheirEffects) {
    struct Case {
        const char* args;
        std::vector<std::string> effects;
        std::vector<std::string> music;
    };
    const Case cases[] = {
        // A stage of the first chapter, won: the countdown, the wave, hits and deaths, the clear.
        {"--sandbox 46 --stage 1 --frames 2400",
         {"Audio/Battle/Countdown", "Audio/Battle/WaveStart", "Audio/Heroes/Warden/Attack", "Audio/Hits/Normal",
          "Audio/Deaths/Grunt", "Audio/Loot/Gold", "Audio/Battle/StageClear"},
         {"Audio/Music/Battle1"}},
        // The Ranger's ultimate on the sandbox field, against a caster.
        {"--sandbox 33 --enemies 105 --full-mana --cast Ult --frames 400",
         {"Audio/Heroes/Ranger/Attack", "Audio/Heroes/Ranger/Ult", "Audio/Enemies/Shot", "Audio/Hits/Normal"},
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string dir = wgtest::TempDir("audio-run-" + std::to_string(n++));
        const wgtest::RunResult r =
            RunGame(std::string("--headless --no-draw ") + c.args + " --user-dir " + dir + "/u --summary " + dir + "/s.json");
        ASSERT_EQ(r.code, 0) << r.output;
        const eng::Json a = AudioOf(dir + "/s.json");
        ASSERT_TRUE(a.is_object()) << Slurp(dir + "/s.json");
        EXPECT_EQ(a["driver"], "dummy");
        EXPECT_EQ(a["effects_missing"], 0);
        EXPECT_GT(a["effects_played"].get<int>(), 0);
        for (const std::string& e : c.effects)
            EXPECT_GT(a["by_name"].value(e, 0), 0) << e << " in " << a.dump();
        EXPECT_EQ(a["music"], eng::Json(c.music));
        EXPECT_EQ(a["music_started"], c.music.size());
    }
}

TEST(AudioRun, TheSameRunAsksForTheSameSounds) {
    // What the game asks for follows the simulation; only the cap ("wall_audio") depends on the
    // real time.
    eng::Json first;
    for (int i = 0; i < 2; ++i) {
        const std::string dir = wgtest::TempDir("audio-same-" + std::to_string(i));
        const wgtest::RunResult r = RunGame("--headless --no-draw --sandbox 46 --stage 1 --frames 900 --user-dir " + dir +
                                            "/u --summary " + dir + "/s.json");
        ASSERT_EQ(r.code, 0) << r.output;
        const eng::Json a = AudioOf(dir + "/s.json");
        if (i == 0) first = a;
        else EXPECT_EQ(a, first);
    }
    EXPECT_FALSE(first["by_name"].empty());
}

TEST(AudioRun, ARecordingOfAShortBattleIsNotSilent) {
    const std::string dir = wgtest::TempDir("audio-disk");
    const std::string raw = dir + "/battle.raw";
    const wgtest::RunResult r = wgtest::RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " " WG_BINARY_DIR
                                                   "/waveguard --headless --no-draw --sandbox 46 --stage 1 --frames 2400"
                                                   " --user-dir " + dir + "/u --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(AudioOf(dir + "/s.json")["driver"], "disk");
    const eng::Json wall = eng::Json::parse(Slurp(dir + "/s.json"))["wall_audio"];
    EXPECT_GT(wall["effects_started"].get<int>(), 0) << wall.dump();
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 16-bit stereo at 44100 Hz: the disk driver writes in real time, a fraction of a second at least.
    ASSERT_GT(bytes.size(), 44100u) << "a recording was written";
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t count = bytes.size() / 2;
    int peak = 0;
    size_t loud = 0;
    for (size_t i = 0; i < count; ++i) {
        const int v = std::abs(int(samples[i]));
        peak = std::max(peak, v);
        loud += v > 1000;
    }
    EXPECT_GT(peak, 4000);
    EXPECT_GT(loud, count / 50) << "sound through the recording, not one click";
}

TEST(AudioRun, HeadlessUsesTheDummyDriverUnlessTheCallerNamesOne) {
    const std::string dir = wgtest::TempDir("audio-driver");
    wgtest::RunResult r = wgtest::RunCommand("env -u SDL_AUDIODRIVER " WG_BINARY_DIR "/waveguard --headless --frames 3 --user-dir " +
                                             dir + "/u --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(AudioOf(dir + "/s.json")["driver"], "dummy");
    // A driver that cannot open: the game runs on, silently, with one line about it.
    r = wgtest::RunCommand("SDL_AUDIODRIVER=no-such-driver " WG_BINARY_DIR "/waveguard --headless --frames 30 --user-dir " + dir +
                           "/u --summary " + dir + "/s2.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json a = AudioOf(dir + "/s2.json");
    EXPECT_EQ(a["driver"], "");
    EXPECT_EQ(a["effects_played"], 0);
    size_t lines = 0;
    for (size_t at = r.output.find("without sound"); at != std::string::npos; at = r.output.find("without sound", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
}

} // namespace
