#pragma once
// The chapter selector: one entry per reachable chapter of the chosen difficulty, the most recent
// chapter first; an entry's start button makes its chapter's first stage the next battle's.
//
// Elite opens after 12 cleared Normal stages, Epic after 40; a locked difficulty's toggle does not
// react and shows its lock explanation (the toggle's child "Lock"). Epic progress counts from
// wave group 42 and lists only chapters above 6. Every wave-group lookup is checked: once a
// difficulty is fully cleared its frontier names no group, and the list then ends at the last one.
#include <string>

#include "data/Tables.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Label;
class Toggle;
class Transform;
} // namespace eng

namespace wg {

class UIChapterSelector : public eng::Component {
public:
    static constexpr int kEliteAfter = 12;  // Normal entries needed beyond which Elite opens
    static constexpr int kEpicAfter = 40;   // Normal entries needed beyond which Epic opens
    static constexpr int kEpicMinChapter = 6;
    static constexpr const char* kItemPath = "UI/Prefabs/";
    static constexpr const char* kItemName = "UIChapterSelectItem";

    eng::Ref<eng::GameObject> container;
    eng::Ref<eng::Toggle> normalToggle, eliteToggle, epicToggle;

    // Locks, switches and fills the list for the spawner's current difficulty.
    void Init();
    // Returns every entry under the container to the pool.
    void ClearList();
    // Adds the entries of `difficulty` (1 Normal, 2 Elite, 3 Epic).
    void FillChapters(int difficulty);
    void onNormalToggle(bool on) { OnToggle(normalToggle, 1, on); }
    void onEliteToggle(bool on) { OnToggle(eliteToggle, 2, on); }
    void onEpicToggle(bool on) { OnToggle(epicToggle, 3, on); }
    // 1, 2 or 3 for the first toggle that is on, else 0.
    int SelectedDifficulty() const;
    // Returns the screen to the pool (its close button).
    void Close();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void OnToggle(const eng::Ref<eng::Toggle>& toggle, int difficulty, bool on);
    void AddEntry(const WaveGroup& group, int newestChapter);
    // The toggles' animators wake after the selector and reset what Init fired: their looks are
    // fired again on the first frame.
    bool looksPending_ = false;
};

class UIChapterSelectItem : public eng::Component {
public:
    static constexpr const char* kStagePref = "SelectedStage";
    static constexpr const char* kDifficultyPref = "SelectedDifficulty";

    std::int32_t stageID = 0;
    std::int32_t stageDifficulty = 0;
    eng::Ref<eng::Button> stageStart;
    eng::Ref<eng::Label> stageNum, stageName, stageInfo, stageCost;

    // Shows `waveGroup` (a chapter's first stage) for the difficulty chosen on `parent`'s selector.
    void Init(const WaveGroup& waveGroup, eng::GameObject* parent);
    // The start button: the stage becomes the next battle's and is remembered; the selector closes.
    void StartStage();

    // "Max proggress: done/total" while the chapter is unfinished, else "Finished total/total".
    static std::string ProgressText(int done, int total);

    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Ref<eng::GameObject> selector_;
};

void RegisterChapterSelector();

} // namespace wg
