/*
 * Owns the game objects, advances the clock and calls components in a fixed order once per Frame.
 * Components that want callbacks sit in four lists, wait in a queue for Start, and may own
 * routines and timers kept here. Callbacks can create, disable or destroy things while a list is
 * being walked, so removal takes two steps: a slot is nulled or an entry marked dead, and a later
 * sweep closes the gap. Slots of finished routines are reused under a new generation number, so an
 * old handle no longer matches.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Console.h"
#include "engine/core/GameSpeed.h"

namespace eng {

namespace {
Engine* g_engine = nullptr;
// These are indexes into lists_ and listDirty_; the bits table in Register must keep the same
// order.
constexpr int kListUpdate = 0, kListFixed = 1, kListLate = 2, kListGui = 3;
} // namespace

Engine::Engine() {
    assert(!g_engine && "only one Engine at a time");
    g_engine = this;
    // The clock is static state shared by successive engines, so each new one starts it from zero.
    Time::time_ = Time::fixedTime_ = Time::unscaledTime_ = 0;
    Time::deltaTime_ = Time::unscaledDeltaTime_ = 0;
    GameSpeed::Reset();  // no freeze outlives the engine that ran the screens holding it
    // Written after GameSpeed::Reset, so the scale is 1 whatever that call leaves behind.
    Time::timeScale_ = 1;
    Time::frameCount_ = 0;
    Time::inFixed_ = false;
}

Engine::~Engine() {
    // Tear the world down root by root; callbacks may still reach the engine while it happens.
    for (auto& o : objects_)
        if (o && !o->transform().Parent()) o->pendingDestroy_ = true;
    // The size is read again on each turn, so a root object created by a callback during the
    // teardown is destroyed as well.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] && !objects_[i]->transform().Parent()) DestroyImmediate(objects_[i].get());
    objects_.clear();
    // A coroutine handle does not free its frame by itself, so slots that are still live need an
    // explicit destroy.
    for (auto& r : routines_)
        if (r.live && r.handle) r.handle.destroy();
    timers_.clear();
    // Cleared last, so destructors run by the steps above can still call Get().
    g_engine = nullptr;
}

// Needs a live Engine; code that may run without one must ask Exists() first.
Engine& Engine::Get() {
    assert(g_engine && "no Engine exists");
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::AddPhaseHook(Phase phase, std::function<void()> fn) {
    hooks_[static_cast<int>(phase)].push_back(std::move(fn));
}

void Engine::RunHooks(Phase p) {
    auto& list = hooks_[static_cast<int>(p)];
    // The size is read again each time, so a hook added to this phase by a running hook is called
    // in the same pass.
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}

// ---- the frame --------------------------------------------------------------------------------

void Engine::Frame(float realSeconds) {
    // Negative times count as 0 and long pauses are cut: after a stall of 2 seconds the frame
    // advances by a third of a second. The unscaled clock uses the cut value too, so it can fall
    // behind the wall clock.
    float dt = std::clamp(realSeconds, 0.f, kMaxFrameTime);
    ++Time::frameCount_;
    Time::unscaledDeltaTime_ = dt;
    Time::unscaledTime_ += dt;
    Time::deltaTime_ = dt * Time::timeScale_;
    Time::time_ += Time::deltaTime_;

    RunHooks(Phase::Input);
    ProcessStarts();

    // Fixed steps catch up with game time; at time scale 0 none run.
    constexpr double step = kFixedStep;
    // Game time that does not fill a whole step stays as the gap between time_ and fixedTime_ and
    // counts towards a later frame. The 1e-9 keeps rounding in the sums from delaying a step that
    // is due.
    while (Time::fixedTime_ + step <= Time::time_ + 1e-9) {
        Time::fixedTime_ += step;
        Time::inFixed_ = true;
        ProcessStarts();
        RunList<kListFixed, &Component::FixedUpdate>();
        RunHooks(Phase::Physics);
        Time::inFixed_ = false;
    }

    // Fixed updates and physics hooks may have enabled components; their Start has to run before
    // the Update pass, which skips components that have not started.
    ProcessStarts();
    RunList<kListUpdate, &Component::Update>();
    ProcessTimers();
    ResumeRoutines(false);
    RunHooks(Phase::Animate);
    RunList<kListLate, &Component::LateUpdate>();
    RunHooks(Phase::Render);
    RunList<kListGui, &Component::OnGUI>();
    RunHooks(Phase::Gui);
    // Step copies this flag into the slot, so that a routine which begins an end-of-frame wait
    // during this phase is not resumed again in the same frame.
    inEndPhase_ = true;
    ResumeRoutines(true);
    inEndPhase_ = false;
    ProcessDestroys();
    // Runs after the callbacks and routines of the frame, so a load requested with LoadSceneAsync
    // does not destroy objects while a pass is walking them.
    SwitchScene();
    // Destruction and the scene switch can null list slots outside any pass; this closes those
    // gaps before the next frame.
    CompactLists();
}

template <int List, void (Component::*Fn)()>
void Engine::RunList() {
    auto& list = lists_[List];
    const size_t n = list.size();  // components enabled during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // A null slot belongs to a component that left the list. One that has not started is
        // passed over: if Update enables a component, its LateUpdate is skipped this frame,
        // because the start queue is next drained in the following frame.
        if (c && c->started_) (c->*Fn)();
    }
    if (listDirty_[List]) CompactLists();
}

// Adds the component to the list of each callback it has. A listIndex_ of UINT32_MAX means "not in
// this list", so registering twice adds nothing. New entries go to the end, beyond the count that
// a running pass took at its start.
void Engine::Register(Component& c) {
    static constexpr uint8_t bits[4] = {kCbUpdate, kCbFixedUpdate, kCbLateUpdate, kCbGui};
    for (int l = 0; l < 4; ++l) {
        if (!(c.callbacks_ & bits[l]) || c.listIndex_[l] != UINT32_MAX) continue;
        c.listIndex_[l] = static_cast<uint32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
    if (!c.started_ && !c.startQueued_) QueueStart(c);
}

void Engine::Unregister(Component& c) {
    for (int l = 0; l < 4; ++l) {
        if (c.listIndex_[l] == UINT32_MAX) continue;
        // The slot is nulled rather than erased, because erasing would shift the entries under a
        // running pass and make the other components' listIndex_ values wrong.
        lists_[l][c.listIndex_[l]] = nullptr;
        c.listIndex_[l] = UINT32_MAX;
        listDirty_[l] = true;
    }
}

// Closes the gaps while keeping the order, and corrects each moved component's index. For example,
// [A, null, C] becomes [A, C], and C's listIndex_ goes from 2 to 1. It must not run while a pass
// is walking a list, which is why RunList calls it after its loop.
void Engine::CompactLists() {
    for (int l = 0; l < 4; ++l) {
        if (!listDirty_[l]) continue;
        auto& list = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->listIndex_[l] = static_cast<uint32_t>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        listDirty_[l] = false;
    }
}

void Engine::QueueStart(Component& c) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Engine::ProcessStarts() {
    // Start may enable further components; keep going until the queue is drained.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        // The queue holds references rather than plain pointers, so a component destroyed while it
        // waited shows up as null here.
        if (!c) continue;
        // Cleared even when Start is not called below, so that a component disabled in the
        // meantime can be queued again by a later Register.
        c->startQueued_ = false;
        if (c->started_ || !c->IsActiveAndEnabled() || c->owner_->IsPendingDestroy()) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

// ---- objects ----------------------------------------------------------------------------------

GameObject* Engine::Create(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    // The scene is the one active at creation; SwitchScene later uses it to choose which roots to
    // destroy.
    raw->scene_ = activeScene_;
    objects_.push_back(std::move(obj));
    raw->RefreshActive(true);
    return raw;
}

void Engine::Destroy(GameObject* obj) {
    if (!obj || obj->pendingDestroy_) return;
    // The flag takes effect at once: the Find functions skip the object although it lives until
    // ProcessDestroys, and a second Destroy does not queue it again.
    obj->pendingDestroy_ = true;
    pendingDestroy_.emplace_back(obj);
}

// Destroys the object and its descendants before returning, so the pointer is dangling afterwards.
// The loop over children ends because each recursive call unlinks its child from children_ through
// parent_.
void Engine::DestroyImmediate(GameObject* obj) {
    if (!obj || obj->destroying_) return;
    obj->pendingDestroy_ = true;
    // Children go first, so that every OnDestroy still sees its parent.
    while (!obj->transform_.children_.empty()) {
        Transform* child = obj->transform_.children_.back();
        GameObject& c = child->gameObject();
        // DestroyImmediate returns at once for a child that is already being destroyed, so unless
        // the entry is dropped here the loop would never end.
        if (c.destroying_) {
            obj->transform_.children_.pop_back();
            continue;
        }
        DestroyImmediate(&c);
    }
    obj->destroying_ = true;
    if (obj->activeInHierarchy_) {
        // Cleared before Deactivate, so StartRoutine refuses the object's components from here on.
        // That is why stopping their routines once, before OnDestroy, is enough.
        obj->activeInHierarchy_ = false;
        obj->Deactivate();
    }
    for (auto& c : obj->components_) {
        StopAllRoutines(*c);
        if (c->awoken_) c->OnDestroy();
    }
    // A separate loop after the OnDestroy calls, so timers added by any of them are cancelled too.
    for (auto& c : obj->components_) CancelTimers(*c, {}, true);
    if (Transform* p = obj->transform_.parent_) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), &obj->transform_), s.end());
        obj->transform_.parent_ = nullptr;
    }
    RemoveFromStore(obj);
}

void Engine::RemoveFromStore(GameObject* obj) {
    for (auto& o : objects_) {
        if (o.get() == obj) {
            // Frees the object but leaves a null slot, so the positions in objects_ stay valid for
            // loops further up the call stack. deadObjects_ keeps ObjectCount right until
            // ProcessDestroys sweeps.
            o.reset();
            ++deadObjects_;
            break;
        }
    }
}

void Engine::ProcessDestroys() {
    // An OnDestroy may queue more objects; the index loop reaches them in the same frame. Entries
    // already destroyed by DestroyImmediate read as null and are skipped.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i)
        if (GameObject* o = pendingDestroy_[i].Get()) DestroyImmediate(o);
    pendingDestroy_.clear();
    if (deadObjects_ > 0) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        deadObjects_ = 0;
    }
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // SwitchScene looks at the scene of root objects alone, so the mark goes on the root and keeps
    // its whole tree.
    obj->transform_.Root()->gameObject().scene_ = kPersistentScene;
}

// Scans in creation order, so the oldest match wins; null slots and objects marked for destruction
// are skipped.
GameObject* Engine::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && !o->pendingDestroy_ && o->Name() == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAll(std::string_view name) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && !o->pendingDestroy_ && o->Name() == name) out.push_back(o.get());
    return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && !o->pendingDestroy_ && o->Tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && !o->pendingDestroy_ && o->Tag() == tag) out.push_back(o.get());
    return out;
}

// ---- scenes -----------------------------------------------------------------------------------

void Engine::RegisterScene(SceneInfo scene) {
    // Registering an index again replaces the earlier scene, so each index occurs at most once.
    for (auto& s : scenes_)
        if (s.index == scene.index) {
            s = std::move(scene);
            return;
        }
    scenes_.push_back(std::move(scene));
}

// Destroys the old scene and builds the new one before returning. A negative index does nothing,
// since SwitchScene reads it as "no load pending".
void Engine::LoadScene(int index) {
    pendingScene_ = index;
    pendingSceneFrames_ = 0;
    SwitchScene();
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    pendingLoad_ = std::make_shared<AsyncOperation>();
    pendingScene_ = index;
    pendingSceneFrames_ = 2;  // the load reports progress for a frame before it activates
    return pendingLoad_;
}

void Engine::SwitchScene() {
    if (pendingScene_ < 0) return;
    if (pendingSceneFrames_ > 0) {
        // With the count of 2 from LoadSceneAsync, the first call lowers it to 1, reports 0.9 and
        // returns; the next lowers it to 0 and goes on to switch. A load requested during Update
        // in frame 10 therefore activates at the end of frame 11.
        --pendingSceneFrames_;
        if (pendingLoad_) pendingLoad_->progress = 0.9f;
        if (pendingSceneFrames_ > 0) return;
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const SceneInfo& s) { return s.index == pendingScene_; });
    int target = pendingScene_;
    // The request is cleared before any callback runs, so a load requested by the new scene's
    // build is not wiped out afterwards.
    pendingScene_ = -1;
    auto op = std::move(pendingLoad_);
    if (it == scenes_.end()) {
        Console::Error("Scene with build index " + std::to_string(target) + " couldn't be loaded");
        // An unknown index leaves the current scene in place. The operation is still marked done,
        // so that waiters go on, but its progress is not set to 1.
        if (op) op->isDone = true;
        return;
    }
    // The old scene's objects go first; objects kept across scene changes stay with their routines.
    int old = activeScene_;
    // The roots are gathered first because callbacks during destruction may create objects and
    // reallocate objects_.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o && !o->transform().Parent() && o->scene_ == old) doomed.push_back(o.get());
    // Marked together before the first is destroyed, so an OnDestroy cannot get another doomed
    // root from Find.
    for (GameObject* o : doomed) o->pendingDestroy_ = true;
    for (GameObject* o : doomed) DestroyImmediate(o);
    // Set before build runs, so that Create assigns the new objects to this scene.
    activeScene_ = target;
    activeSceneName_ = it->name;
    if (it->build) it->build();
    if (op) {
        op->progress = 1;
        op->isDone = true;
    }
}

// ---- routines ---------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.owner_ || !owner.owner_->ActiveInHierarchy() || owner.owner_->destroying_) {
        Console::Error("Coroutine couldn't be started because the the game object '" +
                       (owner.owner_ ? owner.owner_->Name() : std::string("?")) + "' is inactive!");
        return {};
    }
    uint32_t idx;
    // Reuses a freed slot if there is one; its generation was already raised when it was freed.
    if (!freeRoutines_.empty()) {
        idx = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        idx = static_cast<uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[idx];
    s.handle = routine.Release();
    s.owner = &owner;
    s.live = true;
    s.killed = false;
    s.running = false;
    s.prev = UINT32_MAX;
    // The new routine becomes the head of its owner's doubly linked list, whose links are slot
    // indexes with UINT32_MAX as the end mark.
    s.next = owner.firstRoutine_;
    if (s.next != UINT32_MAX) routines_[s.next].prev = idx;
    owner.firstRoutine_ = idx;
    s.handle.promise().slot = idx;
    // Taken before Step, because a routine that finishes at once frees its slot and raises the
    // generation; the returned handle then correctly reads as not running.
    RoutineHandle h{idx, s.generation};
    Step(idx);  // runs up to its first wait now
    return h;
}

// Resumes the routine until its next wait or its end. The handle is copied out first because the
// resumed code may start routines and so move the slots.
void Engine::Step(uint32_t idx) {
    Routine::Handle h = routines_[idx].handle;
    h.promise().wait = WaitKind::None;
    routines_[idx].running = true;
    h.resume();
    RoutineSlot& s = routines_[idx];  // the vector may have grown while it ran
    s.running = false;
    s.frame = Time::frameCount_;
    s.inEndPhase = inEndPhase_;
    if (s.killed || h.done()) FreeRoutine(idx);
}

void Engine::FreeRoutine(uint32_t idx) {
    RoutineSlot& s = routines_[idx];
    if (!s.live) return;
    if (s.owner) {
        // Without a predecessor this routine is the list's head, so the owner's firstRoutine_
        // moves on instead.
        if (s.prev != UINT32_MAX) routines_[s.prev].next = s.next;
        else s.owner->firstRoutine_ = s.next;
        if (s.next != UINT32_MAX) routines_[s.next].prev = s.prev;
    }
    Routine::Handle h = s.handle;
    // Resets the slot and raises its generation, so handles to the old routine stop matching; when
    // the counter wraps to 0 it becomes 1 instead. The frame is destroyed last, when the slot is
    // already consistent, because destructors of its locals may call back into the engine.
    s = RoutineSlot{.generation = s.generation + 1 == 0 ? 1 : s.generation + 1};
    freeRoutines_.push_back(idx);
    h.destroy();
}

void Engine::KillRoutine(uint32_t idx) {
    RoutineSlot& s = routines_[idx];
    if (!s.live) return;
    // A coroutine may be destroyed only while suspended, so one that stops itself is just marked,
    // and Step frees it once resume returns.
    if (s.running) s.killed = true;  // freed as soon as it suspends
    else FreeRoutine(idx);
}

void Engine::StopRoutine(RoutineHandle h) {
    if (!h || h.index >= routines_.size()) return;
    if (routines_[h.index].generation == h.generation) KillRoutine(h.index);
}

void Engine::StopAllRoutines(Component& owner) {
    uint32_t idx = owner.firstRoutine_;
    while (idx != UINT32_MAX) {
        // Read before the kill, because freeing the slot resets its links.
        uint32_t next = routines_[idx].next;
        KillRoutine(idx);
        idx = next;
    }
}

bool Engine::IsRunning(RoutineHandle h) const {
    return h && h.index < routines_.size() && routines_[h.index].generation == h.generation &&
           routines_[h.index].live && !routines_[h.index].killed;
}

// Runs twice per frame: once after the timers for the ordinary waits, and once at the end for
// EndOfFrame waits.
void Engine::ResumeRoutines(bool endOfFrame) {
    const uint64_t frame = Time::frameCount_;
    const double now = Time::time_;
    const double real = Time::unscaledTime_;
    for (uint32_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.live || s.running || s.killed) continue;
        auto& p = s.handle.promise();
        bool ready = false;
        if (endOfFrame) {
            // A routine that began this wait earlier in the frame resumes at the end of the same
            // frame; one that began it in the end phase waits for the next frame's.
            ready = p.wait == WaitKind::EndOfFrame && (s.frame < frame || !s.inEndPhase);
        } else {
            switch (p.wait) {
            case WaitKind::Seconds: ready = s.frame < frame && now >= p.until; break;
            case WaitKind::SecondsRealtime: ready = s.frame < frame && real >= p.until; break;
            case WaitKind::NextFrame: ready = s.frame < frame; break;
            case WaitKind::Until: ready = s.frame < frame && (!p.predicate || p.predicate()); break;
            // There is no frame check here, so slot order matters: if the routine in slot 2
            // finishes during this pass, a waiter in slot 5 resumes in the same pass, but one in
            // slot 1 resumes in the next frame.
            case WaitKind::Routine: ready = !IsRunning(p.awaited); break;
            default: break;
            }
        }
        if (ready) {
            p.predicate = nullptr;
            Step(i);
        }
    }
}

// ---- timed calls ------------------------------------------------------------------------------

void Engine::AddTimer(Component& owner, std::string_view name, float delay, float rate, bool repeat,
                      std::function<void()> fn) {
    auto t = std::make_unique<Timer>();
    t->owner = Ref<Component>(&owner);
    t->name = std::string(name);
    t->fn = std::move(fn);
    t->at = Time::timeExact() + delay;
    t->rate = rate;
    t->repeat = repeat;
    timers_.push_back(std::move(t));
}

void Engine::CancelTimers(Component& owner, std::string_view name, bool all) {
    Ref<Component> ref(&owner);
    for (auto& t : timers_)
        if (!t->dead && t->owner == ref && (all || t->name == name)) {
            // Marked instead of erased, since the call may come from a timer that ProcessTimers is
            // firing.
            t->dead = true;
            timersDirty_ = true;
        }
}

bool Engine::HasTimer(const Component& owner, std::string_view name) const {
    Ref<Component> ref(const_cast<Component*>(&owner));
    for (auto& t : timers_)
        if (!t->dead && t->owner == ref && t->name == name) return true;
    return false;
}

void Engine::ProcessTimers() {
    // Due times are compared with scaled game time, so timers stand still at time scale 0.
    const double now = Time::time_;
    const size_t n = timers_.size();  // timers added while firing wait for the next pass
    for (size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead) continue;
        if (!t->owner) {
            t->dead = timersDirty_ = true;
            continue;
        }
        // A repeating timer fires at most once per frame, like a per-frame processing point.
        if (now < t->at) continue;
        // The next time counts from the due time, not from now, so late frames cause no drift: due
        // at 1.0 with rate 0.5 and fired at 1.2, it is next due at 1.5. With a rate of 0 or less
        // it fires again in the next frame in which game time advances. The state is updated
        // before the call, so the callback sees a one-shot timer as gone.
        if (t->repeat) t->at = t->rate > 0 ? t->at + t->rate : now + 1e-6;
        else t->dead = timersDirty_ = true;
        // Timers live behind stable pointers until the sweep below, so the call may add or cancel
        // timers, its own included.
        if (t->fn) t->fn();
    }
    if (timersDirty_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }), timers_.end());
        timersDirty_ = false;
    }
}

} // namespace eng
