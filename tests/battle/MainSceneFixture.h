#pragma once
// The main scene built from the shipped content, with the battle master's dialogs answered by the
// test and its result screens recorded: the fixture of the battle and ad scenarios.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "account/Account.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "app/Sandbox.h"
#include "app/Scenes.h"
#include "battle/GameMaster.h"
#include "battle/StageProgress.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "runtime/Local.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/BattleHud.h"
#include "ui/UIBattleResult.h"
#include "ui/UIPrepare.h"
#include "waves/EnemySpawner.h"
#include "waves/WaveCompiler.h"

namespace wgtest {

using namespace wg;

inline constexpr float kDt = 1.f / 60;

// The account as the save file holds it.
inline std::unique_ptr<Server::User> LoadUserFile() {
    auto bytes = FileStore::GetFileContents(kSaveName);
    if (!bytes) return nullptr;
    return DecodeSave(*bytes).data;
}

class BattleMaster : public ::testing::Test {
protected:
    // Runs before the main scene is built: shape the account and the preferences here.
    std::function<void(Server::User&)> prepareAccount;
    // The new account has been through the tutorial unless a test wants its tips.
    bool tutorial = false;

    void Build() {
        ASSERT_TRUE(LoadTablesNow());
        LocalizationManager::Instance().Init();  // as the boot does: names read in the player's language
        ASSERT_FALSE(LoadWaves(DataManager::Instance()).has_value());
        Account& a = Account::Instance();
        a.Init();
        ASSERT_TRUE(a.IsLoaded());
        if (prepareAccount) {
            prepareAccount(*a.Data);
            a.ReplaceData(std::move(a.Data));
        }
        if (!tutorial) eng::Prefs::SetInt("Tutorial", 100);
        RegisterScenes(engine);
        BattleScreens::confirm = [this](const std::string& text, std::function<void()> ok) {
            ++dialogs;
            dialogText = text;
            if (answerOk) ok();
        };
        BattleScreens::resultShown = [this](BattleResult r) { results.push_back(r); };
        engine.LoadScene(1);
        ASSERT_TRUE(StepUntil([] { return GameMaster::gm.Get() && GameMaster::gm->RowReady(); }, 120));
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kDt);
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Frame(kDt);
        }
        return done();
    }

    GameMaster& gm() { return *GameMaster::gm.Get(); }
    Account& account() { return Account::Instance(); }
    std::int64_t Bread() { return account().Data->vitality->current; }
    void SetBread(std::int64_t n) { account().Data->vitality->current = n; }
    Role* RoleAt(std::size_t i) { return gm().Roles.at(i).Get()->GetComponent<Role>(); }
    int EnemiesInRoles() {
        int n = 0;
        for (const auto& ref : gm().Roles)
            if (ref.Get() && ref.Get()->GetComponent<Role>()->Side == RoleSide::Enemy) ++n;
        return n;
    }
    // Kills the controlled hero the way combat does: hits until it falls.
    void KillHero() {
        Role* hero = gm().PlayerRole.Get();
        ASSERT_NE(hero, nullptr);
        hero->roleState.Immune = 0;
        for (int i = 0; i < 100 && hero->IsAlive(); ++i) hero->DamageRole(InjuryType::Holy, 1e9f, nullptr);
        ASSERT_FALSE(hero->IsAlive());
    }

    eng::Engine engine;
    int dialogs = 0;
    std::string dialogText;
    bool answerOk = false;
    std::vector<BattleResult> results;
};

} // namespace wgtest
