// The cloud save against a real WebDAV server (lighttpd on a loopback port) and a file:// folder:
// two devices sharing one account, the longer played time winning a disagreement, a server that
// goes away in the middle of a commit, a damaged saved game, saves coalesced during a slow upload,
// and the picker. Every device is a user folder of its own with its own local save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "account/AccountFixtures.h"
#include "account/GameCloudSave.h"
#include "account/SaveCodec.h"
#include "account/SaveLoad.h"
#include "account/SaveNotice.h"
#include "platform/GamesService.h"
#include "platform/WebDavServer.h"

namespace {

using wg::GameCloudSave;
using wg::SaveNotice;
using wg::platform::SavedGameInfo;
using wg::platform::SavedGameRead;
using wg::platform::SignInStatus;
using wg::platform::WebDavGamesService;
using wgtest::WebDavServer;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real service, with every committed payload recorded on the way through.
class Recording final : public wg::platform::IGamesService {
public:
    explicit Recording(std::shared_ptr<wg::platform::IGamesService> inner) : inner_(std::move(inner)) {}
    SignInStatus SignIn(std::string* e) override { return inner_->SignIn(e); }
    void SignOut() override { inner_->SignOut(); }
    bool IsSignedIn() const override { return inner_->IsSignedIn(); }
    std::string PlayerName() const override { return inner_->PlayerName(); }
    bool ListSavedGames(std::vector<SavedGameInfo>& out, std::string* e) override { return inner_->ListSavedGames(out, e); }
    SavedGameRead ReadSavedGame(const std::string& n) override { return inner_->ReadSavedGame(n); }
    bool CommitSavedGame(const std::string& n, std::span<const std::uint8_t> b, const SavedGameInfo& m, std::string* e) override {
        {
            std::lock_guard lock(mutex_);
            commits_.emplace_back(b.begin(), b.end());
            names_.push_back(n);
        }
        return inner_->CommitSavedGame(n, b, m, e);
    }
    std::string KeepAside(const std::string& n, const std::string& l, std::string* e) override { return inner_->KeepAside(n, l, e); }
    std::vector<std::vector<std::uint8_t>> Commits() {
        std::lock_guard lock(mutex_);
        return commits_;
    }
    std::vector<std::string> Names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::shared_ptr<wg::platform::IGamesService> inner_;
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> commits_;
    std::vector<std::string> names_;
};

// One device: a user folder, an account and its cloud save. Only one device is in use at a time
// (the user folder is the process's).
struct Device {
    wgtest::UserFolder folder;
    wg::Account acc;
    std::shared_ptr<WebDavGamesService> web;
    std::shared_ptr<Recording> service;
    std::shared_ptr<GameCloudSave> cloud;
    double played = 0;  // seconds of this run
    int loads = 0;

