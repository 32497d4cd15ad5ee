#pragma once
// GameMaster: the controller of the main scene. Between battles it lays out the row of heroes (the
// owned ones, then the heroes on offer, dark) and lets the player choose the one to control; it
// starts a battle against the chosen stage and charges its bread, keeps the loot of the running
// battle, reacts to the controlled hero's death, brings it back, rebuilds it after upgrades, plays
// the slow-motion finish after the last enemy, unlocks the next stage and credits the loot when the
// player leaves the battle.
//
//   Row loading  -> Preparation (row built) -> Battle (StartBattle with enough bread)
//   Battle -> Finish (last enemy fell after every enemy came) -> Battle (1.5 s later)
//   Battle -> Defeat (controlled hero fell) -> Battle (resurrection) or Row loading (exit)
//   Battle -> Row loading (ExitBattle, from the result or pause screen)
//
// There is one battle master, on the scene object tagged "GM"; GameMaster::gm reaches it. It wires
// the hooks through which units, skills, the spawner and the camera reach it when it starts, and
// clears them when it goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/Event.h"
#include "account/Hero.h"
#include "account/SaveData.h"
#include "battle/HeroProgression.h"
#include "data/Enums.h"
#include "data/Reward.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/serial/OrderedMap.h"

namespace eng {
class Camera;
class GameObject;
class Material;
class Transform;
} // namespace eng

namespace wg {

namespace platform {
struct Product;
} // namespace platform

class Account;
class Camera2DFollow;
class CameraShake;
class EnemySpawner;
class HeroPower;
class Role;
struct RoleData;
class UIBattle;
class UIPrepare;
class UIWave;
struct WaveGroup;

// What the battle master asks of the screens that are not its own: the pop-up texts and dialogs of
// the currency bar, and closing open pop-up windows. Unset, a tooltip is logged and a dialog is
// answered "Cancel" (nothing is bought without a player to confirm it).
struct BattleScreens {
    static inline std::function<void(const std::string& text)> tooltip;
    // A blocking confirmation: `onOk` runs when the player confirms.
    static inline std::function<void(const std::string& text, std::function<void()> onOk)> confirm;
    static inline std::function<void()> hidePopups;
    // The menu screens; unset, the template is taken from the pool under "UI/Prefabs/".
    static inline std::function<void(const std::string& name)> open;
    // A result screen was shown (won or lost): autoplay and tests look at it.
    static inline std::function<void(BattleResult)> resultShown;
    static void Reset();
};

class GameMaster : public eng::Component {
public:
    using PauseCallback = std::function<void(bool paused)>;
    using KillRoleCallback = std::function<void(Role& role)>;

    static constexpr int kBreadGemPrice = 10;
    static constexpr int kBreadBought = 5;
    static constexpr float kFinishTimeScale = 0.2f;
    static constexpr float kFinishLength = 1.5f;
    static constexpr float kSloMoTimeScale = 0.11f;
    static constexpr float kSloMoLength = 0.1f;
    static constexpr float kRowSpacing = 2.5f;
    static constexpr float kNextStageSeconds = 10.f;  // the next-stage banner's own timer

    // ---- scene references
    eng::Ref<eng::GameObject> cameraMain;  // carries the follow camera
    eng::Ref<eng::Camera> mainCamera;      // the result screens' canvas camera
    eng::Ref<eng::GameObject> uiOverlay;
    eng::Ref<eng::GameObject> uiWave;      // carries the enemy spawner and the wave banner
    eng::Ref<UIBattle> uiBattle;
    eng::Ref<UIPrepare> uiPrepare;
    eng::Ref<eng::GameObject> uiCombo;     // may be absent
    eng::Ref<eng::GameObject> spawnPoint;  // not read
    std::int32_t spawnDelay = 2;           // not read
    std::shared_ptr<eng::Material> stoneMaterial;
    // The trophy slots' frame sprite by item quality (index quality - 1; index 0 also frames the
    // items not bought yet).
    std::vector<std::string> trophyFrame;

    // ---- shared state
    static inline eng::Ref<GameMaster> gm;
    static inline std::vector<eng::Ref<eng::GameObject>>* roles = nullptr;  // the same list as Roles
    static inline eng::Ref<CameraShake> camShake;
    // The loot of the running battle, in the order each kind was first gathered, and the check
    // value of each amount (outside edits of an amount are undone).
    static inline eng::OrderedMap<Common::REWARD_TYPE, std::int32_t> BattleRewards;
    static inline eng::OrderedMap<Common::REWARD_TYPE, float> BattleRewardsCount;

