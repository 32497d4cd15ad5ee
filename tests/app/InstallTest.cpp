// The game as a person installs it: `cmake --install` into a fresh prefix lays out the freedesktop
// tree, the desktop entry and metainfo pass their validators, and the installed game, started from
// an unrelated folder, boots on the resources installed with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "TestSupport.h"
#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/serial/Json.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppId = "org.waveguard.Waveguard";

// Installs this build into a new prefix under the test's temporary folder.
std::string InstallInto(const std::string& name) {
    const std::string prefix = wgtest::TempDir(name) + "/prefix";
    const wgtest::RunResult r = wgtest::RunCommand("\"" WG_CMAKE_COMMAND "\" --install \"" WG_BINARY_DIR "\" --prefix \"" +
                                                   prefix + "\"");
    EXPECT_EQ(r.code, 0) << r.output;
    return prefix;
}

// Width and height from a PNG's header chunk; {0, 0} when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& file) {
    const std::string bytes = wgtest::Slurp(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

} // namespace

TEST(Install, FreshPrefixHoldsTheFreedesktopTree) {
    const std::string prefix = InstallInto("tree");
    EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/waveguard"));
    EXPECT_TRUE((fs::status(prefix + "/bin/waveguard").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // The content is the staged resources, compiled tables included.
    for (const char* f : {"Data/Language/en-US.txt", "Data/Language/de-DE.txt", "UI/Prefabs/UIPatchNotes.prefab"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/share/waveguard/" + f)) << f;
    EXPECT_TRUE(fs::is_directory(prefix + "/share/waveguard/Data"));
    EXPECT_FALSE(fs::exists(prefix + "/share/waveguard/Resources")) << "the content sits directly in share/waveguard";
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/applications/" + kAppId + ".desktop"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/metainfo/" + kAppId + ".metainfo.xml"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = prefix + "/share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png";
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
    const std::string svg = wgtest::Slurp(prefix + "/share/icons/hicolor/scalable/apps/" + kAppId + ".svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST(Install, DesktopEntryAndMetainfoPassTheirValidators) {
    const std::string prefix = InstallInto("validate");
    const wgtest::RunResult desktop =
        wgtest::RunCommand("desktop-file-validate \"" + prefix + "/share/applications/" + kAppId + ".desktop\"");
    EXPECT_EQ(desktop.code, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << "no warnings either";
    const wgtest::RunResult metainfo =
        wgtest::RunCommand("appstreamcli validate --no-net \"" + prefix + "/share/metainfo/" + kAppId + ".metainfo.xml\"");
    EXPECT_EQ(metainfo.code, 0) << metainfo.output;
    EXPECT_NE(metainfo.output.find("Validation was successful"), std::string::npos) << metainfo.output;
}

TEST(Install, InstalledGameStartedElsewhereBootsOnItsOwnContent) {
    const std::string prefix = InstallInto("run");
    const std::string elsewhere = wgtest::TempDir("run/elsewhere");
    // Relative output paths: they land in the folder the game was started from.
    const wgtest::RunResult r = wgtest::RunCommand("cd \"" + elsewhere + "\" && \"" + prefix +
                                                   "/bin/waveguard\" --headless --frames 90 --screenshot shot.png "
                                                   "--user-dir user --summary summary.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_GT(fs::file_size(elsewhere + "/shot.png"), 1000u);
    const auto summary = eng::Json::parse(wgtest::Slurp(elsewhere + "/summary.json"));
    EXPECT_EQ(summary["scene"], "Main") << r.output;
    EXPECT_EQ(summary["resources"], fs::path(prefix + "/share/waveguard").lexically_normal().string())
        << "not the build tree's or the source tree's resources";

    const wgtest::RunResult version = wgtest::RunCommand("cd \"" + elsewhere + "\" && \"" + prefix + "/bin/waveguard\" --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output, std::string("waveguard ") + WG_VERSION + "\n");
}

// One version number: the newest patch note (the first the patch notes window shows) and the
// metainfo's newest release are the game's own version.
TEST(Version, NewestPatchNoteAndMetainfoReleaseAreTheGamesVersion) {
    EXPECT_EQ(eng::Application::Version(), WG_VERSION);
    wg::DataManager dm;
    ASSERT_TRUE(dm.LoadPatchNotes());
    ASSERT_FALSE(dm.PatchNotes().empty());
    EXPECT_EQ(dm.PatchNotes().begin()->second.Version, eng::Application::Version());

    const std::string metainfo = wgtest::Slurp(std::string(WG_BINARY_DIR "/desktop/") + kAppId + ".metainfo.xml");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(metainfo, m, std::regex(R"re(<release version="([^"]+)" date="(\d{4}-\d\d-\d\d)")re")))
        << metainfo;
    EXPECT_EQ(m[1], eng::Application::Version());
    EXPECT_EQ(m[2], dm.PatchNotes().begin()->second.DateStamp);
}
