// The executable as a player starts it: headless runs, their output files and bad command lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

} // namespace

TEST(GameRun, HeadlessRunBootsIntoMainAndWritesScreenshotLogAndSummary) {
    std::string dir = wgtest::TempDir("run");
    wgtest::RunResult r = RunGame("--headless --frames 120 --seed 7 --screenshot " + dir + "/shot.png --user-dir " + dir +
                   "/user --summary " + dir + "/summary.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_GT(std::filesystem::file_size(dir + "/shot.png"), 1000u);
    auto summary = eng::Json::parse(Slurp(dir + "/summary.json"));
    EXPECT_EQ(summary["frames"], 120);
    EXPECT_EQ(summary["seed"], 7);
    EXPECT_EQ(summary["scene"], "Main");
    EXPECT_EQ(summary["renderer"], "software") << "headless runs draw in software";
    EXPECT_NE(r.output.find("Renderer: software (software), screen 1920x1080"), std::string::npos) << r.output;

    std::vector<std::filesystem::path> logs;
    for (auto& e : std::filesystem::directory_iterator(dir + "/user/log")) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    std::string log = Slurp(logs[0]);
    // The boot's steps, in their order.
    size_t at = 0;
    for (const char* step : {"Loading dictionary.", "Loading resources.", "Init account.", "Load waves.", "Load next scene."}) {
        size_t found = log.find(std::string("] ") + step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << log;
        at = found;
    }
    std::istringstream lines(log);
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\*{6}startnewgame\*{5}.*\*{6})")));
    while (std::getline(lines, line))
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[LOG\] \[\d\d:\d\d:\d\d [+-]\d\d\] .*)"))) << line;
}

TEST(GameRun, BadCommandLinesPrintUsageAndFail) {
    for (const char* args : {"--no-such-flag", "--frames", "--frames -3", "--frames abc", "extra", "--window 10x10"}) {
        wgtest::RunResult r = RunGame(args);
        EXPECT_NE(r.code, 0) << args;
        EXPECT_NE(r.output.find("Usage"), std::string::npos) << args << ": " << r.output;
    }
    wgtest::RunResult help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    wgtest::RunResult version = RunGame("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.output.find(WG_VERSION), std::string::npos);
}

// Which renderer draws is told in the log and the summary; a window asks for an accelerated one,
// and a name that cannot be had stops the start with a clear error. The window cases run on SDL's
// off-screen display (its OpenGL through Mesa where there is no GPU).
TEST(GameRun, TheRendererIsNamedAndABadChoiceStopsTheStart) {
    const std::string dir = wgtest::TempDir("renderer");
    const std::string window = "SDL_VIDEODRIVER=offscreen ";
    struct Case {
        std::string env, args;
        int code;
        const char* said;      // in the output
        const char* renderer;  // in the summary, when the run starts
    };
    const Case cases[] = {
        {"", "--headless --renderer opengl", 1, "A headless run draws with the software renderer, not \"opengl\"", nullptr},
        {window, "--renderer no-such-renderer", 1, "No renderer named \"no-such-renderer\" (this build has: ", nullptr},
        {window, "", 0, "Renderer: opengl (accelerated), screen 1920x1080", "opengl"},
        {window, "--renderer software --window 1280x720", 0, "Renderer: software (software), screen 1280x720", "software"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + c.args);
        const std::string summary = dir + "/s" + std::to_string(i) + ".json";
        wgtest::RunResult r = wgtest::RunCommand(c.env + std::string(WG_BINARY_DIR) + "/waveguard --frames 20 " + c.args +
                                                 " --user-dir " + dir + "/u" + std::to_string(i++) + " --summary " + summary);
        if (!c.env.empty() && r.output.find("Cannot start the display: The window could not open") != std::string::npos)
            GTEST_SKIP() << "no off-screen display here: " << r.output;
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        if (c.renderer) EXPECT_EQ(eng::Json::parse(Slurp(summary))["renderer"], c.renderer);
    }
}

TEST(GameRun, UnwritableUserFolderIsReportedOnceAndTheGameStillRuns) {
    std::string dir = wgtest::TempDir("blocked");
    std::ofstream(dir + "/file") << "not a folder";
    wgtest::RunResult r = RunGame("--headless --frames 30 --user-dir " + dir + "/file/user");
    EXPECT_EQ(r.code, 0) << r.output;
    size_t first = r.output.find("cannot be written");
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot be written", first + 1), std::string::npos) << "reported once";
}

TEST(GameRun, SameSeedGivesTheSameSummary) {
    std::string dir = wgtest::TempDir("repeat");
    for (int i = 0; i < 2; ++i) {
        wgtest::RunResult r = RunGame("--headless --frames 60 --seed 3 --user-dir " + dir + "/u" + std::to_string(i) + " --summary " + dir +
                       "/s" + std::to_string(i) + ".json");
        ASSERT_EQ(r.code, 0) << r.output;
    }
    EXPECT_EQ(Slurp(dir + "/s0.json"), Slurp(dir + "/s1.json"));
}

// A save damaged between two runs: the next start sets it aside and tells the player on screen, not
// only in the log.
TEST(GameRun, DamagedSaveAtStartIsToldOnScreen) {
    const std::string dir = wgtest::TempDir("damaged");
    const std::string user = dir + "/user";
    ASSERT_EQ(RunGame("--headless --frames 120 --user-dir " + user).code, 0);
    std::filesystem::path save;
    for (auto& e : std::filesystem::directory_iterator(user))
        if (e.path().extension() == ".ddd") save = e.path();
    ASSERT_FALSE(save.empty());
    {
        std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const auto middle = static_cast<std::streamoff>(f.tellg()) / 2;
        f.seekg(middle);
        char c = 0;
        f.read(&c, 1);
        f.seekp(middle);
        c = static_cast<char>(c ^ 0x55);
        f.write(&c, 1);
    }
    std::filesystem::remove_all(user + "/log");
    wgtest::RunResult r = RunGame("--headless --frames 200 --user-dir " + user);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log;
    for (auto& e : std::filesystem::directory_iterator(user + "/log")) log += Slurp(e.path());
    EXPECT_NE(log.find("moved aside"), std::string::npos) << log;
    EXPECT_NE(log.find("Save notice: Your save was damaged and has been set aside"), std::string::npos) << log;
}
