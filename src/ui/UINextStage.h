#pragma once
// The next-stage banner: shown once the stage's enemy count has reached 0, it offers a button that
// moves the battle on to the next stage at once, and a slider that fills over its life time, after
// which it moves on by itself. Clearing the field (the spawner's end of stage) removes it.
//
// The banner is the pooled "UI/Prefabs/UINextStage". It subscribes to the spawner's end of stage
// once per spawner and keeps that subscription for its life: the listener holds a reference that
// reads as empty once the banner is destroyed, and acts only while the banner is showing, so a
// banner back in its pool, taken again or destroyed with the pools is never removed by a stale call.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
class Slider;
} // namespace eng

namespace wg {

class EnemySpawner;

class UINextStage : public eng::Component {
public:
    static constexpr const char* kTooltipKey = "KEY.NextStageUnlocked";  // "Next stage unlocked!"

    eng::Ref<eng::GameObject> nextStageButton;
    // A tooltip taken from a pool for the banner; returned with it. The text is shown on the
    // banner's own label meanwhile.
    eng::Ref<eng::GameObject> toolTipObject;
    eng::Ref<eng::Slider> counter;
    eng::Ref<eng::Label> toolTipText;

    // The slider counts from 0 to lifeTime; after lifeTime seconds of game time the battle moves on.
    void Init(float lifeTime);
    void timerEnds();
    // Moves on to the next stage and goes.
    void NextStage();
    // Cancels the timer and returns the tooltip and the banner to the pool.
    void Unspawn();
    bool Showing() const { return showing_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Subscribe(EnemySpawner& spawner);
    eng::Ref<EnemySpawner> subscribedTo_;
    bool showing_ = false;
    bool returning_ = false;  // Unspawn is taking it back (its OnDisable follows)
};

// Takes the banner from the pool and starts its timer; the banner, or nullptr when the template
// cannot be had.
UINextStage* ShowNextStageBanner(float lifeTime);

void RegisterNextStage();

} // namespace wg
