/*
 * Lists the chapters the player can start in the chosen difficulty and hands the picked one to the
 * battle. Showing the screen runs Init, which sets the locks from the cleared Normal stages, puts
 * the toggles on the spawner's difficulty and fills the list; later toggle changes refill it
 * through OnToggle. Entries are pooled objects that read their difficulty from the selector's
 * toggles while they are filled in, so the toggles must be set before the list is built. An
 * entry's button ends in StartStage, which stores the choice and returns the selector to the pool.
 */
#include "ui/UIChapterSelector.h"

#include <algorithm>
#include <vector>

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/StageProgress.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/Words.h"
#include "ui/UICurrency.h"
#include "ui/UIToolTip.h"
#include "ui/UiText.h"
#include "waves/EnemySpawner.h"

namespace wg {

namespace {

// Null while the account has no data or no stage record. The account keeps ownership, so the
// pointer is fetched anew for each use and not stored.
const Server::UserStage* Progress() {
    const Account& a = Account::Instance();
    return a.Data ? a.Data->userStage.get() : nullptr;
}

// The group id the difficulty's next stage would have (no entries, so group 1, for difficulty 0).
int NextId(int difficulty) {
    // A frontier of 0 or less becomes group 1, while 7 stays 7. The result is not checked against
    // the wave table.
    const int frontier = StageProgress::Frontier(Progress(), difficulty);
    return frontier > 0 ? frontier : 1;
}

// Looks the tooltip renderer up but does not add one, so AddLockTooltip has to run first for the
// explanation to follow the lock. A missing "Lock" child or renderer is simply skipped.
void SetLock(eng::Toggle* t, bool usable) {
    if (!t) return;
    t->interactable = usable;
    if (eng::Transform* lock = t->transform().Find("Lock")) lock->gameObject().SetActive(!usable);
    // A locked difficulty explains itself while pressed.
    if (UIToolTipRenderer* r = t->gameObject().GetComponent<UIToolTipRenderer>()) r->SetEnabled(!usable);
}

// The press-and-hold explanation of a difficulty's lock.
void AddLockTooltip(eng::Toggle* t, const char* key, const char* english, int cleared) {
    if (!t) return;
    // A renderer already on the toggle is reused, so that SetLock and this function work on the
    // same one.
    UIToolTipRenderer* r = t->gameObject().GetComponent<UIToolTipRenderer>();
    if (!r) r = t->gameObject().AddComponent<UIToolTipRenderer>();
    r->text = Fill(Words(key, english), std::to_string(cleared));
}

} // namespace

// ---- the selector ----

void UIChapterSelector::Awake() {
    // The listeners hold a Ref and resolve it when called, so a toggle that outlives the selector
    // calls nothing.
    eng::Ref<UIChapterSelector> self(this);
    auto bind = [&](eng::Toggle* t, void (UIChapterSelector::*handler)(bool)) {
        if (!t) return;
        t->onValueChanged.AddListener([self, handler](bool on) {
            if (UIChapterSelector* s = self.Get()) (s->*handler)(on);
        });
    };
    bind(normalToggle.Get(), &UIChapterSelector::onNormalToggle);
    bind(eliteToggle.Get(), &UIChapterSelector::onEliteToggle);
    bind(epicToggle.Get(), &UIChapterSelector::onEpicToggle);
    // The locks open on a strict comparison, normal > kEliteAfter: with 12, the first count that
    // opens Elite is 13, hence the + 1 in the text. Epic shows 41 in the same way.
    AddLockTooltip(eliteToggle.Get(), "KEY.ChapterEliteLocked", "Clear {0} Normal stages to unlock Elite.", kEliteAfter + 1);
    AddLockTooltip(epicToggle.Get(), "KEY.ChapterEpicLocked", "Clear {0} Normal stages to unlock Epic.", kEpicAfter + 1);
    UICurrency::AddTo(gameObject());
}

void UIChapterSelector::OnEnable() { Init(); }
void UIChapterSelector::OnDisable() { ClearList(); }

void UIChapterSelector::Init() {
    // Both locks depend on difficulty 1 alone; cleared Elite stages do not count toward Epic.
    const int normal = StageProgress::Cleared(Progress(), 1);
    SetLock(normalToggle.Get(), true);
    SetLock(eliteToggle.Get(), normal > kEliteAfter);
    SetLock(epicToggle.Get(), normal > kEpicAfter);

    int d = 1;
    if (GameMaster* g = GameMaster::gm.Get())
        if (EnemySpawner* s = g->enemySpawner.Get()) d = s->currentDifficulty;
    // A difficulty outside 1 to 3 falls back to Normal, which also keeps toggles[d - 1] below
    // within the array.
    if (d < 1 || d > 3) d = 1;
    // Off first, then on: a toggle group keeps one of them on at every step.
    const eng::Ref<eng::Toggle>* toggles[] = {&normalToggle, &eliteToggle, &epicToggle};
    for (int i = 0; i < 3; ++i)
        if (eng::Toggle* t = toggles[i]->Get(); t && i + 1 != d) t->SetIsOnWithoutNotify(false);
    if (eng::Toggle* t = toggles[d - 1]->Get()) t->SetIsOnWithoutNotify(true);

    ClearList();
    // Filled directly because OnToggle ignores a missing or locked toggle: with the spawner on 2
    // while Elite is locked, this call is the one that lists the Elite chapters. For a usable
    // toggle that is on, the handlers below clear and fill the list again.
    FillChapters(d);
    onNormalToggle(normalToggle.Get() && normalToggle->isOn());
    onEliteToggle(eliteToggle.Get() && eliteToggle->isOn());
    onEpicToggle(epicToggle.Get() && epicToggle->isOn());
    looksPending_ = true;
}

void UIChapterSelector::Update() {
    if (!looksPending_) return;
    looksPending_ = false;
    // Locked toggles get no trigger, matching OnToggle, which ignores them too.
    for (eng::Toggle* t : {normalToggle.Get(), eliteToggle.Get(), epicToggle.Get()}) {
        if (!t || !t->interactable) continue;
        if (auto* anim = t->gameObject().GetComponent<eng::Animator>()) anim->SetTrigger(t->isOn() ? "On" : "Off");
    }
}

// When the player switches difficulty, one toggle goes off and another on. Just the one going on
// rebuilds the list; the other only plays its "Off" look.
void UIChapterSelector::OnToggle(const eng::Ref<eng::Toggle>& toggle, int difficulty, bool on) {
    eng::Toggle* t = toggle.Get();
    if (!t || !t->interactable) return;
    eng::Animator* anim = t->gameObject().GetComponent<eng::Animator>();
    if (on) {
        if (anim) anim->SetTrigger("On");
        ClearList();
        FillChapters(difficulty);
    } else if (anim) {
        anim->SetTrigger("Off");
    }
}

int UIChapterSelector::SelectedDifficulty() const {
    if (normalToggle.Get() && normalToggle->isOn()) return 1;
    if (eliteToggle.Get() && eliteToggle->isOn()) return 2;
    if (epicToggle.Get() && epicToggle->isOn()) return 3;
    return 0;
}

void UIChapterSelector::ClearList() {
    eng::GameObject* c = container.Get();
    if (!c) return;
    std::vector<eng::GameObject*> entries;
    eng::Transform& t = c->transform();
    // Inactive children and children without the entry component stay, so the container's fixed
    // content survives a refill.
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        eng::GameObject& child = t.GetChild(i)->gameObject();
        if (child.ActiveSelf() && child.GetComponent<UIChapterSelectItem>()) entries.push_back(&child);
    }
    // Returning moves the entry to the pool's object, so the children are gathered first.
    for (eng::GameObject* e : entries) ObjectPoolManager::Unspawn(e);
}

