/*
 * Drives the main scene between a row of heroes to choose from and a battle fought by the chosen
 * one. Start claims the shared gm pointer, installs the hooks through which combat, skill, camera
 * and spawner code call back, and begins building the row. StartBattle checks, charges bread and
 * sends the other heroes away. During the battle units join and leave the shared list Roles, and
 * loot gathers in a ledger. ExitBattle pays the ledger into the account, sends the units off and
 * has SpawnAccountHeroes rebuild the row once the list is empty.
 */
#include "battle/GameMaster.h"

#include <algorithm>
#include <chrono>

#include "account/Account.h"
#include "battle/HeroPower.h"
#include "battle/StageProgress.h"
#include "camera/Camera2DFollow.h"
#include "camera/CameraShake.h"
#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/app/AppDesktop.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/GameObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Label.h"
#include "engine/input/Input.h"
#include "input/UIJoystick.h"
#include "platform/Notifications.h"
#include "platform/Purchases.h"
#include "runtime/Debug.h"
#include "runtime/Words.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/SkillHooks.h"
#include "skills/DeliveryUtil.h"
#include "ui/BattleHud.h"
#include "ui/HudControls.h"
#include "ui/UIBattleResult.h"
#include "ui/UINextStage.h"
#include "ui/UIPause.h"
#include "ui/UIPopupText.h"
#include "ui/UIPowerWheel.h"
#include "ui/UIPrepare.h"
#include "ui/UiText.h"
#include "waves/EnemySpawner.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

namespace {

// The tint of row heroes the player does not own; kWhite is the tint of owned heroes and gives the
// others their colour back when a battle starts.
constexpr eng::Color kDark{0.25f, 0.25f, 0.25f, 1};
constexpr eng::Color kWhite{1, 1, 1, 1};

// The amounts behind BattleRewardsCount: an amount whose check value no longer matches is put
// back to the last amount the ledger itself wrote.
eng::OrderedMap<Common::REWARD_TYPE, std::int32_t> ledgerCopy;

void Tint(Role& role, eng::Color c) {
    if (role.sharedMaterial) role.sharedMaterial->color = c;
}

void SetAutoMove(Role& role, bool on) {
    if (auto* c = role.gameObject().GetComponent<RoleController>()) c->SetAutoMove(on);
}

// Switches movement and skills together, so that a unit is not left walking by itself while its
// skills wait for the player. The skill list may hold null entries.
void SetAutoControl(Role& role, bool on) {
    SetAutoMove(role, on);
    for (auto& s : role.skills)
        if (s) s->autoUse = on;
}

// Gives null both when the object is gone and when it carries no Role, so callers need a single
// test.
Role* RoleOf(const eng::Ref<eng::GameObject>& ref) {
    eng::GameObject* o = ref.Get();
    return o ? o->GetComponent<Role>() : nullptr;
}

// The text passed along with KEY.BreadClockRefused, shared by BuyBread and StartBattle so that
// both refusals read the same.
constexpr const char* kClockRefused =
    "Your device clock stands before your last bread change. Set the clock right to use bread.";

void ShowTooltip(const std::string& text) {
    eng::audio::Play(sound::kRefuse);  // the tooltips say why something was refused
    if (BattleScreens::tooltip) BattleScreens::tooltip(text);
    else Debug::Log("Tooltip: " + text);
}

// Shows the outcome and leaves the battle running behind it. Without a usable result screen the
// player would have no way out, so whatever was taken goes back to the pool and ExitBattle is
// called at once; null tells the caller so.
UIBattleResult* ShowResult(BattleResult result) {
    GameMaster* gm = GameMaster::gm.Get();
    eng::GameObject* screen = ObjectPoolManager::Take("UI/Prefabs/", "UIBattleResult");
    UIBattleResult* ui = screen ? screen->GetComponentInChildren<UIBattleResult>() : nullptr;
    if (!ui) {
        Debug::LogError("No result screen \"UI/Prefabs/UIBattleResult\"; the battle is left at once");
        if (screen) ObjectPoolManager::Unspawn(screen);
        if (gm) gm->ExitBattle();
        return nullptr;
    }
    if (gm) ui->SetCanvasCamera(gm->mainCamera.Get());
    ui->Init(result);
    if (BattleScreens::resultShown) BattleScreens::resultShown(result);
    return ui;
}

} // namespace

// With these hooks empty the game still runs: tooltips go to the log, OpenScreen takes its screens
// straight from the pool, and the offer to buy bread is not made.
void BattleScreens::Reset() {
    tooltip = nullptr;
    confirm = nullptr;
    hidePopups = nullptr;
    open = nullptr;
    resultShown = nullptr;
}

// ---- set-up ------------------------------------------------------------------------------------

void GameMaster::Awake() {
    // A list that is already set wins; the built-in frames fill only an empty one.
    if (trophyFrame.empty()) trophyFrame.assign(Const::trophyFrames.begin(), Const::trophyFrames.end());
}

// Quality counts from 1, and entry 0 also serves a trophy that is not bought: bought at quality 3
// gives index 2, not bought gives 0. A quality past the end gets the last frame. Without a master,
// or with an empty list in it, the built-in frames are used.
std::string GameMaster::TrophyFrame(std::int32_t quality, bool bought) {
    const GameMaster* g = gm.Get();
    std::vector<std::string> builtIn;
    if (!g || g->trophyFrame.empty()) builtIn.assign(Const::trophyFrames.begin(), Const::trophyFrames.end());
    const std::vector<std::string>& frames = builtIn.empty() ? g->trophyFrame : builtIn;
    const std::size_t i = bought && quality >= 1 ? static_cast<std::size_t>(quality - 1) : 0;
    return i < frames.size() ? frames[i] : frames.back();
}

