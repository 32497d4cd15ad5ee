// A save is trusted only when it reads cleanly: a damaged one (a flipped bit anywhere, keys
// included) is set aside and never becomes the backup; one that exists but cannot be read is kept
// and never written over; the player is told of both, and of saves that fail and work again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "account/AccountFixtures.h"
#include "account/SaveCodec.h"
#include "account/SaveNotice.h"
#include "engine/serial/Bson.h"
#include "engine/serial/Errors.h"

namespace {

using wg::Account;
using wg::SaveNotice;

constexpr std::int64_t kNow = 1'700'000'000'000LL;

// Gives the bytes as they lie on disk, still scrambled. The file must exist and be readable,
// because the result is dereferenced unchecked.
std::vector<std::uint8_t> Raw(const std::string& path) { return *wg::files::ReadAll(path); }

// Writes through the file store with no account involved. A test can build the same state again
// with MakeState(k) and compare it to what was loaded.
void SaveState(std::int64_t k) {
    auto u = wgtest::MakeState(k);
    auto bytes = wg::EncodeContainer(u.get());
    wg::FileStore::SetFileContents(wg::kSaveName, bytes);
}

// The account lives on the heap, so its address, which the store is built with, stays the same
// when a Started is returned or moved.
struct Started {
    std::unique_ptr<Account> acc = std::make_unique<Account>();
    std::shared_ptr<wg::FileSaveLoad> store;
};
Started StartAccount() {
    Started s;
    s.store = std::make_shared<wg::FileSaveLoad>(*s.acc);
    s.acc->SaveLoad = s.store;
    // The callback holds s by reference and the tests use the data right after the return, so they
    // count on Load calling back before it returns.
    s.store->Load([&s] { s.acc->OnLoad(); });
    return s;
}

// Collects the notices raised while it lives.
struct Notices {
    std::vector<SaveNotice> seen;
    Notices() {
        // The hook is global and keeps a pointer to this object, so use one collector at a time
        // and do not copy or move it. Create it before the step whose notices matter.
        wg::SaveNotices::show = [this](const SaveNotice& n) { seen.push_back(n); };
    }
    // Without the reset, the next notice would call into a destroyed collector.
    ~Notices() { wg::SaveNotices::show = nullptr; }
    int Count(SaveNotice::Kind k) const {
        return static_cast<int>(std::count_if(seen.begin(), seen.end(), [k](const SaveNotice& n) { return n.kind == k; }));
    }
};

class SaveTrust : public ::testing::Test {
protected:
    // Afterwards the save holds state 2 and the backup state 1, so the state an account ends up
    // with shows which of the two files it came from.
    void SetUp() override {
        SaveState(1);  // becomes the backup
        SaveState(2);
        good = Raw(folder.SavePath());
        backup = Raw(folder.SavePath() + ".bak");
    }
    // The save's bytes with `edit` applied to their unscrambled form.
    std::vector<std::uint8_t> Edited(const std::function<void(std::vector<std::uint8_t>&)>& edit) const {
        // Scrambling twice gives the first bytes back, so the same call opens the copy and closes
        // it again after the edit. The bytes in good stay as they were.
        std::vector<std::uint8_t> plain = good;
        wg::FileStore::Scramble(plain);
        edit(plain);
        wg::FileStore::Scramble(plain);
        return plain;
    }
    // Finds the first occurrence in the unscrambled bytes. The offset fits the buffer that Edited
    // hands to its callback, as both are made from good in the same way.
    std::size_t OffsetOf(std::string_view text) const {
        std::vector<std::uint8_t> plain = good;
        wg::FileStore::Scramble(plain);
        auto it = std::search(plain.begin(), plain.end(), text.begin(), text.end());
        EXPECT_NE(it, plain.end()) << text;
        return static_cast<std::size_t>(it - plain.begin());
    }
    wgtest::UserFolder folder{"trust"};
    wgtest::TestClock clock{kNow};
    std::vector<std::uint8_t> good, backup;
};


TEST_F(SaveTrust, ADamagedKeyIsDamageAndTheBackupIsUsed) {
    // One flipped bit in the key of a whole part of the account.
    for (std::string_view key : {"heroes", "userStage", "vitality", "money"}) {
        SCOPED_TRACE(key);
        for (auto& f : wgtest::FilesWith(folder.Dir(), ".corrupt-")) std::filesystem::remove(f);
        const std::size_t at = OffsetOf(key);
        // Only the first letter changes: 'h' (0x68) becomes 'i' (0x69), so "heroes" turns into
        // "ieroes". The document keeps its shape, and a reader that merely skipped unknown keys
        // would load an account without its heroes.
        wg::files::WritePlain(folder.SavePath(), Edited([at](auto& b) { b[at] ^= 0x01; }));
        // Written anew for each key, so every round starts from the state 1 backup whatever the
        // round before left behind.
        wg::files::WritePlain(folder.SavePath() + ".bak", backup);
        Notices notices;
        Started s = StartAccount();
        EXPECT_EQ(s.store->LastRead().from, wg::SaveReadResult::From::Backup);
        ASSERT_EQ(s.store->LastRead().setAside.size(), 1u);
        EXPECT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(1)));
        EXPECT_EQ(notices.Count(SaveNotice::Kind::DamagedSetAside), 1);
    }
}

