// The game itself on two devices sharing one cloud folder (lighttpd's WebDAV on a loopback port,
// the login in a netrc file): device A plays a battle, device B starts from nothing and continues
// the same account; a later start of A signs in by itself from the stored folder; a URL carrying a
// password is refused before anything starts.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/serial/Json.h"
#include "platform/WebDavServer.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

eng::Json Dump(const std::string& user) {
    wgtest::RunResult r = wgtest::RunCommand(std::string(WG_BINARY_DIR) + "/waveguard-save dump --user-dir " + user);
    EXPECT_EQ(r.code, 0) << r.output;
    return r.code == 0 ? eng::Json::parse(r.output) : eng::Json();
}

TEST(CloudRoundTrip, DeviceBContinuesWhatDeviceAPlayedAndLaterStartsSignInByThemselves) {
    if (wgtest::WebDavServer::Program().empty())
        GTEST_SKIP() << "lighttpd with its WebDAV module is not installed (scripts/setup installs lighttpd and lighttpd-mod-webdav)";
    wgtest::WebDavServer server("round_trip");
    ASSERT_TRUE(server.Start());
    const std::string dir = wgtest::TempDir("round_trip_devices");

    wgtest::RunResult a = RunGame("--headless --no-draw --autoplay --battles 1 --seed 5 --frames 30000 --user-dir " + dir +
                                  "/a --cloud " + server.Url() + " --summary " + dir + "/a.json");
    ASSERT_EQ(a.code, 0) << a.output;
    const eng::Json sa = eng::Json::parse(Slurp(dir + "/a.json"));
    ASSERT_TRUE(sa.contains("cloud")) << sa.dump(1);
    EXPECT_EQ(sa["cloud"]["signed_in"], true);
    EXPECT_EQ(sa["cloud"]["player"], wgtest::WebDavServer::kLogin);
    EXPECT_GT(sa["cloud"]["commits"].get<int>(), 0);
    EXPECT_EQ(sa["cloud"]["failed_commits"], 0);
    EXPECT_GE(sa["account"]["progress"]["normal"].get<int>(), 1) << "the battle was won and reached the account";

    wgtest::RunResult b = RunGame("--headless --no-draw --frames 120 --user-dir " + dir + "/b --cloud " + server.Url() +
                                  " --summary " + dir + "/b.json");
    ASSERT_EQ(b.code, 0) << b.output;
    const eng::Json sb = eng::Json::parse(Slurp(dir + "/b.json"));
    EXPECT_EQ(sb["account"], sa["account"]);
    // B plays on from the played time A last saved.
    const eng::Json meta = eng::Json::parse(Slurp(server.File("dat.json")));
    EXPECT_GE(sb["cloud"]["played_seconds"].get<int>(), meta["playedSeconds"].get<int>());
    EXPECT_GT(meta["playedSeconds"].get<int>(), 100) << "a battle was played into the cloud";
    // B's own save file holds A's account. The bread's time stamp is the one field that may
    // differ: a save never stamps a time ahead of the wall clock, and B saved a little later.
    eng::Json inB = Dump(dir + "/b")["data"], inA = Dump(dir + "/a")["data"];
    const std::int64_t stampA = inA["vitality"]["lastChange"].get<std::int64_t>();
    const std::int64_t stampB = inB["vitality"]["lastChange"].get<std::int64_t>();
    EXPECT_GE(stampB, stampA);
    EXPECT_LT(stampB - stampA, 120000) << "B's stamp is A's, moved at most by the time between the runs";
    inA["vitality"].erase("lastChange");
    inB["vitality"].erase("lastChange");
    EXPECT_EQ(inB, inA);

    // A again, without --cloud: the stored folder, signed in at start.
    wgtest::RunResult again = RunGame("--headless --no-draw --frames 200 --user-dir " + dir + "/a --summary " + dir + "/a2.json");
    ASSERT_EQ(again.code, 0) << again.output;
    const eng::Json s2 = eng::Json::parse(Slurp(dir + "/a2.json"));
    EXPECT_EQ(s2["cloud"]["signed_in"], true);
    EXPECT_EQ(s2["cloud"]["held_back"], false);
    // Nothing of the login reaches the preferences.
    const std::string prefs = Slurp(dir + "/a/prefs.json");
    EXPECT_NE(prefs.find(server.Url()), std::string::npos);
    EXPECT_EQ(prefs.find("secret"), std::string::npos);

    wgtest::RunResult refused = RunGame("--headless --frames 1 --user-dir " + dir + "/c --cloud http://ann:hunter2@127.0.0.1:1/games/");
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.output.find("netrc"), std::string::npos) << refused.output;
}

} // namespace
