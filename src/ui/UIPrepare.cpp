/*
 * Drives the screen before a battle, where the player looks through heroes, sees the chosen stage
 * and unlocks new heroes. UIPrepare::Init reads the controlled hero from the battle master and
 * shows either the details of an owned hero or an unlock panel for a locked one, while Update
 * keeps the red dots current. UIUnlockHero offers a free or a paid unlock; both end in Unlock,
 * which adds the hero, respawns the unit and calls Init again. RegisterPrepareScreen makes both
 * components and the button actions known by name.
 */
#include "ui/UIPrepare.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/HeroLevelExp.h"
#include "battle/HeroStats.h"
#include "battle/HeroTrophies.h"
#include "battle/QualityFlag.h"
#include "battle/StageProgress.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/ResourcesLoader.h"
#include "ui/UIPause.h"
#include "ui/UiText.h"

namespace wg {

namespace {
void Show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.Get()) g->SetActive(on);
}
} // namespace

// Ten stars fill one tier and the next tier uses the next sprite. 10 gives ten "Star0", 11 gives
// one "Star1", and 20 gives ten "Star1". Below 1 the text is empty.
std::string UIPrepare::StarsText(int stars) {
    if (stars < 1) return "";
    const int k = (stars - 1) / 10;
    const int n = stars % 10 == 0 ? 10 : stars % 10;
    std::string out;
    for (int i = 0; i < n; ++i) out += "<sprite name=\"Star" + std::to_string(k) + "\">";
    return out;
}

void UIPrepare::Awake() {
    // The trophy panel is a template of its own, placed on the screen's left under the hero panel.
    if (!heroTrophies) {
        auto t = ResourcesLoader::LoadTemplate(kTrophiesPrefab);
        eng::GameObject* panel = t ? t->Instantiate(&transform()) : nullptr;
        if (HeroTrophies* ht = panel ? panel->GetComponent<HeroTrophies>() : nullptr) {
            heroTrophies = eng::Ref<HeroTrophies>(ht);
            // The panel's dot is the screen's first.
            eng::Transform* dot = panel->transform().Find("RedDot");
            // Update finds the dots by index: 0 for the trophy panel, 1 and 2 for the arrows. The
            // entry goes in even when the panel has no dot, because the arrows' dots would
            // otherwise sit one place too low.
            redDots.insert(redDots.begin(), eng::Ref<eng::GameObject>(dot ? &dot->gameObject() : nullptr));
        } else {
            Debug::LogError(std::string(kTrophiesPrefab) + ": template is missing or carries no HeroTrophies");
        }
    }
}

// True when an empty slot has gear the hero's level allows and the account's money covers, or when
// the hero can be promoted with its trophies and the account's gems. Without hero or account data
// nothing is on offer.
bool UIPrepare::HasUpgradeOnOffer(const Hero& hero) {
    if (!hero.HeroData) return false;
    const Account& account = Account::Instance();
    if (!account.Data) return false;
    const Common::Hero& h = *hero.HeroData;
    std::vector<bool> filled(Hero::kSlots, false);
    const GearTable& gears = DataManager::Instance().Gears();
    for (int slot = 0; slot < Hero::kSlots; ++slot) {
        filled[static_cast<std::size_t>(slot)] = hero.ItemAt(slot) != nullptr;
        if (filled[static_cast<std::size_t>(slot)]) continue;
        const GearData* gear = gears.get(hero.ExpectEquip(slot));
        if (gear && h.level >= gear->LevelRequirement && account.Data->money >= gear->BuyPrice) return true;
    }
    // Reached only after the loop has looked at all slots, so filled is complete here.
    return !hero.isFullQuality() && HeroUpgrades::HasRequiredTrophies(h.rank, filled) &&
           account.Data->gem >= HeroUpgrades::PromoteCost(h.rank);
}

void UIPrepare::Update() {
    // Skips dots that are missing, and touches the active state only when it changes, since this
    // runs in each frame.
    auto dot = [this](std::size_t i, bool on) {
        eng::GameObject* o = i < redDots.size() ? redDots[i].Get() : nullptr;
        if (o && o->ActiveSelf() != on) o->SetActive(on);
    };
    const HeroTrophies* t = heroTrophies.Get();
    dot(0, t && t->gameObject().ActiveSelf() && t->redDot);
    // The arrows: an owned hero beyond them with something on offer.
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm || redDots.size() < 2) return;
    const int pos = gm->PlayerRowPosition();
    bool before = false, after = false;
    int i = 0;
    for (const auto& ref : gm->Roles) {
        const Role* r = ref.Get() ? ref.Get()->GetComponent<Role>() : nullptr;
        if (!r || r->Side != RoleSide::Player) continue;
        // The index i counts player units, not entries of Roles, so that it can be compared with
        // pos. A hero the account does not own has no upgrade to offer but still takes a place.
        // With pos = 1, an offer at place 0 marks the previous arrow and one at place 2 the next.
        if (i != pos)
            if (std::shared_ptr<Hero> h = gm->upgrades.FindHero(r->ID()); h && HasUpgradeOnOffer(*h)) (i < pos ? before : after) = true;
        ++i;
    }
    // The arrow itself is checked as well, because Init hides it at the end of the row and a dot
    // must not show there.
    dot(1, before && previousHeroButton && previousHeroButton->ActiveSelf());
    dot(2, after && nextHeroButton && nextHeroButton->ActiveSelf());
}