void UIChapterSelector::FillChapters(int difficulty) {
    const WaveTable& waves = DataManager::Instance().Waves();
    const bool epic = difficulty == 3;
    const int lowest = epic ? StageProgress::kEpicFirstGroup : 1;
    // The frontier, or below it the last group that exists: a fully cleared difficulty's
    // frontier names no group.
    const int last = StageProgress::ExistingAtOrBelow(NextId(difficulty), lowest, waves);
    if (last == 0) return;
    // The lookup needs no end check: last names an existing group once 0 has been ruled out above.
    const int newest = waves.find(last)->second.Chapter;
    // Walks the ids downward and keeps just the Stage 1 group of each chapter. With ids rising by
    // chapter, a Normal frontier at the third stage of chapter 4 adds chapters 4, 3, 2 and 1. Gaps
    // in the ids are skipped.
    for (int id = last; id >= lowest; --id) {
        auto it = waves.find(id);
        if (it == waves.end()) continue;
        const WaveGroup& g = it->second;
        if (g.Stage != 1 || (epic && g.Chapter <= kEpicMinChapter)) continue;
        AddEntry(g, newest);
    }
}

void UIChapterSelector::AddEntry(const WaveGroup& group, int newestChapter) {
    eng::GameObject* c = container.Get();
    if (!c) return;
    eng::GameObject* obj = ObjectPoolManager::Take(kItemPath, kItemName);
    if (!obj) {
        Debug::LogError(std::string("No list entry ") + kItemPath + kItemName);
        return;
    }
    obj->transform().SetParent(&c->transform(), false);
    // After the container's first child, the most recent chapter first.
    const size_t at = static_cast<size_t>(std::max(1, newestChapter - group.Chapter + 1));
    // With newest chapter 5, chapter 5 goes to index 1 and chapter 3 to index 3. The entry is
    // already a child at this point, so ChildCount() - 1 is the last valid index; it caps a
    // position that skipped chapters have made too high.
    obj->transform().SetSiblingIndex(std::min(at, c->transform().ChildCount() - 1));
    if (auto* item = obj->GetComponent<UIChapterSelectItem>()) item->Init(group, &gameObject());
    else Debug::LogError("The list entry has no UIChapterSelectItem");
}