void GameMaster::Start() {
    // A second master does nothing while the first one lives, so the hooks are not installed
    // twice.
    if (gm.Get()) return;
    GameMaster* self = nullptr;
    if (eng::GameObject* tagged = eng::World::FindWithTag("GM")) self = tagged->GetComponent<GameMaster>();
    if (!self) self = this;
    gm = eng::Ref<GameMaster>(self);
    camShake = eng::Ref<CameraShake>(self->gameObject().GetComponent<CameraShake>());
    if (!camShake) Debug::LogError("No CameraShake script found on GM object.");
    if (eng::GameObject* cam = cameraMain.Get()) camFollow = eng::Ref<Camera2DFollow>(cam->GetComponent<Camera2DFollow>());
    if (Camera2DFollow* f = camFollow.Get()) f->SetMenuMode();
    eng::audio::Play(sound::kMenuMusic);
    if (eng::GameObject* w = uiWave.Get()) enemySpawner = eng::Ref<EnemySpawner>(w->GetComponent<EnemySpawner>());
    if (!enemySpawner) Debug::LogError("GameMaster: the wave object carries no enemy spawner; battles cannot start");
    ObjectPoolManager::Init();
    // SwitchPlayer and PlayerRowPosition give up while this shared pointer is null, so it is set
    // before the row is built.
    roles = &Roles;
    InstallHooks();
    upgrades.Hooks.respawnPlayer = [this](Hero& h) { return RespawnPlayer(h); };
    upgrades.Hooks.refreshPreparation = [this] {
        if (UIPrepare* p = uiPrepare.Get()) p->Init();
    };
    upgrades.Hooks.controlledUnit = [this] { return PlayerRole.Get(); };
    NotificationChannelRegister();
    // Losing the window's focus or a controller pauses a running battle.
    pauseListener_ = eng::PauseRequests::Connect([](eng::PauseCause) {
        if (GameMaster* g = gm.Get(); g && g->InBattle()) g->PauseGame(true);
    });
    if (UIPrepare* p = uiPrepare.Get()) {
        if (UIPause* pause = p->uIPause.Get()) pause->Listen();
        p->gameObject().SetActive(true);
    }
    StartRoutine(SpawnAccountHeroes());
}

// The menu key: Escape, or a gamepad's Start.
void GameMaster::Update() {
    // Polled at each update, in menus and battles alike, because a purchase may finish at any
    // moment.
    TakePurchaseReports();
    if (eng::Input::GetKeyDown(eng::Key::Escape) || eng::Input::GetGamepadButtonDown(eng::GamepadButton::Start)) MenuKey();
}

// Outside a battle the key opens the options. In a battle it works as a toggle, judged by whether
// the pause screen is active: shown, it resumes; otherwise the battle is paused.
void GameMaster::MenuKey() {
    if (!InBattle()) {
        ShowOptions();
        return;
    }
    UIPrepare* p = uiPrepare.Get();
    UIPause* pause = p ? p->uIPause.Get() : nullptr;
    if (pause && pause->gameObject().ActiveSelf()) pause->resumeGame();
    else PauseGame(true);
}

void GameMaster::OnDestroy() {
    // Only the master that holds gm may clear the shared state; a duplicate being destroyed must
    // not unhook the live one.
    if (gm.Get() != this) return;
    if (pauseListener_ >= 0) eng::PauseRequests::Disconnect(pauseListener_);
    gm = {};
    roles = nullptr;
    camShake = {};
    ClearLedger();
    // The hook tables are global and outlive this object, so the sets filled by InstallHooks are
    // emptied with it.
    CombatHooks::Reset();
    SkillHooks::Reset();
    PowerWheelHooks::Reset();
    SpawnerHooks::Reset();
    RoleController::battleUnits = nullptr;
    Camera2DFollow::findHero = nullptr;
}

// Connects the other systems to the battle. The lambdas capture nothing and look the master up at
// each call, so none of them holds a pointer that could outlive it, and most simply do nothing or
// return null or 0 when there is no master.
void GameMaster::InstallHooks() {
    CombatHooks::isControlledUnit = [](const Role& r) {
        GameMaster* g = gm.Get();
        return g && g->PlayerRole.Get() == &r;
    };
    CombatHooks::onKillRoleToggle = [](Role& r) {
        if (GameMaster* g = gm.Get()) g->onKillRoleToggle(r);
    };
    CombatHooks::checkIsLast = [](Role& r) {
        if (GameMaster* g = gm.Get()) g->CheckIsLast(r);
    };
    CombatHooks::killRole = [](Role& r, bool checkPlayer) { KillRole(r, checkPlayer); };
    CombatHooks::addBattleReward = [](Role* unit, const Common::Reward& reward) { AddBattleReward(unit, reward); };
    // Assigned only when this master has a material, so one set elsewhere is not overwritten with
    // null.
    if (stoneMaterial) CombatHooks::stoneMaterial = stoneMaterial;
    // heroPower is made by StartBattle, so power earned before the first battle is dropped.
    CombatHooks::addPower = [](float amount) {
        if (GameMaster* g = gm.Get(); g && g->heroPower) g->heroPower->AddPower(amount);
    };
    InstallPopupHooks();
    PowerWheelHooks::heroPower = []() -> HeroPower* {
        GameMaster* g = gm.Get();
        return g ? g->heroPower.get() : nullptr;
    };
    PowerWheelHooks::showJoystick = [](bool shown) {
        GameMaster* g = gm.Get();
        UIBattle* b = g ? g->uiBattle.Get() : nullptr;
        if (UIJoystick* j = b ? b->joystick.Get() : nullptr) j->gameObject().SetActive(shown);
    };

    SkillHooks::cameraShake = [](float amount, float length) {
        if (CameraShake* s = camShake.Get()) s->Shake(amount, length);
    };
    SkillHooks::sloMo = [] {
        if (GameMaster* g = gm.Get()) g->SloMo();
    };
    SkillHooks::createHero = CreateHero;
    // Units made by skills join the same list as the heroes, so the end of the battle removes them
    // too.
    SkillHooks::addRole = [](Role& r) {
        if (GameMaster* g = gm.Get()) g->Roles.emplace_back(&r.gameObject());
    };
    SkillHooks::addEnemyCount = [](int n) {
        if (UIBattle* b = UIBattle::Shown()) b->AddCount(n);
    };

    RoleController::battleUnits = []() -> const std::vector<eng::Ref<eng::GameObject>>* {
        GameMaster* g = gm.Get();
        return g ? &g->Roles : nullptr;
    };
    Camera2DFollow::findHero = []() -> eng::GameObject* {
        GameMaster* g = gm.Get();
        return g ? g->Player.Get() : nullptr;
    };

    SpawnerHooks::createHero = CreateHero;
    // Copies of hooks set earlier in this method, so these lines must stay below them; copied too
    // soon, the spawner would receive empty functions.
    SpawnerHooks::battleUnits = RoleController::battleUnits;
    SpawnerHooks::addUnit = SkillHooks::addRole;
    SpawnerHooks::controlledHero = Camera2DFollow::findHero;
    SpawnerHooks::setAutoMove = [](Role& r, bool on) {
        SetAutoMove(r, on);
    };
    SpawnerHooks::normalStagesCleared = [] {
        const Account& a = Account::Instance();
        return a.Data ? StageProgress::Cleared(a.Data->userStage.get(), 1) : 0;
    };
    SpawnerHooks::battleScreenExists = [] { return UIBattle::Shown() != nullptr; };
    SpawnerHooks::enemyCount = [] {
        UIBattle* b = UIBattle::Shown();
        return b ? b->enemyCount : 0;
    };
    SpawnerHooks::enemyGone = [] {
        if (UIBattle* b = UIBattle::Shown()) {
            b->SetCount(b->enemyCount - 1);
            b->UpdateCount(nullptr);
        }
    };
    SpawnerHooks::setEnemyCount = [](int n) {
        if (UIBattle* b = UIBattle::Shown()) {
            b->SetCount(n);
            // A count that drifted to 0 means the stage is cleared: the unlock must not be lost.
            if (n == 0) b->UpdateCount(nullptr);
        }
    };
    // The battle screen is hidden before the result appears. The loot stays in the ledger at this
    // point: it is paid only by ExitBattle.
    SpawnerHooks::battleWon = [] {
        GameMaster* g = gm.Get();
        if (g) {
            if (UIBattle* b = g->uiBattle.Get()) b->gameObject().SetActive(false);
        }
        ShowResult(BattleResult::Won);
    };
}

