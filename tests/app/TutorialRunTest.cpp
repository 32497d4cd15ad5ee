// A new account played by autoplay from a fresh user folder: the game shows the ten tips of the
// tutorial in order, autoplay answers each with a tap on OK, and the stored "Tutorial" preference
// ends at 100. A second start with that folder shows no tip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

namespace fs = std::filesystem;

// The log lines of the run in `user` that contain `needle`, in order.
std::vector<std::string> LogLines(const std::string& user, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(user + "/log")) {
        const std::string text = wgtest::Slurp(e.path());
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.find(needle) != std::string::npos) out.push_back(line);
            at = end + 1;
        }
    }
    return out;
}

TEST(TutorialRun, ANewAccountGoesThroughAllTenStepsWithAutoplay) {
    const std::string user = wgtest::TempDir("tutorial-run") + "/user";
    const wgtest::RunResult r = wgtest::RunGame("--headless --no-draw --autoplay --seed 5 --frames 4500 --user-dir " + user);
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json prefs = eng::Json::parse(wgtest::Slurp(user + "/prefs.json"));
    ASSERT_TRUE(prefs.contains("Tutorial")) << prefs.dump();
    EXPECT_EQ(prefs["Tutorial"], 100);

    // Every step's tip was shown, in order, once each.
    std::vector<std::string> shown;
    for (const std::string& line : LogLines(user, "] Tuto "))
        if (line.find(" - ") != std::string::npos) shown.push_back(line);
    ASSERT_EQ(shown.size(), 10u);
    const int steps[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(shown[static_cast<std::size_t>(i)].find("Tuto " + std::to_string(i) + " - " + std::to_string(steps[i]) + " "),
                  std::string::npos)
            << shown[static_cast<std::size_t>(i)];
    EXPECT_EQ(LogLines(user, "the assisting hero 35 joins").size(), 1u);
    EXPECT_EQ(LogLines(user, "Tuto finished").size(), 1u);

    // Finished: the next start shows nothing more.
    for (const auto& e : fs::directory_iterator(user + "/log")) fs::remove(e.path());
    const wgtest::RunResult again = wgtest::RunGame("--headless --no-draw --frames 300 --user-dir " + user);
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(LogLines(user, "Load next scene.").size(), 1u) << "the second run reached the main scene";
    EXPECT_TRUE(LogLines(user, "] Tuto").empty()) << "no tip, not even the start of one";
}

} // namespace
