// The save tool on real files: a save written by the game, dumped, written back elsewhere and
// loaded by the game is the same account; bad input is refused without touching anything.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "account/AccountFixtures.h"
#include "account/SaveCodec.h"

namespace {

const std::string kTool = std::string(WG_BINARY_DIR) + "/waveguard-save";

struct ToolResult {
    // Stays -1 when the tool could not be started or was ended by a signal, a value no normal exit
    // gives.
    int exit = -1;
    std::string out;
};

ToolResult Tool(const std::string& args) {
    ToolResult r;
    // The shell splits args at spaces, so paths passed here must not contain any. Error output is
    // discarded, leaving just standard output in out.
    FILE* p = popen((kTool + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose returns a wait status and not the exit code, hence the unpacking on the next line.
    int status = pclose(p);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::uint8_t> Raw(const std::string& path) { return *wg::files::ReadAll(path); }

TEST(SaveTool, GameSaveDumpWriteLoadIsTheSameAccount) {
    wgtest::TestClock clock(1'700'000'000'000LL);
    const std::string from = wgtest::TempDir("tool_from"), to = wgtest::TempDir("tool_to");
    std::unique_ptr<wg::Server::User> original;
    {
        // The inner block ends the game and its folder before the tool runs, so the tool works
        // from the file alone.
        wgtest::UserFolder folder("tool_from");
        wg::Account game;
        game.SaveLoad = std::make_shared<wg::FileSaveLoad>(game);
        game.ReplaceData(wgtest::MakeState(31337));
        ASSERT_TRUE(game.AddGold(5));  // the game saves after the change
        // Cloned because the game's own account is destroyed at the end of this block.
        original = wg::CloneUser(*game.Data);
    }
    ToolResult path = Tool("path --user-dir " + from);
    ASSERT_EQ(path.exit, 0);
    const std::string savePath = path.out.substr(0, path.out.find('\n'));
    EXPECT_EQ(savePath, from + "/" + wg::FileStore::CalculateMD5Hash("vornax/dat") + ".ddd");

    ToolResult dump = Tool("dump --user-dir " + from);
    ASSERT_EQ(dump.exit, 0);
    const std::string json = to + "/account.json";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(json) << dump.out;
    ASSERT_EQ(Tool("write " + json + " --user-dir " + to).exit, 0);

    wgtest::UserFolder folder("tool_to_load");
    // Points the game at the folder that the tool wrote to.
    eng::Application::SetPersistentDataPath(to);
    wg::Account game;
    game.SaveLoad = std::make_shared<wg::FileSaveLoad>(game);
    game.SaveLoad->Load([&] { game.OnLoad(); });
    ASSERT_TRUE(game.Data);
    EXPECT_TRUE(wg::SameUser(*game.Data, *original));
    // Cutting off the length of from leaves "/name.ddd", which is then looked up under to. This
    // works because savePath was checked above to begin with from.
    EXPECT_EQ(Raw(to + savePath.substr(from.size())), Raw(savePath));  // byte for byte

    // Writing again keeps the previous save as the backup.
    ASSERT_EQ(Tool("write " + json + " --user-dir " + to).exit, 0);
    EXPECT_TRUE(wg::files::Exists(to + savePath.substr(from.size()) + ".bak"));
}

TEST(SaveTool, BadInputIsRefusedAndWritesNothing) {
    const std::string dir = wgtest::TempDir("tool_bad");
    auto file = [&](const char* name, const std::string& text) {
        std::string p = dir + "/" + name;
        std::ofstream(p) << text;
        return p;
    };
    const std::string notJson = file("a.json", "{ nope");
    const std::string wrongName = file("b.json", R"({"dataName": "other", "data": null})");
    // The game would load this with a default level and a report, but the tool must refuse it.
    const std::string badValue = file("c.json", R"({"dataName": "dat", "data": {"level": 1e300}})");
    const std::string notObject = file("d.json", "[1, 2]");
    // In order: no command, an unknown command, no folder, an option without its value, and a
    // write without an input file.
    const char* cases[] = {"",
                           "frobnicate --user-dir " "/tmp",
                           "path",
                           "dump --user-dir",
                           "write --user-dir /tmp"};
    for (const char* args : cases) EXPECT_NE(Tool(args).exit, 0) << args;
    for (const auto& f : {notJson, wrongName, badValue, notObject, dir + "/missing.json"})
        EXPECT_NE(Tool("write " + f + " --user-dir " + dir).exit, 0) << f;
    EXPECT_NE(Tool("dump --user-dir " + dir).exit, 0);  // no save there
    // The JSON inputs lie in the same folder, so the search is for save names only.
    EXPECT_TRUE(wgtest::FilesWith(dir, ".ddd").empty());
}

} // namespace

namespace {

TEST(SaveTool, ASaveWithInvalidUtf8DumpsAsTheGameReadsIt) {
    const std::string dir = wgtest::TempDir("tool_utf8");
    wgtest::UserFolder folder("tool_utf8");
    auto u = wgtest::MakeState(5);
    wg::Server::LinkData link;
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this text cannot go into JSON as it
    // stands.
    link.linkData = std::string("id\xff\xfe", 4);
    u->linkData = std::vector<wg::Server::LinkData>{link};
    auto bytes = wg::EncodeContainer(u.get());
    wg::FileStore::SetFileContents(wg::kSaveName, bytes);
    ToolResult dump = Tool("dump --user-dir " + folder.Dir());
    ASSERT_EQ(dump.exit, 0) << dump.out;
    auto json = eng::Json::parse(dump.out);
    // Each bad byte becomes one U+FFFD, which is three bytes in UTF-8, so the 4 bytes stored come
    // out as 8.
    EXPECT_EQ(json["data"]["linkData"][0]["linkData"], "id\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
