#pragma once
// Plays an animator controller on its object. Each frame, after the frame updates and resumed
// routines and before LateUpdate, every active and enabled animator advances its state, fires the
// events its clips pass, takes the first transition whose conditions hold and writes the pose.
//
// Rules the game relies on:
//  - A trigger stays set until a transition that tests it is taken; one set while no transition
//    listens stays armed and fires later.
//  - During a transition the source state keeps playing and is what GetCurrentClipName and
//    GetCurrentNormalizedTime report; after the transition's duration the target starts from its
//    beginning. No other transition is taken while one runs.
//  - Re-activating the object resets the animator to its default state and parameter defaults.
//    Disabling only the component stops evaluation and keeps the pose and every value; enabling it
//    again resumes where it stopped.
//  - Events fire once per pass of their time: on looping, and for each loop a long frame jumps
//    over (at most kMaxLoopsPerFrame loops per frame). Each event calls the method by name on every
//    component of the animator's object that has it registered, in component order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {

class AnimatedProperty;
class GameObject;

enum class AnimatorUpdateMode { Normal, Unscaled };

class Animator : public Component {
public:
    static constexpr int kMaxLoopsPerFrame = 8;

    // Serialized fields: "controller" (resource path without ".controller"), "speed" and
    // "updateMode" (0 normal, 1 unscaled).
    const std::string& controllerPath() const { return controllerPath_; }
    // Loads the controller (cached) and resets to its default state.
    void SetController(std::string_view path);
    const AnimatorController* controller() const { return controller_.get(); }
    bool HasController() const { return controller_ != nullptr; }

    float speed = 1;  // playback rate of every state
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int id) { SetTrigger(id, {}); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name), name); }
    void ResetTrigger(int id) { ResetTrigger(id, {}); }
    bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
    bool GetTrigger(int id) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int id, int value) { SetInteger(id, value, {}); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int id, bool value) { SetBool(id, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (cancelling a running transition); false when there is no such
    // state. The pose is written at the next evaluation.
    bool Play(std::string_view state, float normalizedTime = 0) { return Play(StringToHash(state), normalizedTime, state); }
    bool Play(int stateId, float normalizedTime = 0) { return Play(stateId, normalizedTime, {}); }

    // The clip of the current state ("" when there is none); during a transition, the source's.
    std::string_view GetCurrentClipName() const;
    std::string_view GetCurrentStateName() const;
    bool IsInState(std::string_view state) const { return GetCurrentStateName() == state; }
    // Time in the current state as a fraction of its clip (1.5 = half way through the second
    // loop); during a transition, the source state's.
    float GetCurrentNormalizedTime() const;
    bool IsInTransition() const { return next_ >= 0; }
    std::string_view GetNextStateName() const;
    // The controller's clips, in state order; the length of a clip by its name (0 when unknown).
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const;
    float GetClipLength(std::string_view clipName) const;

    // Advances by `seconds` (before `speed` applies) and writes the pose. The frame hook calls this; tools and tests may too.
    void Evaluate(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    struct Binding {
        Ref<GameObject> object;
        Ref<Component> component;     // the owner of a sprite or float channel
        AnimatedProperty* property = nullptr;
        int lastSprite = -1;
        bool missing = false;         // reported once
    };
    struct StateBindings {
        std::vector<Binding> curves;  // one per curve of the state's clip
        bool built = false;
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    // The string forms pass the name along so that warnings can name it.
    void SetTrigger(int id, std::string_view name);
    void ResetTrigger(int id, std::string_view name);
    void SetInteger(int id, int value, std::string_view name);
    void SetFloat(int id, float value, std::string_view name);
    void SetBool(int id, bool value, std::string_view name);
    bool Play(int stateId, float normalizedTime, std::string_view name);

    void LoadController();
    void ResetToDefaults();
    void EnterState(int state, double startTime);
    // Advances the current state, firing the events passed; false when an event handler reset,
    // disabled, deactivated or destroyed the animator or made it jump.
    bool Advance(float dt);
    bool FireEvents(const AnimatorState& st, double from, double to, bool includeFrom);
    bool CallEvent(const AnimationClip& clip, const AnimationEvent& ev);
    int FindTransition(float prevNormalized, float normalized) const;
    bool ExitTimeReached(const AnimatorTransition& t, float prev, float now) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void StartTransition(int index);
    void ApplyPose();
    void Bind(StateBindings& sb, const AnimationClip& clip);
    Value* Param(int id, AnimatorParameterType type, std::string_view name);
    const Value* Param(int id, AnimatorParameterType type) const;
    float Normalized(const AnimatorState& st, double time) const;

    std::string controllerPath_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<StateBindings> bindings_;
    int current_ = -1;
    std::string loadedPath_;
    double time_ = 0;            // seconds in the current state, unwrapped
    bool entered_ = false;       // the current state has not advanced yet (events at its start pending)
    int next_ = -1;              // target of the running transition
    int transition_ = -1;
    float transitionElapsed_ = 0;
    uint32_t epoch_ = 0;         // bumped on every reset and jump, so event handlers can be detected
    bool keepState_ = false;     // the last OnDisable came from disabling the component only
    bool loaded_ = false;
    uint32_t activeIndex_ = UINT32_MAX;
    friend struct AnimatorSystem;
};

// Registers the animation components with the component registry.
void RegisterAnimComponents();

} // namespace eng