    Device(const std::string& name, const std::string& url) : folder(name) {
        web = std::make_shared<WebDavGamesService>(url);
        service = std::make_shared<Recording>(web);
        cloud = std::make_shared<GameCloudSave>(acc, service);
        cloud->sessionClock = [this] { return played; };
        acc.SaveLoad = cloud;
    }
    // The start of the game: the account's first load through the cloud.
    void Start() {
        cloud->Load([this] {
            ++loads;
            acc.OnLoad();
        });
        ASSERT_TRUE(cloud->WaitIdle(15));
        ASSERT_EQ(loads, 1);
        ASSERT_TRUE(acc.Data);
    }
    bool Idle() { return cloud->WaitIdle(15); }
    // The local save file as an account.
    std::unique_ptr<wg::Server::User> LocalSave() const { return wg::FileSaveLoad::Read(wg::kSaveName, false).user; }
};

class CloudSave : public ::testing::Test {
protected:
    void SetUp() override {
        wg::SaveNotices::show = [this](const SaveNotice& n) { notices.push_back(n); };
    }
    void TearDown() override { wg::SaveNotices::show = nullptr; }
    bool Told(SaveNotice::Kind k) const {
        return std::any_of(notices.begin(), notices.end(), [k](const SaveNotice& n) { return n.kind == k; });
    }
    const SaveNotice* Find(SaveNotice::Kind k) const {
        for (const auto& n : notices)
            if (n.kind == k) return &n;
        return nullptr;
    }
    std::vector<SaveNotice> notices;
};

class CloudServer : public CloudSave {
protected:
    void SetUp() override {
        if (WebDavServer::Program().empty())
            GTEST_SKIP() << "lighttpd with its WebDAV module is not installed (scripts/setup installs lighttpd and lighttpd-mod-webdav)";
        CloudSave::SetUp();
        server = std::make_unique<WebDavServer>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        server.reset();
        CloudSave::TearDown();
    }
    std::unique_ptr<WebDavServer> server;
};

TEST(CloudService, UrlsWithCredentialsOrOtherSchemesAreRefused) {
    struct Case {
        const char* url;
        bool ok;
    };
    for (const Case c : {Case{"http://127.0.0.1:8080/games/", true}, Case{"https://cloud.example/dav/files/ann/waveguard", true},
                         Case{"file:///home/ann/Sync/waveguard", true}, Case{"http://ann:secret@127.0.0.1/games/", false},
                         Case{"https://ann@cloud.example/dav", false}, Case{"ftp://127.0.0.1/games", false},
                         Case{"/home/ann/games", false}, Case{"file://", false}}) {
        const std::string why = WebDavGamesService::ValidUrl(c.url);
        EXPECT_EQ(why.empty(), c.ok) << c.url << ": " << why;
        if (std::string(c.url).find("secret") != std::string::npos) {
            EXPECT_EQ(why.find("secret"), std::string::npos);
        }
    }
}

TEST(CloudService, ThePlayersNameIsTheNetrcLoginOfTheServer) {
    const std::string netrc =
        "machine other.example login bob password x\n"
        "macdef init\nlogin mallory\n\n"
        "machine 127.0.0.1\n  login ann\n  password \"secret\"\n"
        "default login guest password y\n";
    EXPECT_EQ(WebDavGamesService::NetrcLogin(netrc, "127.0.0.1"), "ann");
    EXPECT_EQ(WebDavGamesService::NetrcLogin(netrc, "other.example"), "bob");
    EXPECT_EQ(WebDavGamesService::NetrcLogin(netrc, "nowhere.example"), "guest");
    EXPECT_EQ(WebDavGamesService::NetrcLogin("machine a login x password y", "b"), "");
}

TEST(CloudService, AFolderListingFromAnyServerGivesItsFileNames) {
    // Prefixes differ between servers; folders are left out; names are percent-decoded.
    const std::string xml =
        "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
        "<D:response><D:href>/games/</D:href></D:response>"
        "<D:response><D:href>/games/dat</D:href></D:response>"
        "<d:response><d:href>\n  /remote.php/dav/files/ann/waveguard/slot%202\n</d:href></d:response>"
        "<response><href xmlns=\"DAV:\">http://127.0.0.1/games/dat.json</href></response>"
        "<D:response><D:href>/games/sub/</D:href></D:response>"
        "<D:response><D:href>/games/broken";
    EXPECT_EQ(WebDavGamesService::ListingNames(xml), (std::vector<std::string>{"dat", "slot 2", "dat.json"}));
    SavedGameInfo info;
    const std::string meta = R"({"playedSeconds": -5, "description": 7, "savedAt": 1700000000})";
    WebDavGamesService::ParseMetadata(std::span(reinterpret_cast<const std::uint8_t*>(meta.data()), meta.size()), info);
    EXPECT_EQ(info.playedSeconds, 0);
    EXPECT_EQ(info.description, "");
    EXPECT_EQ(info.savedAt, 1700000000);
}

TEST_F(CloudServer, SignInChecksTheLoginAndThatTheFolderTakesAWrite) {
    WebDavGamesService good(server->Url());
    std::string why;
    EXPECT_EQ(good.SignIn(&why), SignInStatus::Success) << why;
    EXPECT_EQ(good.PlayerName(), WebDavServer::kLogin);
    EXPECT_TRUE(good.IsSignedIn());
    // The write probe leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(server->Folder()));

    WebDavServer wrong("wrong_password", {.readOnly = false, .password = "not-it"});
    ASSERT_TRUE(wrong.Start());
    WebDavGamesService refused(wrong.Url());
    EXPECT_EQ(refused.SignIn(&why), SignInStatus::InternalError);
    EXPECT_NE(why.find("401"), std::string::npos) << why;
    EXPECT_EQ(why.find("not-it"), std::string::npos) << "the password must never reach a message";
    EXPECT_FALSE(refused.IsSignedIn());

    WebDavServer readOnly("read_only", {.readOnly = true});
    ASSERT_TRUE(readOnly.Start());
    WebDavGamesService cannotWrite(readOnly.Url());
    EXPECT_EQ(cannotWrite.SignIn(&why), SignInStatus::InternalError);
    EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;

    readOnly.Stop();
    EXPECT_EQ(WebDavGamesService(readOnly.Url()).SignIn(&why), SignInStatus::InternalError);
}

TEST_F(CloudServer, DeviceBContinuesTheAccountDeviceAPlayed) {
    std::unique_ptr<wg::Server::User> played;
    {
        Device a("device_a", server->Url());
        a.Start();
        EXPECT_EQ(a.acc.Data->level, 115);  // nothing anywhere yet: a new account
        a.played = 125.6;
        ASSERT_TRUE(a.acc.AddGold(500));
        ASSERT_TRUE(a.acc.AddGem(7));
        ASSERT_TRUE(a.Idle());
        EXPECT_EQ(a.cloud->FailedCommits(), 0);
        played = wg::CloneUser(*a.acc.Data);
        // The saved game is exactly the plain container, not scrambled; its played time beside it.
        EXPECT_EQ(FileBytes(server->File("dat")), wg::EncodeContainer(played.get()));
        SavedGameRead r = a.web->ReadSavedGame("dat");
        EXPECT_EQ(r.info.playedSeconds, 125);
        EXPECT_EQ(r.info.description.rfind("Saved game at ", 0), 0u) << r.info.description;
        // The local file is written as always.
        auto local = a.LocalSave();
        ASSERT_TRUE(local);
        EXPECT_TRUE(wg::SameUser(*local, *played));
        for (const auto& e : std::filesystem::directory_iterator(server->Folder()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
    Device b("device_b", server->Url());
    b.Start();
    EXPECT_TRUE(wg::SameUser(*b.acc.Data, *played));
    EXPECT_EQ(b.acc.Data->money, 500);
    EXPECT_EQ(b.cloud->PlayedSeconds(), 125);
    EXPECT_TRUE(notices.empty()) << "nothing to tell when B simply continues";
    // B's own local save now holds the account too, and B plays on from A's played time.
    auto local = b.LocalSave();
    ASSERT_TRUE(local);
    EXPECT_TRUE(wg::SameUser(*local, *played));
    b.played = 30;
    ASSERT_TRUE(b.acc.AddRune(3));
    ASSERT_TRUE(b.Idle());
    EXPECT_EQ(b.web->ReadSavedGame("dat").info.playedSeconds, 155);
}

TEST_F(CloudServer, TheLongerPlayedTimeWinsAndTheOtherIsKeptAside) {
    struct Case {
        const char* name;
        double cloudPlayed;       // what device A played into the cloud
        std::int64_t localPlayed; // what device B's own save was played
        bool cloudWins;
    };
    for (const Case c : {Case{"b_played_longer", 100, 400, false}, Case{"a_played_longer", 900, 400, true},
                         Case{"equal_time_keeps_the_cloud", 400, 400, true}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        std::filesystem::remove_all(server->Folder());
        std::filesystem::create_directories(server->Folder());
        std::vector<std::uint8_t> aBytes;
        {
            Device a(std::string(c.name) + "_a", server->Url());
            a.Start();
            a.played = c.cloudPlayed;
            ASSERT_TRUE(a.acc.AddGold(111));
            ASSERT_TRUE(a.Idle());
            aBytes = FileBytes(server->File("dat"));
        }
        Device b(std::string(c.name) + "_b", server->Url());
        // B has played an account of its own on this device.
        auto own = wgtest::MakeState(42);
        wg::FileSaveLoad::WriteContainer(wg::kSaveName, wg::EncodeContainer(own.get()));
        GameCloudSave::StoreLocalPlayedSeconds(c.localPlayed);
        const auto ownFile = FileBytes(b.folder.SavePath());
        b.Start();
        if (c.cloudWins) {
            EXPECT_EQ(b.acc.Data->money, 111);
            const SaveNotice* n = Find(SaveNotice::Kind::CloudConflictCloudWon);
            ASSERT_NE(n, nullptr);
            // B's own save is kept aside, byte for byte, and the local file now holds A's account.
            EXPECT_EQ(FileBytes(n->path), ownFile);
            EXPECT_NE(n->path.find(".local-"), std::string::npos);
            EXPECT_EQ(b.LocalSave()->money, 111);
            EXPECT_EQ(FileBytes(server->File("dat")), aBytes);
            EXPECT_EQ(b.cloud->PlayedSeconds(), static_cast<std::int64_t>(c.cloudPlayed));
        } else {
            EXPECT_TRUE(wg::SameUser(*b.acc.Data, *own));
            const SaveNotice* n = Find(SaveNotice::Kind::CloudConflictLocalWon);
            ASSERT_NE(n, nullptr);
            // A's saved game is kept aside on the server, and B's account is committed over "dat".
            EXPECT_EQ(FileBytes(server->File(n->path)), aBytes);
            EXPECT_EQ(FileBytes(server->File("dat")), wg::EncodeContainer(own.get()));
            EXPECT_EQ(b.web->ReadSavedGame("dat").info.playedSeconds, c.localPlayed);
        }
        EXPECT_EQ(b.loads, 1);
    }
}

TEST_F(CloudServer, AServerGoneInTheMiddleOfACommitCostsNothingAndTheNextSaveTriesAgain) {
    Device a("stopped_mid_save", server->Url());
    a.Start();
    a.acc.ReplaceData(wgtest::MakeState(5));  // a few kilobytes: seconds on the slow line below
    const std::int64_t base = a.acc.Data->money;
    ASSERT_TRUE(a.acc.AddGold(10));
    ASSERT_TRUE(a.Idle());
    const auto good = FileBytes(server->File("dat"));
    ASSERT_FALSE(good.empty());

    // A slow line: the upload takes seconds, and the server goes away during it.
    a.web->SetMaxSendSpeed(512);
    ASSERT_TRUE(a.acc.AddGold(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    server->Stop();
    ASSERT_TRUE(a.Idle());
    EXPECT_EQ(a.cloud->FailedCommits(), 1);
    EXPECT_FALSE(a.cloud->IsSaving);
    ASSERT_TRUE(Told(SaveNotice::Kind::CloudWriteFailed));
    EXPECT_FALSE(Told(SaveNotice::Kind::WriteFailed)) << "the local save did not fail";
    // The saved game on the server is the last good one, whole; the local save has the new gold.
    EXPECT_EQ(FileBytes(server->File("dat")), good);
    EXPECT_EQ(a.LocalSave()->money, base + 30);

    // Back up: the next save goes through with the account as it is then.
    ASSERT_TRUE(server->Start());
    a.web->SetMaxSendSpeed(0);
    ASSERT_TRUE(a.acc.AddGold(5));
    ASSERT_TRUE(a.Idle());
    EXPECT_EQ(a.cloud->FailedCommits(), 1);
    EXPECT_EQ(FileBytes(server->File("dat")), wg::EncodeContainer(a.acc.Data.get()));
    EXPECT_TRUE(Told(SaveNotice::Kind::WriteRecovered));
}

TEST_F(CloudServer, ASaveNeverWritesOverASavedGamePlayedLongerElsewhereMeanwhile) {
    Device a("played_elsewhere", server->Url());
    a.Start();
    a.played = 40;
    ASSERT_TRUE(a.acc.AddGold(5));
    ASSERT_TRUE(a.Idle());
    // Meanwhile another device went on with the saved game and played it longer.
    auto theirs = wgtest::MakeState(11);
    SavedGameInfo meta;
    meta.playedSeconds = 900;
    std::string why;
    ASSERT_TRUE(WebDavGamesService(server->Url()).CommitSavedGame("dat", wg::EncodeContainer(theirs.get()), meta, &why)) << why;
    const auto theirBytes = FileBytes(server->File("dat"));

    a.played = 100;
    ASSERT_TRUE(a.acc.AddGold(5));
    ASSERT_TRUE(a.Idle());
    EXPECT_EQ(FileBytes(server->File("dat")), theirBytes) << "the longer played saved game stays";
    const SaveNotice* n = Find(SaveNotice::Kind::CloudPlayedElsewhere);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(FileBytes(server->File(n->path)), wg::EncodeContainer(a.acc.Data.get())) << "this device's progress is kept aside";
    EXPECT_TRUE(a.cloud->HeldBack());
    EXPECT_EQ(a.LocalSave()->money, a.acc.Data->money);
    // Further saves stay on the device until the player chooses; loading takes the longer one.
    ASSERT_TRUE(a.acc.AddGold(5));
    ASSERT_TRUE(a.Idle());
    EXPECT_EQ(FileBytes(server->File("dat")), theirBytes);
    a.cloud->Load(nullptr);
    ASSERT_TRUE(a.Idle());
    EXPECT_TRUE(wg::SameUser(*a.acc.Data, *theirs));
    EXPECT_EQ(a.cloud->PlayedSeconds(), 900);
    EXPECT_FALSE(a.cloud->HeldBack());
}

TEST_F(CloudServer, ThreeSavesDuringOneSlowWriteGiveExactlyOneMoreWrite) {
    Device a("coalesced", server->Url());
    a.Start();
    a.acc.ReplaceData(wgtest::MakeState(9));
    const std::int64_t base = a.acc.Data->money;
    a.web->SetMaxSendSpeed(2048);
    ASSERT_TRUE(a.acc.AddGold(1));  // the slow write starts with 1 gold
    EXPECT_TRUE(a.cloud->IsSaving);
    ASSERT_TRUE(a.acc.AddGold(1));
    ASSERT_TRUE(a.acc.AddGold(1));
    ASSERT_TRUE(a.acc.AddGold(1));
    EXPECT_TRUE(a.cloud->Resave);
    // The account changes again before the slow write ends: the next write carries this moment.
    ASSERT_TRUE(a.acc.AddGem(9));
    ASSERT_TRUE(a.Idle());
    const auto commits = a.service->Commits();
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(wg::DecodeSave(commits[0]).data->money, base + 1);
    auto second = wg::DecodeSave(commits[1]).data;
    EXPECT_EQ(second->money, base + 4);
    EXPECT_EQ(second->gem, a.acc.Data->gem);
    EXPECT_EQ(FileBytes(server->File("dat")), commits[1]);
    EXPECT_FALSE(a.cloud->IsSaving);
    EXPECT_FALSE(a.cloud->Resave);
}

TEST_F(CloudServer, AnUnusableCloudAtStartPlaysTheLocalSaveAndWritesNothingOverTheCloudCopy) {
    struct Case {
        const char* name;
        bool truncate;   // else the server is down at start
        bool hasLocal;   // B has a save of its own (else a new account is made)
        SaveNotice::Kind told;
    };
    for (const Case c : {Case{"truncated_with_local", true, true, SaveNotice::Kind::CloudUnreadable},
                         Case{"truncated_new_account", true, false, SaveNotice::Kind::CloudUnreadable},
                         Case{"unreachable_with_local", false, true, SaveNotice::Kind::CloudUnavailable}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        ASSERT_TRUE(server->Start());
        {
            Device a(std::string(c.name) + "_a", server->Url());
            a.Start();
            a.played = 50;
            ASSERT_TRUE(a.acc.AddGold(777));
            ASSERT_TRUE(a.Idle());
        }
        std::vector<std::uint8_t> onServer = FileBytes(server->File("dat"));
        if (c.truncate) {
            onServer.resize(onServer.size() / 2);
            std::ofstream(server->File("dat"), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(onServer.data()), static_cast<std::streamsize>(onServer.size()));
        } else {
            server->Stop();
        }
        Device b(std::string(c.name) + "_b", server->Url());
        auto own = wgtest::MakeState(7);
        if (c.hasLocal) wg::FileSaveLoad::WriteContainer(wg::kSaveName, wg::EncodeContainer(own.get()));
        b.Start();
        EXPECT_TRUE(Told(c.told));
        EXPECT_TRUE(b.cloud->HeldBack());
        if (c.hasLocal) {
            EXPECT_TRUE(wg::SameUser(*b.acc.Data, *own));
        } else {
            EXPECT_EQ(b.acc.Data->level, 115);  // a new account, which must not reach the cloud
        }
        // Saves go to the device only; the cloud copy stays as it was.
        ASSERT_TRUE(b.acc.AddGold(1));
        ASSERT_TRUE(b.Idle());
        EXPECT_TRUE(b.service->Commits().empty());
        EXPECT_EQ(b.LocalSave()->money, b.acc.Data->money);
        if (!c.truncate) {
            ASSERT_TRUE(server->Start());
        }
        EXPECT_EQ(FileBytes(server->File("dat")), onServer);
        // The player chooses to save to the cloud: the copy that could not be used is kept aside first.
        b.cloud->SaveByChoice();
        ASSERT_TRUE(b.Idle());
        EXPECT_FALSE(b.cloud->HeldBack());
        EXPECT_EQ(FileBytes(server->File("dat")), wg::EncodeContainer(b.acc.Data.get()));
        std::vector<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator(server->Folder()))
            if (e.path().filename().string().rfind("dat.kept-", 0) == 0 && e.path().extension() != ".json") kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(FileBytes(kept[0]), onServer);
        std::filesystem::remove_all(server->Folder());
        std::filesystem::create_directories(server->Folder());
    }
}

TEST_F(CloudServer, LoadFromTheOptionsTakesTheSavedGameAndKeepsTheDevicesAside) {
    std::vector<std::uint8_t> aBytes;
    {
        Device a("load_a", server->Url());
        a.Start();
        ASSERT_TRUE(a.acc.AddGold(300));
        ASSERT_TRUE(a.Idle());
        aBytes = FileBytes(server->File("dat"));
    }
    Device b("load_b", server->Url());
    b.Start();
    // B plays on; meanwhile A's saved game is put back on the server by hand.
    ASSERT_TRUE(b.acc.AddGold(50));
    ASSERT_TRUE(b.Idle());
    const auto bLocal = FileBytes(b.folder.SavePath());
    std::ofstream(server->File("dat"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
    int coins = -1;
    auto sub = b.acc.onCoinChanged.Subscribe([&](std::int32_t v) { coins = v; });
    b.cloud->Load(nullptr);
    ASSERT_TRUE(b.Idle());
    EXPECT_EQ(b.acc.Data->money, 300);
    EXPECT_EQ(coins, 300);
    const auto aside = wgtest::FilesWith(b.folder.Dir(), ".replaced-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(FileBytes(aside[0]), bLocal);
}

TEST_F(CloudSave, AFileFolderServesTheSameWayAndThePickerListsItsGames) {
    const std::string dir = wgtest::TempDir("file_cloud") + "/Sync/waveguard";
    const std::string url = "file://" + dir;
    std::unique_ptr<wg::Server::User> played;
    {
        Device a("file_a", url);
        a.Start();
        EXPECT_EQ(a.web->PlayerName(), std::getenv("USER") ? std::getenv("USER") : "");
        a.played = 61;
        ASSERT_TRUE(a.acc.AddGold(42));
        ASSERT_TRUE(a.Idle());
        played = wg::CloneUser(*a.acc.Data);
        EXPECT_EQ(FileBytes(dir + "/dat"), wg::EncodeContainer(played.get()));
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
    Device b("file_b", url);
    b.Start();
    EXPECT_TRUE(wg::SameUser(*b.acc.Data, *played));

    // A second saved game in the folder; the picker lists both, and a pick only redirects saves.
    auto other = wgtest::MakeState(3);
    SavedGameInfo meta;
    meta.playedSeconds = 5;
    meta.savedAt = 1;
    std::string why;
    ASSERT_TRUE(b.web->CommitSavedGame("slot2", wg::EncodeContainer(other.get()), meta, &why)) << why;
    std::vector<std::string> listed;
    std::function<void(const std::string&)> pick;
    GameCloudSave::picker = [&](const std::string& title, const std::vector<SavedGameInfo>& games,
                                std::function<void(const std::string&)> onPick) {
        EXPECT_EQ(title, "Select saved game");
        for (const auto& g : games) listed.push_back(g.name);
        pick = std::move(onPick);
    };
    b.cloud->ShowSelectUI();
    ASSERT_TRUE(b.Idle());
    GameCloudSave::picker = nullptr;
    EXPECT_EQ(listed, (std::vector<std::string>{"dat", "slot2"}));
    ASSERT_TRUE(pick);
    pick("slot2");
    ASSERT_TRUE(b.Idle());
    ASSERT_TRUE(b.cloud->SavedGame);
    EXPECT_EQ(b.cloud->SavedGame->name, "slot2");
    EXPECT_TRUE(wg::SameUser(*b.acc.Data, *played)) << "picking opens, it does not load";
    ASSERT_TRUE(b.acc.AddGold(1));
    ASSERT_TRUE(b.Idle());
    EXPECT_EQ(b.service->Names().back(), "slot2");
    EXPECT_EQ(FileBytes(dir + "/slot2"), wg::EncodeContainer(b.acc.Data.get()));
    EXPECT_EQ(FileBytes(dir + "/dat"), wg::EncodeContainer(played.get()));
}

} // namespace