void UIPrepare::OnEnable() {
    Show(eng::Ref<eng::GameObject>(uIPause ? &uIPause->gameObject() : nullptr), false);
    Show(blackHole, true);
    Show(bonfire, true);
}

void UIPrepare::OnDisable() { Show(bonfire, false); }

void UIPrepare::DeactivateBlackHole() {
    // Destroyed rather than hidden, because OnEnable would show a hidden one again.
    if (eng::GameObject* b = blackHole.Get()) eng::World::Destroy(b);
}

// Must run again whenever the controlled hero or its ownership changes, as Unlock does after
// adding a hero. Data on the controlled hero together with a unit means the hero is owned;
// otherwise the blocks for level and stage, the stats and the trophies are hidden. Does nothing
// without a battle master.
void UIPrepare::Init() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    Role* unit = gm->PlayerRole.Get();
    const Hero* hero = gm->ControlledHero();
    const std::string name = unit ? unit->Data.DisplayName : std::string();
    if (hero && hero->HeroData && unit) {
        Show(levelBlock, true);
        Show(stageBlock, true);
        if (eng::GameObject* panel = unlockHeroPanel.Get()) eng::World::Destroy(panel);
        // Cleared at once, since the object itself lives until the frame's end. A locked hero
        // shown before then gets a new panel instead of the dying one.
        unlockHeroPanel = {};
        if (QualityFlag* f = qualityFlag.Get()) f->Init(name, hero->HeroData->rank);
        SetText(heroStars, StarsText(hero->HeroData->stars));
        if (HeroLevelExp* l = heroLevelExp.Get()) l->Init(unit);
        InitStageInfo();
        if (HeroStats* s = heroStats.Get()) {
            s->gameObject().SetActive(true);
            s->Init(unit);
        }
        if (HeroTrophies* t = heroTrophies.Get()) {
            t->gameObject().SetActive(true);
            t->Init(unit);
        }
    } else {
        // A locked hero has no rank of its own yet, so the flag shows the rank 1 it would start
        // from.
        if (QualityFlag* f = qualityFlag.Get()) f->Init(name, 1);
        SetText(heroStars, "");
        Show(levelBlock, false);
        Show(stageBlock, false);
        // Kept while the player moves from one locked hero to another, so no second panel piles
        // up.
        if (!unlockHeroPanel.Get()) {
            auto t = ResourcesLoader::LoadTemplate("UI/Prefabs/UIUnlockHeroPanel");
            if (eng::GameObject* panel = t ? t->Instantiate() : nullptr) {
                panel->transform().SetParent(&transform(), false);
                panel->transform().SetSiblingIndex(0);
                unlockHeroPanel = eng::Ref<eng::GameObject>(panel);
            } else {
                Debug::LogError("UI/Prefabs/UIUnlockHeroPanel: template is missing or cannot be made");
            }
        }
        if (HeroTrophies* t = heroTrophies.Get()) t->gameObject().SetActive(false);
        if (HeroStats* s = heroStats.Get()) s->gameObject().SetActive(false);
    }

    // The arrows: the controlled hero's place among the row's player units.
    const int pos = gm->PlayerRowPosition();
    const int count = GameMaster::roles ? static_cast<int>(GameMaster::roles->size()) : 0;
    // With three roles, position 0 hides the previous arrow and position 2 hides the next one.
    Show(previousHeroButton, pos != 0);
    Show(nextHeroButton, pos + 1 != count);
}

// The saved choice is a wish: StageProgress::Choose gets it together with the account's progress
// and the wave table, and the stage it returns is the one used. A choice not yet saved counts as 0
// for both stage and difficulty. The battle master receives the result; the text is set here only
// to clear it when no wave group is found.
void UIPrepare::InitStageInfo() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    const Account& account = Account::Instance();
    const WaveTable& waves = DataManager::Instance().Waves();
    const StageChoice c = StageProgress::Choose(eng::Prefs::GetInt("SelectedStage", 0), eng::Prefs::GetInt("SelectedDifficulty", 0),
                                                account.Data ? account.Data->userStage.get() : nullptr, waves);
    const WaveGroup* group = waves.get(c.id);
    if (!group) {
        Debug::LogError("UIPrepare: no stage can be played (the wave table is empty)");
        SetStageInfo("");
        return;
    }
    gm->SetBattleStage(*group, c.difficulty);
}

void UIPrepare::SetStageInfo(const std::string& text) {
    stageInfo_ = text;
    SetText(stageInfoText, text);
}