// ---- the hero row ------------------------------------------------------------------------------

eng::GameObject* GameMaster::PlaceUnit(const RoleData& data, float x) {
    // Returns a pooled unit standing at x with both a Role and a RoleController, or null. A
    // template must bring its own Role, while a missing controller is added. The caller still has
    // to initialise the role and enter the object in Roles.
    eng::GameObject* o = ObjectPoolManager::TakeRole("Units/", data.Model);
    if (!o) return nullptr;
    if (!o->GetComponent<Role>()) {
        Debug::LogError("GameMaster: template Units/" + data.Model + " has no Role; left out");
        ObjectPoolManager::UnspawnRole(o);
        return nullptr;
    }
    if (!o->GetComponent<RoleController>()) o->AddComponent<RoleController>();
    o->transform().SetPosition({x, 0, 0});
    return o;
}

// Works over several frames: it first waits until the old units are gone and then builds the whole
// row in one go. rowReady_ is false until the row stands, and StartBattle refuses to start
// meanwhile.
eng::Routine GameMaster::SpawnAccountHeroes() {
    rowReady_ = false;
    // Units on their way out stay listed until KillRole erases them, so the role pool is cleared
    // only after the last one has been handed back.
    while (roles && !roles->empty()) {
        // Entries whose object went away (a cleared pool) will never be handed back.
        std::erase_if(*roles, [](const auto& ref) { return !ref.Get(); });
        if (roles->empty()) break;
        co_await eng::NextFrame{};
    }
    ObjectPoolManager::ClearRolePool(true);
    // Starts with every hero on offer; owned ones are struck off below, and those that remain are
    // shown dark at the end of the row.
    std::vector<std::int32_t> offered(Const::availableHeroIDs.begin(), Const::availableHeroIDs.end());
    Player = {};
    PlayerRole = {};
    float x = 0;
    DataManager& dm = DataManager::Instance();
    Account& account = Account::Instance();

    // Places one hero at the next free spot and returns its role, or null when it has to be left
    // out. x advances only after a unit was made, so a hero left out leaves no gap.
    auto place = [&](const Common::Hero& hero, bool owned) -> Role* {
        const RoleData* data = dm.Roles().get(hero.tid);
        if (!data) {
            Debug::LogError("GameMaster: no role " + std::to_string(hero.tid) + " for the hero row; left out");
            return nullptr;
        }
        eng::GameObject* o = PlaceUnit(*data, x);
        if (!o) return nullptr;
        x += kRowSpacing;
        auto* role = o->GetComponent<Role>();
        SetAutoMove(*role, false);
        role->Init(hero, *data, RoleSide::Player, RoleConfig{}, 0);
        SetAutoControl(*role, false);
        Tint(*role, owned ? kWhite : kDark);
        Roles.emplace_back(o);
        return role;
    };

    for (const auto& wrapper : account.Heroes) {
        if (!wrapper || !wrapper->HeroData) continue;
        const Common::Hero& hero = *wrapper->HeroData;
        // Struck off before placing, so an owned hero whose unit cannot be made does not reappear
        // as one still to be unlocked.
        std::erase(offered, hero.tid);
        Role* role = place(hero, true);
        // The first owned hero placed is the provisional choice and gives the camera something to
        // follow; the saved choice is applied further down.
        if (role && !Player) {
            Player = eng::Ref<eng::GameObject>(&role->gameObject());
            PlayerRole = eng::Ref<Role>(role);
            if (Camera2DFollow* f = camFollow.Get()) {
                f->target = Player;
                f->SetMenuMode();
            }
        }
    }
    // Heroes not owned have no record, so each gets a new one at rank, level and stars 1, which is
    // not entered in the account here.
    for (std::int32_t tid : offered) place(CreateHero(tid, 1, 1, 1), false);
    rowReady_ = true;
    if (!Player && !Roles.empty()) {
        // No owned hero could be placed: the first of the row stands in.
        Player = Roles.front();
        PlayerRole = eng::Ref<Role>(RoleOf(Player));
    }
    // The saved value is a position, but SwitchPlayer takes a step. The two agree because the
    // controlled hero stands at position 0 in a new row: a saved 3 gives 0 + 3 = 3. A position
    // past the end is ignored, and the first hero stays.
    SwitchPlayer(eng::Prefs::GetInt("ChosenHero", 0));
    // SwitchPlayer returns before its own refresh when the saved position is out of range, so the
    // screen is refreshed here in any case.
    if (UIPrepare* p = uiPrepare.Get()) p->Init();
}