    std::shared_ptr<HeroPower> heroPower;  // the running battle's power meter
    eng::Ref<eng::GameObject> Player;      // the hero under the player's control
    eng::Ref<Role> PlayerRole;
    std::vector<eng::Ref<eng::GameObject>> Roles;  // every live unit of the scene
    eng::Ref<Camera2DFollow> camFollow;
    eng::Ref<EnemySpawner> enemySpawner;
    Event<bool> onPauseToggle;
    Event<Role&> onKillRoleToggle;

    // Whether the controlled hero fights under automatic control (autoplay).
    bool autoBattle = false;
    // Trophies, quality promotion and stars of the heroes; they rebuild the controlled hero.
    HeroUpgrades upgrades;

    // ---- the hero row and the battle
    eng::Routine SpawnAccountHeroes();
    void SwitchPlayer(int posDX);
    // False when the battle did not start (not enough bread, an unowned hero, no stage).
    bool StartBattle();
    static void KillRole(Role& role, bool checkPlayer);
    static void RespawnPlayer();
    Role* RespawnPlayer(Hero& hero);
    void CheckIsLast(Role& role);
    void EndFatality();
    void SloMo();
    void SloMoEnd();
    eng::Routine WaitForNextWaveReady();
    void PauseGame(bool paused);

    // ---- rewards and stages
    static void AddBattleReward(Role* damageDealer, const Common::Reward& reward);
    // The amount of a kind gathered in the running battle (0 when none).
    static std::int32_t Gathered(Common::REWARD_TYPE type) {
        const std::int32_t* v = BattleRewards.get(type);
        return v ? *v : 0;
    }
    void ExitBattle();
    void SetBattleStage(const WaveGroup& waveGroup, int difficulty);
    static void UnlockNextStage();
    void GoToNextStage();

    // ---- upgrades (the routines run on the battle master)
    void BuyTrophy(std::shared_ptr<Hero> hero, int slot, eng::Ref<eng::GameObject> fire);
    void PromoteHero(std::shared_ptr<Hero> hero, std::vector<eng::Ref<eng::GameObject>> trophies);
    void PromoteHeroStars();

    // ---- purchases (the in-app purchase service reports, the battle master credits)
    // A completed purchase: logs it and credits each currency payout of subtype "gem".
    static void IAPBuyProduct(const platform::Product& product);
    static void IAPBuyGem(std::int32_t amount);
    // Takes the purchase reports queued since the last frame; runs every frame on the main thread.
    static void TakePurchaseReports();

    // ---- hero records
    static Common::Hero CreateHero(std::int32_t tid, std::int32_t rank, std::int32_t level, std::int32_t stars);
    // The account's wrapper of the controlled unit's hero, or null for a hero the account does not own.
    Hero* ControlledHero() const;

    // ---- menu openers and notifications
    void ShowPatchNotes();
    void ShowStore();
    void ShowChapterSelector();
    void ShowOptions();
    void ShowStarUpgrade();
    // The frame sprite of an item of `quality` (1..7); `bought` false gives the frame of items not
    // bought yet. Without a battle master the built-in frames are used.
    static std::string TrophyFrame(std::int32_t quality, bool bought);
    // The menu key (Escape, a gamepad's Start): during a battle it opens the pause screen, or
    // closes it when it shows; between battles it opens the options screen.
    void MenuKey();
    void NotificationChannelRegister();
    void SendSystemNotification(const std::string& title, const std::string& body, std::int64_t fireUnixMillis);

    // The controlled hero's place among the row's player units (0 when it is not there).
    int PlayerRowPosition() const;

    // ---- state for screens, autoplay and tests
    bool InBattle() const { return inBattle_; }
    bool RowReady() const { return rowReady_; }
    // The stage and difficulty the last battle started with, and its start in game seconds.
    int BattleStage() const { return battleStage_; }
    int BattleDifficulty() const { return battleDifficulty_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void InstallHooks();
    static void ClearLedger();
    eng::GameObject* PlaceUnit(const RoleData& data, float x);
    bool BuyBread();

    int pauseListener_ = -1;
    bool inBattle_ = false;
    bool rowReady_ = false;
    int battleStage_ = 0;
    int battleDifficulty_ = 0;
};

// Registers GameMaster and its callable methods.
void RegisterBattleComponents();

} // namespace wg