void UIChapterSelector::Close() { ObjectPoolManager::Unspawn(&gameObject()); }

void UIChapterSelector::Fields(eng::FieldVisitor& v) {
    v.Field("container", container);
    v.Field("normalToggle", normalToggle);
    v.Field("eliteToggle", eliteToggle);
    v.Field("epicToggle", epicToggle);
}

// ---- the list entry ----

std::string UIChapterSelectItem::ProgressText(int done, int total) {
    // The finished text takes the total twice because done can exceed it, once the frontier lies
    // in a later chapter.
    const std::string t = std::to_string(total);
    return done < total ? Words("KEY.ChapterProgress", {std::to_string(done), t}) : Words("KEY.ChapterFinished", {t, t});
}

void UIChapterSelectItem::Init(const WaveGroup& waveGroup, eng::GameObject* parent) {
    stageID = waveGroup.ID;
    selector_ = eng::Ref<eng::GameObject>(parent);
    const UIChapterSelector* s = parent ? parent->GetComponent<UIChapterSelector>() : nullptr;
    stageDifficulty = s ? s->SelectedDifficulty() : 0;

    if (eng::Button* b = stageStart.Get()) {
        // A pooled entry keeps its button between uses; without the removal, each refill would add
        // another StartStage call per click.
        b->onClick.RemoveAllListeners();
        eng::Ref<UIChapterSelectItem> self(this);
        b->onClick.AddListener([self] {
            if (UIChapterSelectItem* item = self.Get()) item->StartStage();
        });
    }

    SetText(stageNum, Words("KEY.Chapter", {std::to_string(waveGroup.Chapter)}));
    SetText(stageName, Localization::GetString(waveGroup.Name));
    int total = 0;
    for (const auto& [id, g] : DataManager::Instance().Waves())
        if (g.Chapter == waveGroup.Chapter) ++total;
    // The distance from the chapter's first id to the frontier is the number of stages done:
    // frontier 7 and first id 5 give 2. This relies on a chapter's ids being consecutive. The
    // frontier is not lowered to an existing group as in FillChapters, so the last chapter can
    // reach its total.
    const int done = NextId(stageDifficulty) - waveGroup.ID;
    SetText(stageInfo, ProgressText(done, total));
    SetText(stageCost, "Cost: <sprite name=\"Icon_Bread\">" + std::to_string(waveGroup.ExpReward));
}

void UIChapterSelectItem::StartStage() {
    // The group is looked up again: the tables may have been reloaded since the list was filled.
    const WaveTable& waves = DataManager::Instance().Waves();
    auto it = waves.find(stageID);
    if (it == waves.end()) {
        Debug::LogError("No wave group " + std::to_string(stageID));
    } else {
        if (GameMaster* g = GameMaster::gm.Get()) g->SetBattleStage(it->second, stageDifficulty);
        eng::Prefs::SetInt(kStagePref, stageID);
        eng::Prefs::SetInt(kDifficultyPref, stageDifficulty);
        eng::Prefs::Save();
    }
    // Reached after a failed lookup as well: the selector closes, but the battle stage and the
    // preferences stay as they were.
    if (eng::GameObject* sel = selector_.Get()) ObjectPoolManager::Unspawn(sel);
}

void UIChapterSelectItem::Fields(eng::FieldVisitor& v) {
    v.Field("stageID", stageID);
    v.Field("stageDifficulty", stageDifficulty);
    v.Field("stageStart", stageStart);
    v.Field("stageNum", stageNum);
    v.Field("stageName", stageName);
    v.Field("stageInfo", stageInfo);
    v.Field("stageCost", stageCost);
}

void RegisterChapterSelector() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIChapterSelector>("UIChapterSelector");
    ComponentRegistry::Register<UIChapterSelectItem>("UIChapterSelectItem");
    // Close is the one action registered by name; the toggles and the start buttons are wired in
    // code.
    ComponentRegistry::Method<UIChapterSelector>("UIChapterSelector", "Close",
                                                 [](UIChapterSelector& s, const eng::MethodArg&) { s.Close(); });
}

} // namespace wg
