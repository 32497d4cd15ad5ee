// Saves that survive: a writer killed at random moments, every truncation of a real save, and
// random damage. After each, the game must start with a valid account and lose no file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "account/AccountFixtures.h"
#include "account/SaveCodec.h"

namespace {

using wg::Account;

// The same base that StateOf subtracts from lastChange to get the state number back.
constexpr std::int64_t kNow = 1'700'000'000'000LL;

// For files known to exist: the result of ReadAll is dereferenced at once.
std::vector<std::uint8_t> Raw(const std::string& path) { return *wg::files::ReadAll(path); }

// Writes the bytes directly, without going through SetFileContents, which would turn the previous
// save into the backup.
void WriteRaw(const std::string& path, std::span<const std::uint8_t> bytes) { wg::files::WritePlain(path, bytes); }

// Makes one complete save of state k. A second call leaves the first state behind as the backup,
// which DamagedSave relies on.
void SaveState(std::int64_t k) {
    auto u = wgtest::MakeState(k);
    auto bytes = wg::EncodeContainer(u.get());
    wg::FileStore::SetFileContents(wg::kSaveName, bytes);
}

// Starts the game's account from the folder; the completion must run exactly once.
struct Started {
    // On the heap so that the account keeps its address when Started is moved; the store is
    // constructed with a reference to it.
    std::unique_ptr<Account> acc = std::make_unique<Account>();
    // Kept under its concrete type as well, because the tests ask it for LastRead.
    std::shared_ptr<wg::FileSaveLoad> store;
    int completions = 0;
};
Started StartAccount() {
    Started s;
    s.store = std::make_shared<wg::FileSaveLoad>(*s.acc);
    s.acc->SaveLoad = s.store;
    // The completion refers to the local s, so it has to run before this function returns. The
    // tests confirm that by checking that completions is 1.
    s.store->Load([&s] {
        ++s.completions;
        s.acc->OnLoad();
    });
    return s;
}

void RemoveAside(const std::string& dir) {
    for (auto& f : wgtest::FilesWith(dir, ".corrupt-")) std::filesystem::remove(f);
}

// The state number an account of MakeState carries.
std::int64_t StateOf(const wg::Server::User& u) { return u.vitality->lastChange - 1'700'000'000'000LL; }

TEST(SaveCrash, KilledWriterLeavesAWrittenState) {
    wgtest::UserFolder folder("crash");
    wgtest::TestClock clock(kNow);
    // Guarantees a readable save before the first kill, since a child may die before it has saved
    // anything. Without it, a start that finds nothing would be a legitimate result.
    SaveState(0);
    std::mt19937 rng(20240601);
    constexpr int kKills = 200;
    // Gives each child its own range of state numbers: the first uses 1000000 upwards, the second
    // 2000000 upwards. The number found after a kill then tells which child wrote it.
    constexpr std::int64_t kPerChild = 1'000'000;
    int fromSave = 0, fromBackup = 0, leftTmp = 0, ownState = 0;
    std::int64_t mostWritten = 0;
    for (int i = 0; i < kKills; ++i) {
        const std::int64_t base = (i + 1) * kPerChild;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child must never fall out of this branch, or it would carry on running the tests as
        // a second copy. The endless loop ensures that, and only a signal ends it.
        if (pid == 0) {
            // The child saves new states as fast as it can, through the account, until killed.
            Account acc;
            acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
            for (std::int64_t k = base;; ++k) {
                acc.Data = wgtest::MakeState(k);
                acc.Save();
            }
        }
        // A wait of 0 to 15 milliseconds, so that kills can land before the first save as well as
        // during later ones.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
        // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up a
        // half-finished save.
        kill(pid, SIGKILL);
        int status = 0;
        // Besides reaping the child, this ensures that it has stopped writing before the folder is
        // examined.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // A left-over temporary file is counted but is not a failure.
        if (wg::files::Exists(folder.SavePath() + ".tmp")) ++leftTmp;

        Started s = StartAccount();
        ASSERT_EQ(s.completions, 1);
        const auto& read = s.store->LastRead();
        ASSERT_TRUE(read.setAside.empty()) << "kill " << i << " left a damaged save";
        ASSERT_NE(read.from, wg::SaveReadResult::From::Nothing);
        (read.from == wg::SaveReadResult::From::Save ? fromSave : fromBackup)++;
        const std::int64_t k = StateOf(*s.acc->Data);
        // The lower bound is 0 and not base, because a child killed before its first save leaves
        // the state of an earlier child or the initial one.
        ASSERT_GE(k, 0);
        ASSERT_LT(k, base + kPerChild);
        // Rebuilding state k and comparing the whole account would expose a mixture of two saves,
        // which the number alone would not.
        ASSERT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(k))) << "kill " << i << ", state " << k;
        if (k >= base) {
            ++ownState;
            // States start at base, so k = base + 41 means that the child had completed 42 saves.
            mostWritten = std::max(mostWritten, k - base + 1);
        }
    }
    EXPECT_EQ(fromSave, kKills);  // the save itself is never left half written
    std::cout << "crash test: " << kKills << " kills; loaded from the save " << fromSave << ", from the backup "
              << fromBackup << "; " << ownState << " kills came after the child's own first save (up to "
              << mostWritten << " saves by one child); a temporary file was left " << leftTmp << " times\n";
}