// Counts player-side units only, so an enemy in the list does not shift the result: with a hero,
// an enemy and the controlled hero in that order it returns 1. Without a match it returns 0.
int GameMaster::PlayerRowPosition() const {
    if (!roles) return 0;
    int i = 0;
    for (const auto& ref : *roles) {
        const Role* r = RoleOf(ref);
        if (!r || r->Side != RoleSide::Player) continue;
        if (ref.Get() == Player.Get()) return i;
        ++i;
    }
    return 0;
}

void GameMaster::SwitchPlayer(int posDX) {
    if (!roles) return;
    const int index = PlayerRowPosition() + posDX;
    // A step past either end is ignored rather than wrapped: from position 0, a step of -1 changes
    // neither the hero nor the saved choice.
    if (index < 0 || index >= static_cast<int>(roles->size())) return;
    eng::Prefs::SetInt("ChosenHero", index);
    eng::Prefs::Save();
    Player = (*roles)[static_cast<std::size_t>(index)];
    PlayerRole = eng::Ref<Role>(RoleOf(Player));
    if (Camera2DFollow* f = camFollow.Get()) {
        f->target = {};
        f->target = eng::Ref<eng::GameObject>(Camera2DFollow::findHero ? Camera2DFollow::findHero() : nullptr);
    }
    if (UIPrepare* p = uiPrepare.Get()) p->Init();
}

// Null when no unit is controlled or when the account does not own that hero, so callers use it as
// the ownership test before a battle, a star upgrade or an experience credit.
Hero* GameMaster::ControlledHero() const {
    const Role* r = PlayerRole.Get();
    return r ? Account::Instance().FindHero(r->ID()) : nullptr;
}

// ---- the battle --------------------------------------------------------------------------------

bool GameMaster::BuyBread() {
    Account& account = Account::Instance();
    const std::int64_t cap = account.GetMaxVitality();
    // Bread that would be cut away at the cap, or refused by the clock, is not sold.
    if (!account.Data || !account.Data->vitality || account.Data->vitality->current >= cap) {
        ShowTooltip(Words("KEY.TipBreadFull"));
        return false;
    }
    // The gems go first: if AddGem refuses them, nothing has changed yet. If the bread is then
    // refused, the same amount of gems is credited back, so the player ends where he began.
    if (!account.AddGem(-kBreadGemPrice)) return false;
    const VitalityResult r = account.AddVitality(kBreadBought, 0);
    if (r == VitalityResult::Refused) {
        account.AddGem(kBreadGemPrice);
        Debug::LogError("Bread purchase refused by the clock; the gems were given back");
        ShowTooltip(Words("KEY.BreadClockRefused", kClockRefused));
        return false;
    }
    Debug::Log("Purchased bread: " + std::to_string(kBreadBought) + " for " + std::to_string(kBreadGemPrice) + "gems");
    account.Save();
    return true;
}

// Returns true only when a battle is running. Past the bread charge there is no failing exit, so
// bread is not spent on a battle that did not start; a new check therefore belongs above the
// charge.
bool GameMaster::StartBattle() {
    if (inBattle_) return false;
    if (BattleScreens::hidePopups) BattleScreens::hidePopups();
    EnemySpawner* spawner = enemySpawner.Get();
    Role* hero = PlayerRole.Get();
    // rowReady_ keeps a battle from starting while the last one's units are still leaving or the
    // row is half built.
    if (!spawner || !hero || !rowReady_) {
        Debug::LogError("StartBattle: no spawner or no controlled hero; the battle does not start");
        return false;
    }
    if (!ControlledHero()) {
        ShowTooltip(Words("KEY.TipUnlockFirst"));
        Debug::Log("StartBattle: hero " + std::to_string(hero->ID()) + " is not owned; the battle does not start");
        return false;
    }
    const WaveGroup* group = DataManager::Instance().Waves().get(spawner->currentLevelID);
    if (!group) {
        Debug::LogError("StartBattle: no stage " + std::to_string(spawner->currentLevelID) + "; the battle does not start");
        return false;
    }
    // Despite its name, ExpReward is charged here as the stage's price in bread; SetBattleStage
    // shows the same number beside the bread icon.
    const int cost = group->ExpReward;
    Account& account = Account::Instance();
    // An account without a vitality record counts as having no bread, so it can enter only a stage
    // that costs nothing.
    const std::int64_t bread = account.Data && account.Data->vitality ? account.Data->vitality->current : 0;
    if (bread < cost) {
        ShowTooltip(Words("KEY.TipNotEnoughBread", "Not enough bread <sprite name=\"Icon_Bread\">"));
        // Fill receives only the price for {0}. The amount of bread for {1} is put in by hand
        // below, and a translated text without {1} is left as it is.
        std::string text = Fill(Words("KEY.BreadBuyQuestion",
                                      "Not enough <sprite name=\"Icon_Bread\">\r\nDo you want to spent <sprite name=\"Icon_Gem\">{0} to get "
                                      "<sprite name=\"Icon_Bread\">{1}?"),
                                std::to_string(kBreadGemPrice));
        if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, std::to_string(kBreadBought));
        // Agreeing only buys the bread. The battle does not follow by itself and has to be started
        // again.
        if (BattleScreens::confirm) BattleScreens::confirm(text, [] {
            if (GameMaster* g = gm.Get()) g->BuyBread();
        });
        return false;
    }
    // The bread is charged before anything changes, so a refused charge starts nothing.
    if (account.AddVitality(-cost, 0) == VitalityResult::Refused) {
        // The bread is there, but the clock stands before its last change: say that, not "not enough".
        Debug::Log("StartBattle: the bread charge was refused by the clock");
        ShowTooltip(Words("KEY.BreadClockRefused", kClockRefused));
        return false;
    }

    ClearLedger();
    // Faults reported once (a missing template, a missing table row) are reported once per
    // battle: one that comes back later in a long game is seen again.
    ResetMissingFX();
    Role::ForgetReportedErrors();
    // Made anew for each battle, so power left over from the previous one is not carried along.
    heroPower = std::make_shared<HeroPower>(hero);
    // Walks a copy because KillRole erases from Roles, and an erase during the loop would
    // invalidate its iterators.
    for (const auto& ref : std::vector<eng::Ref<eng::GameObject>>(Roles)) {
        Role* r = RoleOf(ref);
        if (!r) continue;
        if (ref.Get() != Player.Get()) {
            Tint(*r, kWhite);
            r->BeginUnspawn(true);
        } else {
            // The chosen hero is the one unit that stays. It is played by hand unless autoBattle
            // is set, in which case movement and skills run by themselves.
            SetAutoControl(*r, autoBattle);
        }
    }
    if (UIPrepare* p = uiPrepare.Get()) p->gameObject().SetActive(false);
    // The spawner sits on the wave object, so that object is made active before Init is called on
    // it.
    if (eng::GameObject* w = uiWave.Get()) {
        w->SetActive(true);
        if (UIWave* banner = w->GetComponent<UIWave>()) banner->previousState = EnemySpawner::SpawnState::WAITING;
    }
    spawner->Init();
    battleStage_ = spawner->currentLevelID;
    battleDifficulty_ = spawner->currentDifficulty;
    inBattle_ = true;
    if (UIBattle* b = uiBattle.Get()) {
        b->gameObject().SetActive(true);
        if (UIJoystick* j = b->joystick.Get()) j->Init(hero);
    }
    if (eng::GameObject* counter = uiCombo.Get()) {
        UIComboText* combo = counter->GetComponent<UIComboText>();
        std::shared_ptr<RoleSkill> chain = UIComboText::ChainOf(*hero);
        if (combo) {
            combo->player = eng::Ref<eng::GameObject>(&hero->gameObject());
            combo->Init(chain);
        }
        // The counter is shown only when it has its component and the hero has a chain to count;
        // otherwise it is hidden, even if the previous hero used it.
        counter->SetActive(combo && chain);
    }
    if (Camera2DFollow* f = camFollow.Get()) f->SetWaitingMode();
    eng::audio::Play(sound::BattleMusic(group->Chapter));
    Debug::Log("Battle started: stage " + std::to_string(battleStage_) + ", difficulty " + std::to_string(battleDifficulty_) +
               ", bread " + std::to_string(cost));
    return true;
}

