#pragma once
// The preparation screen shown between battles: the controlled hero with its quality flag, stars,
// level and stats, the stage the next battle plays (with its bread price), the start button and
// the arrows that switch heroes. A hero on offer that the player does not own carries the unlock
// panel instead of its level and stage. Init refreshes the screen whenever the controlled hero
// changes and after each battle; it also chooses the next battle's stage from the stored choice
// and the account's progress.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Image;
class Label;
} // namespace eng

namespace wg {

class Hero;
class HeroLevelExp;
class HeroStats;
class HeroTrophies;
class QualityFlag;
class UIPause;

class UIPrepare : public eng::Component {
public:
    eng::Ref<QualityFlag> qualityFlag;
    eng::Ref<eng::Label> heroStars;
    eng::Ref<HeroLevelExp> heroLevelExp;
    eng::Ref<eng::Label> stageInfoText;
    eng::Ref<HeroStats> heroStats;
    eng::Ref<HeroTrophies> heroTrophies;
    eng::Ref<eng::GameObject> blackHole;
    eng::Ref<UIPause> uIPause;  // the battle's pause screen, hidden whenever this screen shows
    eng::Ref<eng::GameObject> nextHeroButton, previousHeroButton;
    eng::Ref<eng::GameObject> unlockHeroPanel;
    eng::Ref<eng::GameObject> bonfire;
    // The red dots: [0] on the trophy panel (something to buy or promote there), [1] on the
    // previous-hero arrow and [2] on the next-hero arrow (an owned hero on that side of the row has
    // something to buy or promote).
    std::vector<eng::Ref<eng::GameObject>> redDots;  // the dot images' objects
    // The blocks shown for an owned hero only.
    eng::Ref<eng::GameObject> levelBlock, stageBlock;

    static constexpr const char* kTrophiesPrefab = "UI/Prefabs/UITrophies";

    void Init();
    // Chooses the next battle's stage ("SelectedStage", "SelectedDifficulty" and the progress)
    // and hands it to the battle master.
    void InitStageInfo();
    void SetStageInfo(const std::string& text);
    const std::string& StageInfo() const { return stageInfo_; }
    // The stars as sprite tags: stars mod 10 (10 for a multiple of 10) of "Star<k>", k = (stars - 1) / 10.
    static std::string StarsText(int stars);
    void DeactivateBlackHole();
    // Whether an owned hero could spend something on its trophy panel now: a trophy its level and
    // the coins allow, or a promotion its trophies and the gems allow.
    static bool HasUpgradeOnOffer(const Hero& hero);

    void Awake() override;
    void Update() override;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    std::string stageInfo_;
};

// The unlock panel of a hero on offer: free once every owned hero reaches the required rank
// (owned heroes x 3 + 2), or paid in gems (owned heroes x 100 + 100).
class UIUnlockHero : public eng::Component {
public:
    eng::Ref<eng::Label> unlockInfo, unlockNowButtonText;
    eng::Ref<eng::GameObject> unlockNowButton, unlockButton;

    static int RequiredRank(int ownedHeroes) { return ownedHeroes * 3 + 2; }
    static int UnlockCost(int ownedHeroes) { return ownedHeroes * 100 + 100; }
    bool FreeUnlock() const;

    void Start() override;
    // The two unlocks; the paid one does nothing when the gems do not suffice.
    void UnlockFree();
    void UnlockPaid();
    void Fields(eng::FieldVisitor& v) override;

private:
    void Unlock();
};

void RegisterPrepareScreen();

} // namespace wg