class DamagedSave : public ::testing::Test {
protected:
    void SetUp() override {
        SaveState(1);  // becomes the backup
        SaveState(2);
        // Both files are kept in memory because each start may move or replace the ones on disk.
        good = Raw(folder.SavePath());
        backup = Raw(folder.SavePath() + ".bak");
    }
    // Puts `bytes` in place of the save (and restores the backup), then starts the game.
    Started StartWith(std::span<const std::uint8_t> bytes, bool withBackup = true) {
        // Every start begins from the same folder contents: no files set aside earlier, the given
        // save, and a backup that is either fresh or removed.
        RemoveAside(folder.Dir());
        WriteRaw(folder.SavePath(), bytes);
        if (withBackup) WriteRaw(folder.SavePath() + ".bak", backup);
        else std::filesystem::remove(folder.SavePath() + ".bak");
        return StartAccount();
    }
    wgtest::UserFolder folder{"damaged"};
    wgtest::TestClock clock{kNow};
    std::vector<std::uint8_t> good, backup;
};

TEST_F(DamagedSave, EveryTruncationIsSetAsideAndTheBackupUsed) {
    int setAside = 0, newAccounts = 0;
    // Runs up to and including the full length. The last round is the control: the undamaged save
    // must load as state 2 with nothing set aside.
    for (size_t len = 0; len <= good.size(); ++len) {
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(testing::Message() << "length " << len << (withBackup ? " with" : " without") << " backup");
            std::span<const std::uint8_t> cut(good.data(), len);
            Started s = StartWith(cut, withBackup);
            ASSERT_EQ(s.completions, 1);
            ASSERT_TRUE(s.acc->Data);
            if (len == good.size()) {
                EXPECT_EQ(StateOf(*s.acc->Data), 2);
                EXPECT_TRUE(s.store->LastRead().setAside.empty());
                continue;
            }
            ASSERT_EQ(s.store->LastRead().setAside.size(), 1u);
            EXPECT_EQ(Raw(s.store->LastRead().setAside[0]), std::vector<std::uint8_t>(cut.begin(), cut.end()));
            // The damaged file has been moved away and not just copied, and the start has not
            // written a new save in its place.
            EXPECT_FALSE(wg::files::Exists(folder.SavePath()));
            ++setAside;
            if (withBackup) {
                EXPECT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(1)));
            } else {
                EXPECT_EQ(s.acc->Data->level, 115);  // a new account
                ++newAccounts;
            }
        }
    }
    // Lengths 0 to size - 1, each with and without a backup; a save of 1000 bytes would give 2000.
    EXPECT_EQ(setAside, static_cast<int>(2 * good.size()));
    std::cout << "truncation test: save of " << good.size() << " bytes, " << setAside
              << " truncated starts, all set aside (" << newAccounts << " without a backup started a new account)\n";
}

TEST_F(DamagedSave, RandomDamageNeverStopsTheStart) {
    std::mt19937 rng(7);
    constexpr int kRuns = 400;
    int setAside = 0, loadedChanged = 0, loadedSame = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<std::uint8_t> bytes = good;
        std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
        // The four kinds of damage take turns, so each gets 100 of the 400 runs.
        switch (run % 4) {
        case 0:  // one bit
            bytes[at(rng)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        case 1:  // a few random bytes
            // A random byte may equal the one it replaces, so a run can leave the file unchanged.
            for (int n = 0; n < 4; ++n) bytes[at(rng)] = static_cast<std::uint8_t>(rng());
            break;
        case 2: {  // a run of garbage
            // The length is 1 to 64, cut off at the end of the file: starting on the last byte
            // leaves a run of 1.
            size_t from = at(rng), n = std::min<size_t>(bytes.size() - from, 1 + rng() % 64);
            for (size_t i = 0; i < n; ++i) bytes[from + i] = static_cast<std::uint8_t>(rng());
            break;
        }
        default: {  // a piece cut out of the middle
            size_t from = at(rng), n = std::min<size_t>(bytes.size() - from, 1 + rng() % 32);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
            break;
        }
        }
        SCOPED_TRACE(testing::Message() << "run " << run);
        Started s = StartWith(bytes);
        ASSERT_EQ(s.completions, 1);
        ASSERT_TRUE(s.acc->Data);
        ASSERT_FALSE(s.acc->Heroes.empty());
        // The decoder gives level 0 for a missing or unusable value, so a start that keeps the
        // damaged file must still end with at least 1.
        ASSERT_GE(s.acc->Data->level, 1);
        const auto& read = s.store->LastRead();
        if (!read.setAside.empty()) {
            ++setAside;
            EXPECT_EQ(Raw(read.setAside[0]), bytes);  // kept, never deleted
            // State 1 is what SetUp left in the backup, so this shows where the account came from.
            EXPECT_TRUE(wg::SameUser(*s.acc->Data, *wgtest::MakeState(1)));
        } else {
            // The damage hit a value, not the structure: the file loads as it is and stays.
            EXPECT_EQ(Raw(folder.SavePath()), bytes);
            (wg::SameUser(*s.acc->Data, *wgtest::MakeState(2)) ? loadedSame : loadedChanged)++;
        }
    }
    std::cout << "damage test: " << kRuns << " damaged saves; " << setAside << " set aside with the backup used, "
              << loadedChanged << " loaded with changed values, " << loadedSame << " loaded unchanged\n";
}

} // namespace
