/*
 * Plays controller states on a game object: each frame it advances the current state's time, calls
 * the clip events passed on the way, looks for a transition and writes the pose. AnimatorSystem
 * runs the enabled animators from one engine hook, and Animator::Evaluate does the work for each.
 * Event handlers and activation callbacks can re-enter the animator, disable it or destroy it in
 * the middle of this. EnterState therefore raises epoch_, and code that calls out compares it,
 * along with a Ref to itself, before touching members again. Per-state bindings cache the target
 * objects and owning components between frames.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <set>
#include <unordered_set>

#include "engine/anim/AnimatedProperty.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace eng {

namespace {

// Content mistakes (unknown parameters, curves without a target, events nobody handles) are
// reported once per process, not once per frame.
void WarnOnce(const std::string& message) {
    // The set grows by one entry for each distinct message and is never emptied, so messages
    // should not contain values that change from frame to frame.
    static std::unordered_set<std::string> seen;
    if (seen.insert(message).second) Console::Warn(message);
}

// Indexed by the numeric value of AnimatorParameterType, so the order here must follow that enum.
constexpr std::string_view kTypeNames[] = {"float", "int", "bool", "trigger"};

} // namespace

// The active and enabled animators, evaluated by one hook in the engine's animation phase.
struct AnimatorSystem {
    // Holds raw pointers, with null in the slots of animators removed since the last Compact.
    static std::vector<Animator*>& List() {
        static std::vector<Animator*> list;
        return list;
    }
    static bool& Dirty() {
        static bool dirty = false;
        return dirty;
    }
    // Alive while the hook of the current engine exists; the hook dies with its engine.
    static std::weak_ptr<int>& HookToken() {
        static std::weak_ptr<int> token;
        return token;
    }
    // The hook's lambda owns the token and this class keeps just a weak reference. When an engine
    // is destroyed with its hooks, the token expires and the next Add installs a hook on the new
    // engine.
    static void EnsureHook() {
        if (!HookToken().expired() || !Engine::Exists()) return;
        auto token = std::make_shared<int>(0);
        HookToken() = token;
        Engine::Get().AddPhaseHook(Phase::Animate, [token] { Run(); });
    }
    static void Add(Animator& a) {
        EnsureHook();
        // UINT32_MAX marks an animator that is not listed, which makes a repeated Add harmless.
        if (a.activeIndex_ != UINT32_MAX) return;
        a.activeIndex_ = static_cast<uint32_t>(List().size());
        List().push_back(&a);
    }
    // Blanks the slot instead of erasing it, because Run may be in the middle of the list and the
    // other animators' indices must stay valid. A second call, as when OnDestroy follows
    // OnDisable, does nothing.
    static void Remove(Animator& a) {
        if (a.activeIndex_ == UINT32_MAX) return;
        List()[a.activeIndex_] = nullptr;
        a.activeIndex_ = UINT32_MAX;
        Dirty() = true;
    }
    // Closes the gaps while keeping the order: [A, null, B] becomes [A, B], and B's index changes
    // from 2 to 1. Must not run while Run is iterating.
    static void Compact() {
        auto& list = List();
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->activeIndex_ = static_cast<uint32_t>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        Dirty() = false;
    }
    static void Run() {
        auto& list = List();
        const size_t n = list.size();  // animators enabled by an event wait for the next frame
        const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
        // Access is by index since an Add during the loop can reallocate the vector. The slot is
        // read afresh each time, so an animator removed by an earlier one is skipped.
        for (size_t i = 0; i < n; ++i)
            if (Animator* a = list[i]) a->Evaluate(a->updateMode == AnimatorUpdateMode::Unscaled ? unscaled : scaled);
        if (Dirty()) Compact();
    }
};

// ---- set-up and lifecycle ---------------------------------------------------------------------

void Animator::SetController(std::string_view path) {
    // Loads at once, even before Awake, and restarts playback even when the path is the same as
    // before.
    controllerPath_ = std::string(path);
    LoadController();
}

// loaded_ is set even when there is no controller, so a failed load is not retried until the path
// changes or SetController is called. loadedPath_ lets OnEnable notice a path that was changed
// without SetController.
void Animator::LoadController() {
    loaded_ = true;
    loadedPath_ = controllerPath_;
    controller_ = controllerPath_.empty() ? nullptr : AnimatorController::Load(controllerPath_);
    // Bindings and values are indexed by the states and parameters of the old controller, so they
    // have to go with it.
    bindings_.clear();
    values_.clear();
    current_ = next_ = transition_ = -1;
    if (!controller_) return;
    // One binding set per state, filled when that state's pose is first applied.
    bindings_.resize(controller_->states.size());
    ResetToDefaults();
}

void Animator::ResetToDefaults() {
    if (!controller_) return;
    values_.assign(controller_->parameters.size(), {});
    for (size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = controller_->parameters[i];
        // Stores the three defaults together; lookups check the parameter type, so just the member
        // for that type is meaningful.
        values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    // Targets are looked up again: a pooled object may have been rebuilt below since last time.
    for (auto& sb : bindings_) sb = {};
    // The state must be entered before the pose is applied, since ApplyPose reads current_.
    // Applying it here shows the default pose at once instead of a frame later.
    EnterState(controller_->defaultState, 0);
    ApplyPose();
}

void Animator::Awake() {
    if (!loaded_) LoadController();
}

// A new path reloads, a return from deactivation resets to defaults, and a component that was
// merely switched off carries on where it stopped. The keep flag is cleared afterwards so that it
// serves one re-enable.
void Animator::OnEnable() {
    AnimatorSystem::Add(*this);
    if (!loaded_ || loadedPath_ != controllerPath_) LoadController();
    else if (!keepState_) ResetToDefaults();
    keepState_ = false;
}

void Animator::OnDisable() {
    // Disabling the component alone freezes the pose; deactivating the object resets on return.
    keepState_ = gameObject().ActiveInHierarchy();
    AnimatorSystem::Remove(*this);
}

// The system holds a raw pointer, which must be gone before this object is.
void Animator::OnDestroy() { AnimatorSystem::Remove(*this); }

void Animator::Fields(FieldVisitor& v) {
    // The field is the path and not the loaded controller; a path changed here is picked up by the
    // next OnEnable.
    v.Field("controller", controllerPath_);
    v.Field("speed", speed);
    v.Field("updateMode", updateMode);
}

// ---- parameters -------------------------------------------------------------------------------

Animator::Value* Animator::Param(int id, AnimatorParameterType type, std::string_view name) {
    if (!controller_) return nullptr;
    int idx = controller_->FindParameter(id);
    // The type has to match exactly: there is no conversion from int to float or from bool to
    // trigger.
    if (idx >= 0 && controller_->parameters[idx].type == type) return &values_[idx];
    // A wrong name is often set every step: compose the warning only the first time.
    static std::set<std::pair<const AnimatorController*, int>> reported;
    // emplace reports whether the pair is new. Known pairs leave here before any string is built,
    // so one controller and id are reported once, whatever the mistake.
    if (!reported.emplace(controller_.get(), id).second) return nullptr;
    if (idx < 0) {
        std::string label = name.empty() ? "id " + std::to_string(id) : "\"" + std::string(name) + "\"";
        WarnOnce("Animator controller " + controller_->resourcePath + " has no parameter " + label);
        return nullptr;
    }
    const AnimatorParameter& p = controller_->parameters[idx];
    WarnOnce("Animator controller " + controller_->resourcePath + ": parameter \"" + p.name + "\" is of type " +
             std::string(kTypeNames[static_cast<int>(p.type)]) + ", not " +
             std::string(kTypeNames[static_cast<int>(type)]));
    return nullptr;
}

// Lookup for the getters. It does not warn: an unknown name or a wrong type reads as 0 or false.
const Animator::Value* Animator::Param(int id, AnimatorParameterType type) const {
    if (!controller_) return nullptr;
    int idx = controller_->FindParameter(id);
    if (idx < 0 || controller_->parameters[idx].type != type) return nullptr;
    return &values_[idx];
}

// The trigger stays set across frames until a transition that tests it starts, ResetTrigger clears
// it or the animator returns to its defaults.
void Animator::SetTrigger(int id, std::string_view name) {
    if (Value* v = Param(id, AnimatorParameterType::Trigger, name)) v->b = true;
}
void Animator::ResetTrigger(int id, std::string_view name) {
    if (Value* v = Param(id, AnimatorParameterType::Trigger, name)) v->b = false;
}
void Animator::SetInteger(int id, int value, std::string_view name) {
    if (Value* v = Param(id, AnimatorParameterType::Int, name)) v->i = value;
}
void Animator::SetFloat(int id, float value, std::string_view name) {
    if (Value* v = Param(id, AnimatorParameterType::Float, name)) v->f = value;
}
void Animator::SetBool(int id, bool value, std::string_view name) {
    if (Value* v = Param(id, AnimatorParameterType::Bool, name)) v->b = value;
}
bool Animator::GetTrigger(int id) const {
    const Value* v = Param(id, AnimatorParameterType::Trigger);
    return v && v->b;
}
int Animator::GetInteger(int id) const {
    const Value* v = Param(id, AnimatorParameterType::Int);
    return v ? v->i : 0;
}
float Animator::GetFloat(int id) const {
    const Value* v = Param(id, AnimatorParameterType::Float);
    return v ? v->f : 0.f;
}
bool Animator::GetBool(int id) const {
    const Value* v = Param(id, AnimatorParameterType::Bool);
    return v && v->b;
}
// Compares name hashes and ignores the parameter type.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(StringToHash(name)) >= 0;
}

// ---- queries ----------------------------------------------------------------------------------

bool Animator::Play(int stateId, float normalizedTime, std::string_view name) {
    if (!controller_) return false;
    int idx = controller_->FindState(stateId);
    if (idx < 0) {
        WarnOnce("Animator controller " + controller_->resourcePath + " has no state " +
                 (name.empty() ? "id " + std::to_string(stateId) : "\"" + std::string(name) + "\""));
        return false;
    }
    // Converts the fraction to seconds: 0.5 in a state of length 0.8 starts at 0.4. Negative
    // starts become 0. The pose is not written here but by the next Evaluate.
    EnterState(idx, std::max(0.f, normalizedTime) * controller_->states[idx].Length());
    return true;
}

// The view points into the clip, so do not keep it after the controller has been replaced. It is
// empty when the state has no clip.
std::string_view Animator::GetCurrentClipName() const {
    if (!controller_ || current_ < 0) return {};
    const auto& clip = controller_->states[current_].clip;
    return clip ? std::string_view(clip->name) : std::string_view{};
}

std::string_view Animator::GetCurrentStateName() const {
    if (!controller_ || current_ < 0) return {};
    return controller_->states[current_].name;
}

// Non-empty only while a transition with a duration is running; an instant one switches the state
// directly.
std::string_view Animator::GetNextStateName() const {
    if (!controller_ || next_ < 0) return {};
    return controller_->states[next_].name;
}

// Counts loops and is not wrapped: time 1.2 in a state of length 0.5 gives 2.4. A state without
// length counts as finished, so an exit time of 1 is met at once.
float Animator::Normalized(const AnimatorState& st, double time) const {
    float len = st.Length();
    return len > 0 ? static_cast<float>(time / len) : 1.f;
}

float Animator::GetCurrentNormalizedTime() const {
    if (!controller_ || current_ < 0) return 0;
    return Normalized(controller_->states[current_], time_);
}

const std::vector<std::shared_ptr<const AnimationClip>>& Animator::Clips() const {
    // The empty list is static so that a reference to it can be returned.
    static const std::vector<std::shared_ptr<const AnimationClip>> none;
    return controller_ ? controller_->clips : none;
}

// Compares the clip's own name, not the state name or resource path. The first match wins, and 0
// means not found.
float Animator::GetClipLength(std::string_view clipName) const {
    for (const auto& c : Clips())
        if (c->name == clipName) return c->length;
    return 0;
}

// ---- playback ---------------------------------------------------------------------------------

void Animator::EnterState(int state, double startTime) {
    current_ = state;
    time_ = startTime;
    // Tells the next Advance to include events lying exactly at the start time, which the interval
    // test would otherwise leave out.
    entered_ = true;
    // Entering a state cancels a running transition, so Play can interrupt one.
    next_ = transition_ = -1;
    transitionElapsed_ = 0;
    // Invalidates the work of callers further up the stack; CallEvent and ApplyPose stop when they
    // see a new epoch. Entering the same state again counts too.
    ++epoch_;
    // Another state may have changed the same sprites meanwhile. Forgetting the last index makes
    // the next ApplyPose write them again.
    if (state >= 0 && static_cast<size_t>(state) < bindings_.size())
        for (auto& b : bindings_[state].curves) b.lastSprite = -1;
}

// One frame: advance and fire events, finish a running transition, look for a new one if none is
// running, then write the pose.
void Animator::Evaluate(float seconds) {
    if (!controller_ || current_ < 0) return;
    float dt = seconds * speed;
    if (!(dt > 0)) dt = 0;  // negative speeds are not supported; NaN counts as a pause

    // On entry the previous time is set just below 0 so that an exit time of 0 counts as crossed:
    // floor(0) is 0, while floor(-0.000001) is -1.
    float prevNorm = entered_ ? -1e-6f : Normalized(controller_->states[current_], time_);
    // False means that a handler changed the state, switched the animator off or destroyed it, so
    // no member may be touched after it.
    if (!Advance(dt)) return;

    if (next_ >= 0) {
        // The old state keeps playing and firing events during a transition. The two poses are not
        // blended; the target takes over when the duration has passed.
        transitionElapsed_ += dt;
        float duration = controller_->transitions[transition_].duration;
        if (transitionElapsed_ >= duration) {
            // Time beyond the duration goes to the new state: with duration 0.25 and 0.3 elapsed,
            // it starts 0.05 s in, and its events in that span fire in this frame.
            float leftover = transitionElapsed_ - duration;
            EnterState(next_, 0);
            prevNorm = -1e-6f;
            if (leftover > 0 && !Advance(leftover)) return;
        }
    }

    // No other transition is considered while one is running, and at most one starts per frame.
    if (next_ < 0) {
        int t = FindTransition(prevNorm, Normalized(controller_->states[current_], time_));
        if (t >= 0) StartTransition(t);
    }
    ApplyPose();
}

bool Animator::Advance(float dt) {
    const AnimatorState& st = controller_->states[current_];
    double from = time_;
    bool includeFrom = entered_;
    // Time is kept as a double so that small steps are not lost in long-running states. A negative
    // state speed holds the time still.
    time_ += static_cast<double>(dt) * std::max(0.f, st.speed);
    // Cleared before events fire, because a handler that calls Play sets it again for the new
    // state.
    entered_ = false;
    return FireEvents(st, from, time_, includeFrom);
}

// Fires the events in (from, to], plus those exactly at the start on entry. Consecutive frames
// share a boundary, so with steps 0.25, 0.5 and 0.75 an event at 0.5 fires once, in the first
// step.
bool Animator::FireEvents(const AnimatorState& st, double from, double to, bool includeFrom) {
    const AnimationClip* clip = st.clip.get();
    if (!clip || clip->events.empty()) return true;
    auto passed = [&](double t) { return (t > from || (includeFrom && t >= from)) && t <= to; };
    const double len = clip->length;
    // Without looping the time runs on past the end, and each event is passed once.
    if (!st.Loops() || len <= 0) {
        for (size_t i = 0; i < clip->events.size(); ++i)
            if (passed(clip->events[i].time) && !CallEvent(*clip, clip->events[i])) return false;
        return true;
    }
    // Looping: every loop the interval touches, the latest ones when a frame spans too many.
    int64_t k0 = static_cast<int64_t>(std::floor(from / len));
    // With length 0.5 and a step from 0.4 to 1.1, loops 0 to 2 are checked. An event at 0.05 then
    // fires twice, for times 0.55 and 1.05.
    int64_t k1 = static_cast<int64_t>(std::floor(to / len));
    // Limits the work after a very long frame; events of the earlier loops are dropped.
    if (k1 - k0 >= kMaxLoopsPerFrame) k0 = k1 - kMaxLoopsPerFrame + 1;
    for (int64_t k = k0; k <= k1; ++k) {
        double base = static_cast<double>(k) * len;
        for (size_t i = 0; i < clip->events.size(); ++i)
            if (passed(base + clip->events[i].time) && !CallEvent(*clip, clip->events[i])) return false;
    }
    return true;
}

// Offers the event to each component in turn, not just the first that accepts it. Returns false
// when the caller must stop because this animator is gone, inactive or in a newly entered state.
bool Animator::CallEvent(const AnimationClip& clip, const AnimationEvent& ev) {
    Ref<Animator> self(this);
    const uint32_t epoch = epoch_;
    GameObject* go = &gameObject();
    bool handled = false;
    // Handlers may add or remove components, re-enter the animator or destroy the object.
    for (size_t i = 0; i < go->Components().size(); ++i) {
        // Components are read by index, and the count is checked again each round, because a
        // handler can change the list.
        Component* c = go->Components()[i].get();
        if (ComponentRegistry::Call(*c, ev.function, ev.argument)) handled = true;
        // The Ref is tested first, since epoch_ may not be read once the animator has been
        // destroyed.
        if (!self || epoch != epoch_ || !IsActiveAndEnabled()) return false;
    }
    if (!handled)
        WarnOnce("Animation event " + ev.function + " of clip " + clip.name + " has no receiver on '" + go->Name() + "'");
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, float prev, float now) const {
    const float e = t.exitTime;
    // From 1 on the exit time is reached once and stays reached; below 1 it recurs every loop.
    if (e >= 1) return now >= e;
    // Counts how often the exit point has been passed. For 0.75, a step from 0.7 to 0.8 goes from
    // floor(-0.05) = -1 to floor(0.05) = 0 and is a hit; 0.8 to 0.9 is not. The other conditions
    // must therefore hold in the very frame of the crossing.
    return std::floor(now - e) > std::floor(prev - e);
}

// Conditions are joined by "and"; an empty list holds, which leaves the exit time as the sole
// test.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[c.parameter];
        const bool isFloat = controller_->parameters[c.parameter].type == AnimatorParameterType::Float;
        bool ok = false;
        switch (c.mode) {
        // Bools and triggers share this member, so If works for both.
        case ConditionMode::If: ok = v.b; break;
        case ConditionMode::IfNot: ok = !v.b; break;
        // The threshold is stored as a float and cut to a whole number here. Equality reads the
        // int member, so it is meant for int parameters.
        case ConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
        case ConditionMode::NotEquals: ok = v.i != static_cast<int>(c.threshold); break;
        case ConditionMode::Greater: ok = isFloat ? v.f > c.threshold : v.i > c.threshold; break;
        case ConditionMode::Less: ok = isFloat ? v.f < c.threshold : v.i < c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Any-state transitions come before those of the current state, and within a list the first fit
// wins, so the order in the controller is the priority.
int Animator::FindTransition(float prev, float now) const {
    auto fits = [&](int idx) {
        const AnimatorTransition& t = controller_->transitions[idx];
        // A negative source marks an any-state transition. Without this test, one whose bool stays
        // true would restart its own target each frame.
        if (t.from < 0 && !t.toSelf && t.to == current_) return false;
        if (t.hasExitTime && !ExitTimeReached(t, prev, now)) return false;
        return ConditionsHold(t);
    };
    for (int idx : controller_->anyStateTransitions)
        if (fits(idx)) return idx;
    for (int idx : controller_->states[current_].transitions)
        if (fits(idx)) return idx;
    return -1;
}

void Animator::StartTransition(int index) {
    const AnimatorTransition& t = controller_->transitions[index];
    // A trigger is used up by the transition that starts, not by those that merely tested it.
    // Triggers outside its conditions stay set.
    for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter].b = false;
    if (t.duration <= 0) {
        EnterState(t.to, 0);
        return;
    }
    // current_ is left alone here; Evaluate switches over once the duration has elapsed.
    next_ = t.to;
    transition_ = index;
    transitionElapsed_ = 0;
}

// ---- the pose ---------------------------------------------------------------------------------

void Animator::Bind(StateBindings& sb, const AnimationClip& clip) {
    sb.built = true;
    // Entries run parallel to clip.curves, so the same index serves both in ApplyPose.
    sb.curves.assign(clip.curves.size(), {});
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimationCurve& c = clip.curves[i];
        Transform* t = c.path.empty() ? &transform() : transform().Find(c.path);
        if (t) {
            sb.curves[i].object = &t->gameObject();
        } else {
            // The object reference stays empty, and ApplyPose skips the curve until the bindings
            // are rebuilt.
            sb.curves[i].missing = true;
            WarnOnce("Animation clip " + clip.name + ": curve " + c.property + " targets '" + c.path +
                     "', which is not below '" + gameObject().Name() + "'");
        }
    }
}

void Animator::ApplyPose() {
    const AnimatorState& st = controller_->states[current_];
    const AnimationClip* clip = st.clip.get();
    if (!clip) return;
    StateBindings& sb = bindings_[current_];
    // Binding waits until a state is first shown, so states that never play cost no lookups.
    if (!sb.built) Bind(sb, *clip);

    const double len = clip->length;
    // At time 1.2 with length 0.5 a looping state samples 0.2, while any other holds its end at
    // 0.5.
    float t = static_cast<float>(st.Loops() && len > 0 ? std::fmod(time_, len) : std::min(time_, len));
    Ref<Animator> self(this);
    const uint32_t epoch = epoch_;

    for (size_t i = 0; i < clip->curves.size(); ++i) {
        const AnimationCurve& curve = clip->curves[i];
        Binding& b = sb.curves[i];
        // Empty for a target that was not found or has been destroyed since; the other curves
        // still apply.
        GameObject* obj = b.object.Get();
        if (!obj) continue;
        Transform& tr = obj->transform();
        switch (curve.channel) {
        // Reads the whole vector and changes one axis, so axes without a curve keep the values
        // they have.
        case CurveChannel::PositionX: { Vec3 p = tr.LocalPosition(); p.x = curve.Evaluate(t); tr.SetLocalPosition(p); break; }
        case CurveChannel::PositionY: { Vec3 p = tr.LocalPosition(); p.y = curve.Evaluate(t); tr.SetLocalPosition(p); break; }
        case CurveChannel::PositionZ: { Vec3 p = tr.LocalPosition(); p.z = curve.Evaluate(t); tr.SetLocalPosition(p); break; }
        case CurveChannel::Rotation: tr.SetLocalRotation(curve.Evaluate(t)); break;
        case CurveChannel::ScaleX: { Vec3 s = tr.LocalScale(); s.x = curve.Evaluate(t); tr.SetLocalScale(s); break; }
        case CurveChannel::ScaleY: { Vec3 s = tr.LocalScale(); s.y = curve.Evaluate(t); tr.SetLocalScale(s); break; }
        case CurveChannel::ScaleZ: { Vec3 s = tr.LocalScale(); s.z = curve.Evaluate(t); tr.SetLocalScale(s); break; }
        case CurveChannel::Active: {
            bool on = curve.Evaluate(t) >= 0.5f;
            if (obj->ActiveSelf() != on) {
                obj->SetActive(on);  // runs the target's callbacks, which may reach back here
                // The callback may have reset or reloaded the animator, leaving sb and the clip
                // pointer stale, so the rest of this pose is dropped.
                if (!self || epoch != epoch_) return;
            }
            break;
        }
        case CurveChannel::Sprite:
        case CurveChannel::Float: {
            if (b.missing) break;
            const bool sprite = curve.channel == CurveChannel::Sprite;
            int spriteIndex = sprite ? static_cast<int>(curve.keys[curve.KeyAt(t)].value) : -1;
            // An unchanged sprite is skipped only while its owner still exists; otherwise the
            // search below has to find a new one.
            if (sprite && spriteIndex == b.lastSprite && b.component) break;
            float value = sprite ? 0.f : curve.Evaluate(t);
            auto write = [&](AnimatedProperty& p) {
                return sprite ? p.SetAnimatedSprite(curve.property, curve.sprites[spriteIndex])
                              : p.SetAnimatedFloat(curve.property, value);
            };
            if (b.component) {
                // The result is ignored: a component that once took the channel keeps it. The raw
                // property pointer may be used only because b.component was just found alive.
                write(*b.property);
            } else {
                // First write, or the owner is gone: offer the channel to the object's components.
                b.property = nullptr;
                for (const auto& c : obj->Components()) {
                    // The interface is separate from Component, so a runtime cast is needed. Its
                    // result is cached to avoid repeating the search each frame.
                    auto* p = dynamic_cast<AnimatedProperty*>(c.get());
                    if (p && write(*p)) {
                        b.property = p;
                        b.component = c.get();
                        break;
                    }
                }
                if (!b.property) {
                    // Stops the search from running again each frame. A component added later is
                    // noticed only once the bindings are reset.
                    b.missing = true;
                    WarnOnce("Animation clip " + clip->name + ": no component of '" + obj->Name() +
                             "' takes the property " + curve.property);
                }
            }
            b.lastSprite = spriteIndex;
            break;
        }
        }
    }
}

// ---- registration -----------------------------------------------------------------------------

void RegisterAnimComponents() {
    // Registering these methods by name lets a clip event drive an animator on its own object:
    // function "Play" with argument "Idle" ends up in Play. Arguments that are not strings are
    // ignored without a warning.
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Method<Animator>("Animator", "SetTrigger", [](Animator& a, const MethodArg& arg) {
        if (auto* s = std::get_if<std::string>(&arg)) a.SetTrigger(*s);
    });
    ComponentRegistry::Method<Animator>("Animator", "ResetTrigger", [](Animator& a, const MethodArg& arg) {
        if (auto* s = std::get_if<std::string>(&arg)) a.ResetTrigger(*s);
    });
    ComponentRegistry::Method<Animator>("Animator", "Play", [](Animator& a, const MethodArg& arg) {
        if (auto* s = std::get_if<std::string>(&arg)) a.Play(*s);
    });
}

} // namespace eng