TEST_F(SaveTrust, EverySingleByteChangeIsRefused) {
    std::vector<std::uint8_t> plain = good;
    wg::FileStore::Scramble(plain);
    int refused = 0;
    for (std::size_t at = 0; at < plain.size(); ++at) {
        // Each value flips one bit: the lowest, the one that switches the case of an ASCII letter,
        // and the highest. An 'h' becomes 'i', 'H' or the byte 0xE8.
        for (std::uint8_t flip : {0x01, 0x20, 0x80}) {
            std::vector<std::uint8_t> damaged = plain;
            damaged[at] ^= flip;
            try {
                // Only a DecodeError counts as a refusal. An exception of another type would leave
                // both loops and fail the test.
                wg::SaveData save = wg::DecodeSave(damaged);
                ADD_FAILURE() << "byte " << at << " ^ " << int(flip) << " was taken for a good save";
            } catch (const eng::serial::DecodeError&) {
                ++refused;
            }
        }
    }
    EXPECT_EQ(refused, static_cast<int>(3 * plain.size()));
}

TEST_F(SaveTrust, ADamagedSaveNeverBecomesTheBackup) {
    const std::size_t at = OffsetOf("heroes");
    const auto damaged = Edited([at](auto& b) { b[at] ^= 0x01; });
    wg::files::WritePlain(folder.SavePath(), damaged);
    // A store that has not read the file (or could not move it aside) saves over it: the good
    // backup must stay.
    Account acc;
    acc.Data = wgtest::MakeState(3);
    acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
    ASSERT_TRUE(acc.Save());
    EXPECT_EQ(Raw(folder.SavePath() + ".bak"), backup);
    EXPECT_TRUE(wg::FileSaveLoad::ReadsCleanly(folder.SavePath()));
    // A clean save does become the backup at the next write.
    ASSERT_TRUE(acc.Save());
    EXPECT_TRUE(wg::FileSaveLoad::ReadsCleanly(folder.SavePath() + ".bak"));
    // The old backup reads cleanly too, so only this comparison shows that it was replaced.
    EXPECT_NE(Raw(folder.SavePath() + ".bak"), backup);
}

