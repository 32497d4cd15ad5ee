#pragma once
// Shared set-up of the hero progression tests: small hand-made tables in the data manager, an
// account held in memory with a store that counts saves, an engine stepped frame by frame to run
// the upgrade routines, recorded quick tips and log lines, and hooks that record what the
// upgrades ask of the battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/HeroProgression.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "runtime/LocalizationManager.h"

namespace progtest {

using namespace wg;

class CountingStore : public ISaveLoad {
public:
    int saves = 0;
    void Save() override { ++saves; }
    void Load(std::function<void()> onLoad) override {
        if (onLoad) onLoad();
    }
};

// A component that only hosts routines.
struct Host : eng::Component {};

class ProgressionTest : public ::testing::Test {
protected:
    static constexpr int kHeroId = 46;
    static constexpr int kOtherId = 33;  // a hero of the tables the account does not own
    // Gear per slot at every rank: 100 + rank * 10 + slot; slot 5 has no gear at rank 2.
    static constexpr int GearOf(int rank, int slot) { return 100 + rank * 10 + slot; }

    void SetUp() override {
        Singleton<DataManager>::DestorySingleton();
        Singleton<LocalizationManager>::DestorySingleton();
        DataManager& dm = DataManager::Instance();
        TeamLevelTable team;
        TeamLevelData row;
        row.MaxHeroLevel = 10;
        team.insert_or_assign(5, row);
        dm.SetTeamLevels(team);
        RoleConfigTable configs;
        for (int level = 1; level <= 12; ++level) {
            RoleConfigData c;
            c.Exp = level == 1 ? 100 : level == 2 ? 120 : level * 100 - 100;
            configs.insert_or_assign(level, c);
        }
        dm.SetRoleConfigs(configs);
        RoleGearTable roleGears;
        GearTable gears;
        for (int rank = 1; rank <= 14; ++rank) {
            RoleGearData g;
            g.Equip1ID = GearOf(rank, 0);
            g.Equip2ID = GearOf(rank, 1);
            g.Equip3ID = GearOf(rank, 2);
            g.Equip4ID = GearOf(rank, 3);
            g.Equip5ID = GearOf(rank, 4);
            g.Equip6ID = rank == 2 ? 0 : GearOf(rank, 5);
            roleGears[kHeroId].insert_or_assign(rank, g);
            roleGears[kOtherId].insert_or_assign(rank, g);
            for (int slot = 0; slot < 6; ++slot) {
                wg::GearData gear;
                gear.BuyPrice = 50;
                gear.LevelRequirement = rank == 3 && slot == 4 ? 8 : 1;
                gears.insert_or_assign(GearOf(rank, slot), gear);
            }
        }
        gears.erase(GearOf(4, 3));  // a gap in the content
        dm.SetRoleGears(roleGears);
        dm.SetGears(gears);
        RoleQualityTable quality;
        for (int q = 1; q <= 14; ++q) {
            RoleQualityData qrow;
            qrow.Quality = q;
            quality[kHeroId].insert_or_assign(q, qrow);
            quality[kOtherId].insert_or_assign(q, qrow);
        }
        dm.SetRoleQualitys(quality);

        auto user = Account::NewUser(acc.Hooks);
        user->level = 5;
        acc.ReplaceData(std::move(user));
        store = std::make_shared<CountingStore>();
        acc.SaveLoad = store;
        acc.Hooks.quickTip = [this](const std::string& t) { tips.push_back(t); };

        upgrades = std::make_unique<HeroUpgrades>(acc);
        upgrades->Hooks.respawnPlayer = [this](Hero& h) {
            respawned.push_back(h.HeroData->tid);
            return nullptr;
        };
        upgrades->Hooks.refreshPreparation = [this] { ++refreshes; };

        oldSink_ = eng::Console::SetSink([this](eng::LogLevel, std::string_view m) { log.emplace_back(m); });
        host = engine.Create("host")->AddComponent<Host>();
        engine.Frame(eng::kFixedStep);
    }

    void TearDown() override {
        eng::Console::SetSink(oldSink_);
        upgrades.reset();
        Singleton<DataManager>::DestorySingleton();
        Singleton<LocalizationManager>::DestorySingleton();
    }

    Common::Hero& HeroData() { return *acc.Heroes.at(0)->HeroData; }
    std::shared_ptr<Hero> TheHero() { return acc.Heroes.at(0); }

    void SetMoney(std::int64_t gold, std::int32_t gems, std::int32_t runes) {
        acc.Data->money = gold;
        acc.Data->gem = gems;
        acc.Data->rune = runes;
        acc.Data->moneyCount = Account::CheckValue(gold);
        acc.Data->gemCount = Account::CheckValue(gems);
        acc.Data->runeCount = Account::CheckValue(runes);
        acc.Save();  // the amounts become the last saved ones
        store->saves = 0;
    }
    void Fill(const std::vector<int>& slots) {
        for (int s : slots) HeroData().items->push_back({s, GearOf(HeroData().rank, s), 0});
    }
    void FillAll() { Fill({0, 1, 2, 3, 4, 5}); }

    // Frames until `seconds` of game time have passed.
    void Wait(float seconds) {
        const float until = eng::Time::time() + seconds;
        while (eng::Time::time() < until) engine.Frame(eng::kFixedStep);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    eng::Engine engine;
    Account acc;
    std::shared_ptr<CountingStore> store;
    std::unique_ptr<HeroUpgrades> upgrades;
    Host* host = nullptr;
    std::vector<std::string> tips;
    std::vector<std::string> log;
    std::vector<int> respawned;
    int refreshes = 0;

private:
    eng::Console::Sink oldSink_;
};

} // namespace progtest