// Takes a unit out of play. When checkPlayer is set and the unit is the controlled hero, the
// battle is lost: the result is shown, and the hero stays in Roles and out of the pool, so that
// RespawnPlayer can revive it or ExitBattle hand it back. Any other unit leaves the list and
// returns to the pool. Without a master there is no list to mind, so the unit is only returned.
void GameMaster::KillRole(Role& role, bool checkPlayer) {
    GameMaster* g = gm.Get();
    if (!g) {
        ObjectPoolManager::UnspawnRole(&role.gameObject());
        return;
    }
    if (checkPlayer && &role.gameObject() == g->Player.Get()) {
        if (UIBattle* b = g->uiBattle.Get()) b->gameObject().SetActive(false);
        Debug::Log("Battle lost: stage " + std::to_string(g->enemySpawner ? g->enemySpawner->currentLevelID : 0));
        ShowResult(BattleResult::Lose);
        return;
    }
    // Taken off the list before it is pooled, so that no loop over Roles meets a unit that has
    // already been put away.
    std::erase_if(g->Roles, [&role](const auto& ref) { return ref.Get() == &role.gameObject(); });
    ObjectPoolManager::UnspawnRole(&role.gameObject());
}

// Lets the fallen hero fight on as the same unit: revived, set to full health from its attributes,
// given the immune buff and started again. This works because KillRole leaves a fallen controlled
// hero in place.
void GameMaster::RespawnPlayer() {
    GameMaster* g = gm.Get();
    Role* hero = g ? g->PlayerRole.Get() : nullptr;
    if (!hero) return;
    hero->Revive();
    hero->SetHP(hero->Attributes.HP());
    hero->AddBuff(SkillsEffects::immune, 10, {0, 0}, hero, 0);
    hero->StartRole();
}

// Replaces the controlled unit with a new one built from the given record. The new unit takes over
// the old one's x and its place in the list, so the order of the row and the saved position still
// fit. Null means that no new unit was made.
Role* GameMaster::RespawnPlayer(Hero& hero) {
    if (!hero.HeroData) return nullptr;
    Role* old = PlayerRole.Get();
    float x = 0;
    // Starts as the end of the list, which is where the new unit goes if there is no old one to
    // replace.
    std::size_t index = Roles.size();
    if (old) {
        x = old->transform().Position().x;
        for (std::size_t i = 0; i < Roles.size(); ++i)
            if (Roles[i].Get() == &old->gameObject()) index = i;
        // checkPlayer is false because this removal is no defeat. KillRole erases the entry, so
        // index now names the gap it left: the last of 3 units had index 2, and 2 is then the end
        // of the shortened list.
        KillRole(*old, false);
        index = std::min(index, Roles.size());
    }
    const RoleData* data = DataManager::Instance().Roles().get(hero.HeroData->tid);
    if (!data) {
        Debug::LogError("RespawnPlayer: no role " + std::to_string(hero.HeroData->tid));
        return nullptr;
    }
    eng::GameObject* o = PlaceUnit(*data, x);
    if (!o) return nullptr;
    auto* role = o->GetComponent<Role>();
    SetAutoMove(*role, false);
    role->Init(*hero.HeroData, *data, RoleSide::Player, RoleConfig{}, 0);
    SetAutoControl(*role, inBattle_ && autoBattle);
    Tint(*role, kWhite);
    Roles.insert(Roles.begin() + static_cast<std::ptrdiff_t>(index), eng::Ref<eng::GameObject>(o));
    Player = eng::Ref<eng::GameObject>(o);
    PlayerRole = eng::Ref<Role>(role);
    if (Camera2DFollow* f = camFollow.Get()) f->target = Player;
    return role;
}

// Starts the slowed finish on the given unit when it was the last. The spawner must be in its
// WAITING state and no enemy may be left, judged by the battle screen's counter when that screen
// is shown and otherwise by searching the scene for enemies with health.
void GameMaster::CheckIsLast(Role& role) {
    EnemySpawner* spawner = enemySpawner.Get();
    if (!spawner || spawner->State() != EnemySpawner::SpawnState::WAITING) return;
    if (UIBattle* b = UIBattle::Shown()) {
        if (b->enemyCount > 0) return;
    } else {
        for (Role* r : eng::World::FindObjectsOfType<Role>())
            if (r->Side == RoleSide::Enemy && r->HP() > 0) return;
    }
    if (Camera2DFollow* f = camFollow.Get()) f->SetFatalityMode(&role.gameObject());
    eng::GameSpeed::SetBase(kFinishTimeScale);
    // The timer is named so that ExitBattle can cancel it; in that case ExitBattle restores the
    // speed itself.
    Invoke("EndFatality", kFinishLength, [this] { EndFatality(); });
}