TEST_F(SaveTrust, ASaveWrittenBeforeTheCheckStillLoads) {
    // The same container without its check element, as saves were written before.
    std::vector<std::uint8_t> plain = good;
    wg::FileStore::Scramble(plain);
    auto c = eng::serial::BsonCursor::Open(plain);
    // Zero means not found. No element can start there, since a BSON document opens with its
    // four-byte length.
    std::size_t checkAt = 0;
    while (c.Next())
        if (c.Key() == "dataCheck") checkAt = c.Offset();
    ASSERT_GT(checkAt, 0u);
    // Cuts from the start of the check to the end, which also takes the document's closing zero
    // byte, so one is added back.
    plain.resize(checkAt);
    plain.push_back(0);
    const auto size = static_cast<std::uint32_t>(plain.size());
    // BSON stores its total length first, lowest byte first, counting these four bytes and the
    // closing zero. A size of 1000 (0x3E8) is written as E8 03 00 00.
    for (int i = 0; i < 4; ++i) plain[i] = static_cast<std::uint8_t>(size >> (8 * i));
    wg::FileStore::Scramble(plain);
    wg::files::WritePlain(folder.SavePath(), plain);
    Started s = StartAccount();
    EXPECT_EQ(s.store->LastRead().from, wg::SaveReadResult::From::Save);
    EXPECT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(2)));

    // Without the check, an element the container does not have is damage, not skipped.
    std::vector<std::uint8_t> odd = plain;
    // The copy was taken after plain had been scrambled for writing, so it must be opened before
    // the key can be found.
    wg::FileStore::Scramble(odd);
    auto pos = std::search(odd.begin(), odd.end(), std::begin("dataName"), std::end("dataName") - 1);
    ASSERT_NE(pos, odd.end());
    pos[4] ^= 0x01;  // "dataName" -> "dataOame"
    wg::FileStore::Scramble(odd);
    wg::files::WritePlain(folder.SavePath(), odd);
    EXPECT_NE(wg::FileSaveLoad::Read(wg::kSaveName, false).from, wg::SaveReadResult::From::Save);
}

// What can stand at the save's path and not be read.
struct Unreadable {
    const char* what;
    // Nothing may stand at the path beforehand, since mkfifo and symlink fail on a name that
    // exists.
    std::function<void(const std::string&)> make;
    bool isLink;
};
// Each resists a plain read in its own way: opening a FIFO waits for a writer, /dev/zero never
// ends, and a folder opens but gives no bytes.
const Unreadable kUnreadable[] = {
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
    {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, true},
    {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
};

TEST_F(SaveTrust, AnUnreadableSaveIsKeptTheBackupUsedAndNothingWrittenOverIt) {
    for (const auto& u : kUnreadable) {
        SCOPED_TRACE(u.what);
        for (auto& f : wgtest::FilesWith(folder.Dir(), ".unreadable-")) std::filesystem::remove_all(f);
        std::filesystem::remove_all(folder.SavePath());
        u.make(folder.SavePath());
        wg::files::WritePlain(folder.SavePath() + ".bak", backup);
        Notices notices;
        Started s = StartAccount();
        EXPECT_EQ(s.store->LastRead().from, wg::SaveReadResult::From::Backup);
        EXPECT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(1)));
        EXPECT_EQ(notices.Count(SaveNotice::Kind::UnreadableKept), 1);
        ASSERT_EQ(s.store->LastRead().unreadable.size(), 1u);
        const std::string kept = s.store->LastRead().unreadable[0];
        // Play on: the next saves keep the good backup and leave the unreadable file alone.
        ASSERT_TRUE(s.acc->AddGold(5));
        // AddGold also saves. The second call writes over a save made a moment ago, the case in
        // which the backup may be replaced.
        ASSERT_TRUE(s.acc->AddGold(5));
        struct stat st{};
        // lstat looks at the entry itself. stat would follow the link to /dev/zero, and S_ISLNK
        // could never be true.
        ASSERT_EQ(::lstat(kept.c_str(), &st), 0) << kept;
        EXPECT_EQ(S_ISLNK(st.st_mode), u.isLink);
        EXPECT_TRUE(wg::FileSaveLoad::ReadsCleanly(folder.SavePath() + ".bak"));
    }
}

