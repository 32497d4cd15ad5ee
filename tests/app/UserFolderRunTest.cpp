// The executable and its files: one game per user folder, and output files that are written
// whole or reported as errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/core/FileIO.h"
#include "engine/serial/Json.h"

namespace {

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(UserFolderRun, ASecondGameOnTheSameFolderSaysSoAndTouchesNothing) {
    const std::string dir = wgtest::TempDir("locked");
    {
        // A first game has played here and is still running.
        wgtest::RunResult first = wgtest::RunGame("--headless --frames 30 --user-dir " + dir);
        ASSERT_EQ(first.code, 0) << first.output;
    }
    eng::FolderLock running;
    ASSERT_EQ(running.Acquire(dir), eng::FolderLock::Result::Locked);
    const auto before = Entries(dir);
    wgtest::RunResult second = wgtest::RunGame("--headless --frames 30 --user-dir " + dir);
    EXPECT_NE(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("The user folder " + dir + " is in use"), std::string::npos) << second.output;
    EXPECT_EQ(Entries(dir), before);
}

TEST(UserFolderRun, TheLockHoldsWithinOneProcessAndEndsWithItsHolder) {
    const std::string dir = wgtest::TempDir("lock");
    std::string why;
    {
        eng::FolderLock a;
        ASSERT_EQ(a.Acquire(dir), eng::FolderLock::Result::Locked);
        eng::FolderLock b;
        EXPECT_EQ(b.Acquire(dir, &why), eng::FolderLock::Result::InUse);
        EXPECT_NE(why.find(dir), std::string::npos) << why;
    }
    eng::FolderLock c;
    EXPECT_EQ(c.Acquire(dir), eng::FolderLock::Result::Locked);
    EXPECT_EQ(c.Acquire(dir), eng::FolderLock::Result::Locked);  // taking it again is a no-op
    EXPECT_EQ(eng::FolderLock().Acquire(dir + "/no/such/folder", &why), eng::FolderLock::Result::Unavailable);
}

TEST(UserFolderRun, AFullDiskIsAnErrorAndLeavesNoHalfFile) {
    // A file size limit makes every write past it fail as a full disk would (the signal it
    // raises is ignored, so the write itself reports the error).
    struct Case {
        const char* run;
        const char* option;
        const char* file;
        int blocks;  // of 512 bytes
    };
    // A sandbox run's summary (about 1 KB) is larger than the limit of 1 block.
    const Case cases[] = {{"--frames 5", "--screenshot", "shot.png", 8}, {"--frames 60 --sandbox 46", "--summary", "summary.json", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string dir = wgtest::TempDir(std::string("full-") + c.file);
        const std::string out = dir + "/" + c.file;
        wgtest::RunResult r = wgtest::RunCommand("trap '' XFSZ; ulimit -f " + std::to_string(c.blocks) + "; " +
                                                 std::string(WG_BINARY_DIR) + "/waveguard --headless " + c.run + " --user-dir " +
                                                 dir + "/user " + c.option + " " + out);
        EXPECT_NE(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(out), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    }
}

TEST(UserFolderRun, TheSummaryCountsFailedSaves) {
    const std::string dir = wgtest::TempDir("summary-saves");
    wgtest::RunResult r = wgtest::RunGame("--headless --frames 30 --user-dir " + dir + "/user --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto s = eng::Json::parse(wgtest::Slurp(dir + "/s.json"));
    ASSERT_TRUE(s.contains("save_failures")) << s.dump();
    EXPECT_EQ(s["save_failures"], 0);
}

} // namespace
