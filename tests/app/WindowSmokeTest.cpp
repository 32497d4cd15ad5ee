// The game in a real window: on a virtual display, a click on the preparation screen's start
// button, at the place a player sees it, begins the battle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TestSupport.h"

TEST(WindowSmoke, ClickingTheStartButtonBeginsTheBattle) {
    const std::string dir = wgtest::TempDir("window-smoke");
    std::ofstream(dir + "/prefs.json") << R"({"DoNotShowPatchNotes": ")" WG_VERSION R"("})";
    const std::string script = std::string(WG_TEST_FIXTURES) + "/app/window_smoke.sh";
    const wgtest::RunResult r = wgtest::RunCommand("xvfb-run -a -s \"-screen 0 1280x720x24\" " + script + " " +
                                                   std::string(WG_BINARY_DIR) + "/waveguard " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("battle started"), std::string::npos) << r.output;
}