TEST_F(SaveTrust, WithNothingReadableANewAccountStartsAndTheFileStays) {
    std::filesystem::remove(folder.SavePath());
    std::filesystem::remove(folder.SavePath() + ".bak");
    ASSERT_EQ(::mkfifo(folder.SavePath().c_str(), 0644), 0);
    Notices notices;
    Started s = StartAccount();
    ASSERT_TRUE(s.acc->Data);
    EXPECT_EQ(s.acc->Data->level, 115);  // a new account
    EXPECT_EQ(notices.Count(SaveNotice::Kind::UnreadableKept), 1);
    s.acc->AddGold(5);
    const std::string kept = s.store->LastRead().unreadable.at(0);
    struct stat st{};
    ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SaveTrust, AFailingSaveIsToldOnceAndItsRecoveryToo) {
    // Started before the collector exists, so notices from loading are not gathered and seen[0]
    // below comes from the failing writes.
    Started s = StartAccount();
    Notices notices;
    // A folder where the temporary file must go makes every write fail.
    std::filesystem::create_directory(folder.SavePath() + ".tmp");
    EXPECT_TRUE(s.acc->AddGold(1));  // the change stands in memory
    EXPECT_FALSE(s.acc->Save());
    EXPECT_FALSE(s.acc->Save());
    // AddGold's own save counts as well: one failure from it and two from the Save calls, yet just
    // one notice.
    EXPECT_EQ(s.acc->SaveFailures(), 3);
    ASSERT_EQ(notices.Count(SaveNotice::Kind::WriteFailed), 1);
    EXPECT_EQ(notices.seen[0].reason, "Is a directory");
    EXPECT_EQ(notices.seen[0].path, folder.SavePath());
    EXPECT_EQ(notices.Count(SaveNotice::Kind::WriteRecovered), 0);
    std::filesystem::remove(folder.SavePath() + ".tmp");
    EXPECT_TRUE(s.acc->Save());
    EXPECT_TRUE(s.acc->Save());
    EXPECT_EQ(notices.Count(SaveNotice::Kind::WriteRecovered), 1);
    // The count is a running total that a successful save does not reset.
    EXPECT_EQ(s.acc->SaveFailures(), 3);
}

TEST(SaveValues, EachHeroLoadsOnceTheFirstEntryKept) {
    wgtest::UserFolder folder{"dups"};
    wgtest::TestClock clock{kNow};
    auto u = Account::NewUser({});
    u->heroes->clear();
    // Entry 0 is tid 46 at level 1 and entry 1 is tid 47 at level 2. The other 998 repeat these
    // tids at higher levels, so levels 1 and 2 at the end prove that the first of each was kept.
    for (int i = 0; i < 1000; ++i) {
        auto h = std::make_unique<wg::Common::Hero>();
        h->tid = i % 2 ? 47 : 46;
        h->rank = h->level = h->stars = 1;
        h->level = i + 1;  // tells the entries apart
        u->heroes->push_back(std::move(h));
    }
    Account acc;
    acc.ReplaceData(std::move(u));
    ASSERT_EQ(acc.Heroes.size(), 2u);
    ASSERT_EQ(acc.Data->heroes->size(), 2u);
    EXPECT_EQ((*acc.Data->heroes)[0]->tid, 46);
    EXPECT_EQ((*acc.Data->heroes)[0]->level, 1);
    EXPECT_EQ((*acc.Data->heroes)[1]->tid, 47);
    EXPECT_EQ((*acc.Data->heroes)[1]->level, 2);
}

TEST(SaveValues, InvalidUtf8IsReplacedOnLoadAndPrintsAsJson) {
    wgtest::UserFolder folder{"utf8"};
    auto u = wgtest::MakeState(1);
    wg::Server::LinkData link;
    // The length is 9 bytes, four of them invalid: FF never occurs in UTF-8, C3 needs a
    // continuation byte but meets '(', and E2 82 is a three-byte character cut short.
    link.linkData = std::string("ab\xff\xc3(cd\xe2\x82", 9);
    u->linkData = std::vector<wg::Server::LinkData>{link};
    auto bytes = wg::EncodeContainer(u.get());
    std::vector<std::string> issues;
    wg::SaveData save = wg::DecodeSave(bytes, &issues);
    ASSERT_TRUE(save.data);
    ASSERT_TRUE(save.data->linkData && save.data->linkData->size() == 1);
    // Each bad byte becomes its own U+FFFD (EF BF BD), so the cut-off E2 82 yields two. The whole
    // string still counts as one issue.
    EXPECT_EQ(save.data->linkData->at(0).linkData, "ab\xEF\xBF\xBD\xEF\xBF\xBD(cd\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(issues.size(), 1u);
    EXPECT_NO_THROW((void)wg::SaveToJson(save).dump());
}

} // namespace