void GameMaster::EndFatality() {
    eng::GameSpeed::SetBase(1);
    if (Camera2DFollow* f = camFollow.Get()) {
        f->SetWaitingMode();
        // The finish turned the camera to the fallen unit, so it is given back to the controlled
        // hero here.
        f->target = Player;
    }
}

void GameMaster::SloMo() {
    // No hit slow motion over the finish or another slow motion.
    if (eng::GameSpeed::base() != 1.f) return;
    eng::GameSpeed::SetBase(kSloMoTimeScale);
    if (CameraShake* s = camShake.Get()) s->Shake(0.1f, 0.1f);
    Invoke("SloMoEnd", kSloMoLength, [this] { SloMoEnd(); });
}

void GameMaster::SloMoEnd() {
    // Compares with the very constant SloMo stored, so the exact test works, and a speed that
    // something else has set since then is left alone.
    if (eng::GameSpeed::base() == kSloMoTimeScale) eng::GameSpeed::SetBase(1);
}

// Checks once a frame until Roles holds no enemy, then puts the spawner back into WAITING. An
// entry whose object is gone yields no role and does not hold up the wait.
eng::Routine GameMaster::WaitForNextWaveReady() {
    auto enemyLeft = [this] {
        return std::any_of(Roles.begin(), Roles.end(), [](const auto& ref) {
            const Role* r = RoleOf(ref);
            return r && r->Side == RoleSide::Enemy;
        });
    };
    while (enemyLeft()) co_await eng::NextFrame{};
    if (EnemySpawner* s = enemySpawner.Get()) s->state = EnemySpawner::SpawnState::WAITING;
}

// Only raises the event. The freezing and the pause screen are up to its listeners, and with none
// connected nothing happens.
void GameMaster::PauseGame(bool paused) { onPauseToggle(paused); }

// ---- rewards and stages ------------------------------------------------------------------------

void GameMaster::ClearLedger() {
    // The amounts, their check values and the backup copies describe the same rewards and are
    // cleared together; a backup left behind could bring back an amount from an earlier battle.
    BattleRewards.clear();
    BattleRewardsCount.clear();
    ledgerCopy.clear();
}

void GameMaster::AddBattleReward(Role* damageDealer, const Common::Reward& reward) {
    if (!damageDealer || damageDealer->Side != RoleSide::Player) return;
    // An amount must match its check value before it is added to. With 50 stored and then altered
    // to 5000, the check fails, the backup brings back 50, and a reward of 10 makes 60. Without a
    // backup the amount restarts at 0.
    if (std::int32_t* amount = BattleRewards.get(reward.type)) {
        const float* check = BattleRewardsCount.get(reward.type);
        if (!check || *check != Account::CheckValue(*amount)) {
            const std::int32_t* known = ledgerCopy.get(reward.type);
            Debug::LogError("Battle reward " + std::to_string(static_cast<int>(reward.type)) +
                            " failed its check; restored");
            *amount = known ? *known : 0;
        }
        // Added in 64 bits and then clamped, because the sum of two 32-bit amounts can overflow:
        // 2147483647 plus 10 stays at 2147483647.
        const std::int64_t sum = static_cast<std::int64_t>(*amount) + reward.amount;
        *amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    } else {
        BattleRewards[reward.type] = reward.amount;
    }
    // The check value and the backup are written from the final amount, after clamping, so the
    // next reward of this type finds all three in agreement.
    const std::int32_t now = BattleRewards[reward.type];
    BattleRewardsCount[reward.type] = Account::CheckValue(now);
    ledgerCopy[reward.type] = now;
}

// Leaves the battle for the menu. The ledger has to be paid before the row is rebuilt:
// SpawnAccountHeroes clears PlayerRole, and ControlledHero needs it to find who receives the
// experience. Removed units go on leaving after this returns, and the rebuild waits for them.
void GameMaster::ExitBattle() {
    Account& account = Account::Instance();
    account.Save();
    // A timer left pending would fire in the menu, where EndFatality would take the camera out of
    // its menu mode.
    CancelInvoke("EndFatality");
    CancelInvoke("SloMoEnd");
    eng::GameSpeed::SetBase(1);
    // Left through the result screen while the pause showed over it: the pause goes with the battle.
    if (UIPrepare* p = uiPrepare.Get())
        if (UIPause* pause = p->uIPause.Get(); pause && pause->gameObject().ActiveSelf()) pause->resumeGame();
    ObjectPoolManager::ClearPool();
    // From here on no listener of this battle hears of a kill, whatever the removals below set
    // off.
    onKillRoleToggle.Clear();

    // A copy, because KillRole erases from Roles. There are two passes so that every unit has
    // stopped before the first one leaves.
    const std::vector<eng::Ref<eng::GameObject>> units = Roles;
    for (const auto& ref : units)
        if (Role* r = RoleOf(ref)) r->Stop();
    for (const auto& ref : units) {
        Role* r = RoleOf(ref);
        if (!r) continue;
        // A unit whose removal already ended (the fallen controlled hero) is only handed back.
        if (r->Removed() || !r->gameObject().ActiveInHierarchy()) KillRole(*r, false);
        else r->BeginUnspawn(true);
    }

    bool credited = false;
    // Gems, gold and runes go to the account. REWARD_TYPE_AVATAR is paid as experience to the
    // controlled hero, if the player owns it. Other types are dropped when the ledger is cleared,
    // and credited stays false if nothing was paid, which spares the second save.
    for (const auto& [type, amount] : BattleRewards) {
        if (amount == 0) continue;
        switch (type) {
            case Common::REWARD_TYPE::REWARD_TYPE_DIAMOND: account.AddGem(amount); credited = true; break;
            case Common::REWARD_TYPE::REWARD_TYPE_GOLD: account.AddGold(amount); credited = true; break;
            case Common::REWARD_TYPE::REWARD_TYPE_MERCURY: account.AddRune(amount); credited = true; break;
            case Common::REWARD_TYPE::REWARD_TYPE_AVATAR:
                if (Hero* hero = ControlledHero()) {
                    hero->AddExp(amount);
                    credited = true;
                } else {
                    Debug::Log("Experience " + std::to_string(amount) + " dropped: the hero is not owned");
                }
                break;
            default: break;
        }
    }
    // The experience lives only in the hero record: one more save puts everything on disk.
    if (credited) account.Save();
    ClearLedger();
    inBattle_ = false;

    if (UIPrepare* p = uiPrepare.Get()) p->gameObject().SetActive(true);
    if (eng::GameObject* w = uiWave.Get()) w->SetActive(false);
    if (UIBattle* b = uiBattle.Get()) b->gameObject().SetActive(false);
    // The row cannot be built on the spot, since units sent off above may still be listed; the
    // routine waits for them.
    StartRoutine(SpawnAccountHeroes());
    if (Camera2DFollow* f = camFollow.Get()) f->SetMenuMode();
    eng::audio::Play(sound::kMenuMusic);
}