void UIPrepare::Fields(eng::FieldVisitor& v) {
    v.Field("qualityFlag", qualityFlag);
    v.Field("heroStars", heroStars);
    v.Field("heroLevelExp", heroLevelExp);
    v.Field("stageInfoText", stageInfoText);
    v.Field("heroStats", heroStats);
    v.Field("heroTrophies", heroTrophies);
    v.Field("blackHole", blackHole);
    v.Field("nextHeroButton", nextHeroButton);
    v.Field("previousHeroButton", previousHeroButton);
    v.Field("bonfire", bonfire);
    v.Field("levelBlock", levelBlock);
    v.Field("stageBlock", stageBlock);
    v.ObjectRefs("redDots", redDots);
}

// ---- the unlock panel ------------------------------------------------------------------------------

namespace {
int OwnedHeroes() { return static_cast<int>(Account::Instance().Heroes.size()); }
} // namespace

// Free when no owned hero is below the rank required for the current number of heroes. Entries
// without data are passed over, and an account with no heroes gets the unlock free.
bool UIUnlockHero::FreeUnlock() const {
    const int required = RequiredRank(OwnedHeroes());
    for (const auto& h : Account::Instance().Heroes)
        if (h && h->HeroData && h->HeroData->rank < required) return false;
    return true;
}

// Sets up one of two offers and hides the button of the other. The choice is made once, when the
// panel starts, so the press handlers work out the condition or the price again.
void UIUnlockHero::Start() {
    const int owned = OwnedHeroes();
    const int required = RequiredRank(owned);
    auto bind = [](const eng::Ref<eng::GameObject>& o, std::function<void()> action) {
        eng::Button* b = o ? o->GetComponent<eng::Button>() : nullptr;
        if (!b) return;
        // Old listeners go first, so that one press runs one action and cannot unlock or charge
        // twice.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(action));
    };
    if (FreeUnlock()) {
        if (unlockInfo) unlockInfo->gameObject().SetActive(false);
        Show(unlockNowButton, false);
        bind(unlockButton, [this] { UnlockFree(); });
        Show(unlockButton, true);
    } else {
        Show(unlockButton, false);
        SetText(unlockInfo, Words("KEY.UnlockInfo", {"<color=" + QualityFlag::GetHeroRankColor(required) + ">" +
                                                     QualityFlag::GetHeroRankName(required) + "</color>"}) +
                                "\r\n" + Words("KEY.UnlockOr"));
        if (unlockInfo) unlockInfo->gameObject().SetActive(true);
        SetText(unlockNowButtonText, Words("KEY.UnlockNow", {"<sprite name=\"Icon_Gem\">" + std::to_string(UnlockCost(owned))}));
        bind(unlockNowButton, [this] { UnlockPaid(); });
        Show(unlockNowButton, true);
    }
}

void UIUnlockHero::UnlockFree() {
    // The heroes may have changed since Start showed the button, so the condition is tested again.
    if (FreeUnlock()) Unlock();
}

void UIUnlockHero::UnlockPaid() {
    // A negative amount spends gems, and the hero is unlocked only if AddGem accepts it. The price
    // comes from the number of heroes owned before this one is added.
    if (Account::Instance().AddGem(-UnlockCost(OwnedHeroes()))) Unlock();
}

// The order matters. The hero joins the account first, because the respawn works on the entry
// AddHero returns. Init follows, so that it finds the hero owned and swaps the unlock panel for
// the hero's details. The save comes last and thus contains the new hero.
void UIUnlockHero::Unlock() {
    GameMaster* gm = GameMaster::gm.Get();
    Role* unit = gm ? gm->PlayerRole.Get() : nullptr;
    if (!unit) return;
    Account& account = Account::Instance();
    if (unit->sharedMaterial) unit->sharedMaterial->color = {1, 1, 1, 1};
    Hero& hero = account.AddHero(GameMaster::CreateHero(unit->ID(), 1, 1, 1));
    Debug::Log("Hero " + std::to_string(unit->ID()) + " unlocked");
    gm->RespawnPlayer(hero);
    // Init removes the unlock panel, so the code after this call uses the account and no members
    // of this component.
    if (UIPrepare* p = gm->uiPrepare.Get()) p->Init();
    account.Save();
}

void UIUnlockHero::Fields(eng::FieldVisitor& v) {
    v.Field("unlockInfo", unlockInfo);
    v.Field("unlockNowButtonText", unlockNowButtonText);
    v.Field("unlockNowButton", unlockNowButton);
    v.Field("unlockButton", unlockButton);
}

// Needed before templates or buttons refer to these names. The actions look up the battle master
// at the moment of the press instead of keeping a pointer, so a press without one does nothing and
// a replaced one is picked up.
void RegisterPrepareScreen() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIPrepare>("UIPrepare");
    ComponentRegistry::Register<UIUnlockHero>("UIUnlockHero");
    // The screen's buttons reach the battle master through it.
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "StartBattle", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->StartBattle();
    });
    // The argument is the step along the row: 1 goes to the next hero, -1 to the previous one.
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "NextHero", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->SwitchPlayer(1);
    });
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "PreviousHero", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->SwitchPlayer(-1);
    });
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "ShowChapterSelector", [](UIPrepare&, const eng::MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->ShowChapterSelector();
    });
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "DeactivateBlackHole", [](UIPrepare& p, const eng::MethodArg&) {
        p.DeactivateBlackHole();
    });
}

} // namespace wg
