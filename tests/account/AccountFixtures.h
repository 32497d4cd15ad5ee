#pragma once
// Shared pieces of the account tests: a user folder per test, a clock the test moves, fake tables,
// and deterministic accounts built from one number.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "TestSupport.h"
#include "account/Account.h"
#include "account/FileStore.h"
#include "engine/core/Application.h"
#include "runtime/Local.h"

namespace wgtest {

// Replaces the game clock while it lives.
class TestClock {
public:
    explicit TestClock(std::int64_t ms) : now_(ms) {
        wg::Local::SetClock([this] { return now_; }, [](std::int64_t) { return std::int64_t{0}; });
    }
    ~TestClock() { wg::Local::SetClock({}, {}); }
    void Set(std::int64_t ms) { now_ = ms; }
    void Advance(std::int64_t ms) { now_ += ms; }
    std::int64_t Now() const { return now_; }

private:
    std::int64_t now_;
};

class FakeTables : public wg::IAccountTables {
public:
    std::int32_t groups = 0;
    std::set<std::int32_t> heroes;  // empty: every hero is known
    std::int32_t WaveGroupCount() const override { return groups; }
    bool HasHero(std::int32_t tid) const override { return heroes.empty() || heroes.count(tid) > 0; }
};

// Points the persistent folder at a fresh folder for the test.
class UserFolder {
public:
    explicit UserFolder(const std::string& name) : dir_(TempDir(name)) {
        previous_ = eng::Application::PersistentDataPath();
        eng::Application::SetPersistentDataPath(dir_);
    }
    ~UserFolder() { eng::Application::SetPersistentDataPath(previous_); }
    const std::string& Dir() const { return dir_; }
    std::string SavePath() const { return wg::FileStore::PathOf(wg::kSaveName); }

private:
    std::string dir_;
    std::string previous_;
};

// A full account whose every value follows from `k`: 4 heroes with 6 trophies each, 43 cleared
// stages per difficulty, gold above the int32 range for large k.
std::unique_ptr<wg::Server::User> MakeState(std::int64_t k);

// Files in `dir` whose name contains `part`.
std::vector<std::string> FilesWith(const std::string& dir, const std::string& part);

} // namespace wgtest