void GameMaster::SetBattleStage(const WaveGroup& waveGroup, int difficulty) {
    if (EnemySpawner* s = enemySpawner.Get()) s->SetStage(waveGroup.ID, difficulty);
    // A difficulty outside 1 to 3 gives an empty key, and the line then names the chapter without
    // a difficulty.
    const char* name = difficulty == 1 ? "KEY.DifficultyNormal" : difficulty == 2 ? "KEY.DifficultyElite"
                       : difficulty == 3                             ? "KEY.DifficultyEpic"
                                                                     : "";
    const std::string text = "<color=#FBCF18>" + Words("KEY.Chapter", {std::to_string(waveGroup.Chapter)}) + " " +
                             (*name ? Words(name) : std::string()) + "</color>     " +
                             Localization::GetString(waveGroup.Name) + "     <sprite name=\"Icon_Bread\">" +
                             std::to_string(waveGroup.ExpReward);
    if (UIPrepare* p = uiPrepare.Get()) p->SetStageInfo(text);
}

// Handles a cleared stage in two independent steps: a battle in progress is offered the next
// stage, and progress is recorded if the stage was the player's frontier at this difficulty.
// Replaying an earlier stage can therefore bring up the banner but earns no star.
void GameMaster::UnlockNextStage() {
    GameMaster* g = gm.Get();
    EnemySpawner* s = g ? g->enemySpawner.Get() : nullptr;
    Account& account = Account::Instance();
    if (!s || !account.Data) return;
    // The stage is clear: the banner offers the next stage of the chapter at once (one banner
    // however often the count is found at 0).
    if (g->InBattle()) {
        const WaveTable& waves = DataManager::Instance().Waves();
        const WaveGroup* current = waves.get(s->currentLevelID);
        // The next id may be missing or belong to the following chapter. Both rule out the banner,
        // so a chapter's last stage offers nothing.
        const WaveGroup* next = waves.get(s->currentLevelID + 1);
        if (current && next && next->Chapter == current->Chapter && !eng::World::FindObjectOfType<UINextStage>())
            ShowNextStageBanner(kNextStageSeconds);
    }
    // An account may have no stage record yet, and AddStar takes a reference, so an empty one is
    // made first.
    if (!account.Data->userStage) account.Data->userStage = std::make_unique<Server::UserStage>();
    const int d = s->currentDifficulty;
    const int f = StageProgress::Frontier(account.Data->userStage.get(), d);
    // Frontier 0 names no stage to credit. Any other value must equal the stage just cleared: with
    // the frontier at 5, clearing stage 3 changes nothing.
    if (f == 0 || f != s->currentLevelID) return;
    StageProgress::AddStar(*account.Data->userStage, d);
    account.Save();
    Debug::Log("Stage " + std::to_string(f) + " cleared at difficulty " + std::to_string(d));
    // When the following stage opens a chapter, the saved selection moves to it: if clearing stage
    // 7 leads to an id 8 whose Stage is 1, 8 is saved. Within a chapter the saved selection stays
    // as it was.
    if (const WaveGroup* next = DataManager::Instance().Waves().get(f + 1); next && next->Stage == 1) {
        eng::Prefs::SetInt("SelectedStage", f + 1);
        eng::Prefs::Save();
    }
}

// Drops what is left of the current stage. The spawner's routines stop first, so that they release
// nothing more while the listed enemies are sent away. WaitForNextWaveReady then sets the spawner
// to WAITING once the last enemy has left Roles.
void GameMaster::GoToNextStage() {
    EnemySpawner* s = enemySpawner.Get();
    if (!s) return;
    s->StopAllRoutines();
    for (const auto& ref : std::vector<eng::Ref<eng::GameObject>>(Roles))
        if (Role* r = RoleOf(ref); r && r->Side == RoleSide::Enemy) r->BeginUnspawn(true);
    // Removed enemies are no kills: the counter would hold the stage open for ever.
    if (UIBattle* b = UIBattle::Shown()) b->SetCount(0);
    StartRoutine(WaitForNextWaveReady());
}

// ---- upgrades ---------------------------------------------------------------------------------

void GameMaster::BuyTrophy(std::shared_ptr<Hero> hero, int slot, eng::Ref<eng::GameObject> fire) {
    // Returns at once; the purchase continues as a routine of this component, which is why the
    // arguments are moved into it instead of being referred to.
    StartRoutine(upgrades.BuyTrophy(std::move(hero), slot, std::move(fire)));
}

void GameMaster::PromoteHero(std::shared_ptr<Hero> hero, std::vector<eng::Ref<eng::GameObject>> trophies) {
    StartRoutine(upgrades.PromoteHero(std::move(hero), std::move(trophies)));
}

void GameMaster::PromoteHeroStars() { upgrades.PromoteHeroStars(); }

// ---- hero records ------------------------------------------------------------------------------

Common::Hero GameMaster::CreateHero(std::int32_t tid, std::int32_t rank, std::int32_t level, std::int32_t stars) {
    // A bare record without experience that belongs to no account. The row uses it for heroes not
    // owned, and skills and the spawner reach it through their createHero hooks.
    Common::Hero h;
    h.tid = tid;
    h.rank = rank;
    h.level = level;
    h.stars = stars;
    h.exp = 0;
    h.gs = 0;
    return h;
}

// ---- menus and notifications -------------------------------------------------------------------

namespace {
// An installed hook has full charge of opening the screen; only the fallback through the pool
// reports a missing one.
void OpenScreen(const std::string& name) {
    if (BattleScreens::open) BattleScreens::open(name);
    else if (!ObjectPoolManager::Take("UI/Prefabs/", name)) Debug::LogError("No screen " + name);
}
} // namespace

void GameMaster::ShowPatchNotes() {
    // When the notes cannot be loaded the method ends without a message of its own, rather than
    // opening a screen with nothing to show.
    if (!DataManager::Instance().LoadPatchNotes()) return;
    if (auto t = eng::Resources::LoadTemplate("UI/Prefabs/UIPatchNotes")) t->Instantiate();
    else Debug::LogError("No screen UI/Prefabs/UIPatchNotes");
}
void GameMaster::ShowStore() { OpenScreen("UIStore"); }
void GameMaster::ShowChapterSelector() { OpenScreen("UIChapterSelector"); }
void GameMaster::ShowOptions() { OpenScreen("UIOptions"); }
void GameMaster::ShowStarUpgrade() {
    // A star upgrade needs a hero record from the account, which a dark hero in the row does not
    // have.
    if (!ControlledHero()) {
        ShowTooltip(Words("KEY.TipUnlockFirst"));
        return;
    }
    OpenScreen("UIStarUpgrade");
}

// ---- purchases ---------------------------------------------------------------------------------

void GameMaster::IAPBuyProduct(const platform::Product& product) {
    Debug::Log("Purchased product: " + Words(product.descriptionKey, product.id));
    // A product may carry several payouts. Each currency payout of subtype "gem" is credited by
    // itself, and the others are passed over.
    for (const platform::ProductPayout& p : product.payouts) {
        if (p.type != platform::PayoutType::Currency || p.subtype != "gem") continue;
        // A quantity that is no whole number of gems an account can hold is a catalogue fault:
        // it is reported and credits nothing, rather than charging or wrapping around.
        if (!(p.quantity >= 1) || p.quantity > static_cast<double>(INT32_MAX)) {
            Debug::LogError("Product " + product.id + ": gem payout " + std::to_string(p.quantity) + " is not credited");
            continue;
        }
        // The test above, which NaN fails as well, keeps the value within 32 bits; converting a
        // double outside that range would be undefined.
        IAPBuyGem(static_cast<std::int32_t>(p.quantity));
    }
}

void GameMaster::IAPBuyGem(std::int32_t amount) {
    Debug::Log("Purchased gems: " + std::to_string(amount));
    Account& account = Account::Instance();
    account.AddGem(amount);
    // Saved straight away, so that paid gems do not wait for the next save elsewhere.
    account.Save();
}

// Empties the purchase service's queue of reports. A failed purchase only shows a tooltip; a
// completed one is looked up in the catalogue by its id, because the payouts to credit are read
// from there and not from the report.
void GameMaster::TakePurchaseReports() {
    platform::IPurchases& service = platform::Purchases();
    service.Drain([&service](const platform::PurchaseReport& r) {
        if (r.kind == platform::PurchaseReport::Kind::Failed) {
            Debug::Log("Purchase of " + r.productId + " failed: " + r.reason);
            ShowTooltip(Words("KEY.StorePurchaseFailed", "The purchase did not go through."));
            return;
        }
        const platform::Product* product = service.Catalog().Find(r.productId);
        if (!product) {
            Debug::LogError("Purchase of " + r.productId + " completed, but the catalogue has no such product; nothing is credited");
            return;
        }
        IAPBuyProduct(*product);
    });
}

void GameMaster::NotificationChannelRegister() { platform::NotificationChannelRegister(platform::Notifications()); }

void GameMaster::SendSystemNotification(const std::string& title, const std::string& body, std::int64_t fireUnixMillis) {
    // fireUnixMillis is taken as the time since the clock's epoch, so it is an absolute moment and
    // not a delay: 60000 means one minute after the epoch, not one minute from now.
    platform::SendSystemNotification(platform::Notifications(), title, body,
                                     platform::Clock::time_point(std::chrono::milliseconds(fireUnixMillis)));
}

// Offers the scene references and settings to the engine's field visitor by name. State that
// arises while playing, such as PlayerRole, heroPower or the ledger, is left out.
void GameMaster::Fields(eng::FieldVisitor& v) {
    v.Field("cameraMain", cameraMain);
    v.Field("mainCamera", mainCamera);
    v.Field("uiOverlay", uiOverlay);
    v.Field("uiWave", uiWave);
    v.Field("uiBattle", uiBattle);
    v.Field("uiPrepare", uiPrepare);
    v.Field("uiCombo", uiCombo);
    v.Field("spawnPoint", spawnPoint);
    v.Field("spawnDelay", spawnDelay);
    v.Field("autoBattle", autoBattle);
    v.Field("trophyFrame", trophyFrame);
}

// Makes the component and some of its methods available by name. The wrappers drop return values,
// so a StartBattle called by name shows a refusal only through its tooltip or log line.
void RegisterBattleComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<GameMaster>("GameMaster");
    ComponentRegistry::Method<GameMaster>("GameMaster", "StartBattle", [](GameMaster& g, const MethodArg&) { g.StartBattle(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "SwitchPlayer", [](GameMaster& g, const MethodArg& a) {
        // An argument that is not an int counts as a step of 0, which selects the current hero
        // again.
        g.SwitchPlayer(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
    ComponentRegistry::Method<GameMaster>("GameMaster", "EndFatality", [](GameMaster& g, const MethodArg&) { g.EndFatality(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "SloMoEnd", [](GameMaster& g, const MethodArg&) { g.SloMoEnd(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ExitBattle", [](GameMaster& g, const MethodArg&) { g.ExitBattle(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "GoToNextStage", [](GameMaster& g, const MethodArg&) { g.GoToNextStage(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ShowPatchNotes", [](GameMaster& g, const MethodArg&) { g.ShowPatchNotes(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ShowStore", [](GameMaster& g, const MethodArg&) { g.ShowStore(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ShowChapterSelector", [](GameMaster& g, const MethodArg&) { g.ShowChapterSelector(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ShowOptions", [](GameMaster& g, const MethodArg&) { g.ShowOptions(); });
    ComponentRegistry::Method<GameMaster>("GameMaster", "ShowStarUpgrade", [](GameMaster& g, const MethodArg&) { g.ShowStarUpgrade(); });
}

} // namespace wg
