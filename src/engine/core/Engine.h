#pragma once
// The world and its frame loop. One Engine exists at a time (the game's, or a test's); the static
// helpers below reach it. The order of one frame is fixed here and nowhere else:
//
//   1. input                      (phase hooks: Input)
//   2. pending Start calls
//   3. fixed steps while game time allows, each: Start calls, FixedUpdate, physics step with its
//      buffered trigger callbacks (phase hooks: Physics); "now" is the fixed-step time
//   4. pending Start calls, Update
//   5. timed calls (Invoke), then routines waiting for seconds, the next frame, a condition or
//      another routine
//   6. animators                  (phase hooks: Animate)
//   7. LateUpdate
//   8. drawing, then OnGUI        (phase hooks: Render, then Gui)
//   9. routines waiting for the end of the frame
//  10. deferred destruction
//  11. scene switch, when an asynchronous load is ready
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace eng {

enum class Phase { Input, Physics, Animate, Render, Gui, Count };

// Progress of an asynchronous scene load.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
};

struct SceneInfo {
    int index = 0;
    std::string name;
    std::function<void()> build;  // creates the scene's objects
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    // Runs one frame of `realSeconds` wall time (headless runs pass a fixed 1/60).
    void Frame(float realSeconds);
    void AddPhaseHook(Phase phase, std::function<void()> fn);
    // Largest frame time the loop accepts; longer pauses are cut so catch-up stays bounded.
    static constexpr float kMaxFrameTime = 1.f / 3.f;

    // Objects
    GameObject* Create(std::string name);
    void Destroy(GameObject* obj);           // at the end of the frame
    void DestroyImmediate(GameObject* obj);  // now
    void DontDestroyOnLoad(GameObject* obj);
    GameObject* Find(std::string_view name) const;  // active objects only
    std::vector<GameObject*> FindAll(std::string_view name) const;  // active objects only, oldest first
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && o->ActiveInHierarchy() && !o->IsPendingDestroy()) o->GetComponents(out);
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o && o->ActiveInHierarchy() && !o->IsPendingDestroy())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size() - deadObjects_; }

    // Scenes
    void RegisterScene(SceneInfo scene);
    void LoadScene(int index);  // at once (the first scene)
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    const std::string& ActiveSceneName() const { return activeSceneName_; }
    int ActiveSceneIndex() const { return activeScene_; }
    static constexpr int kPersistentScene = -1;

    // Routines and timers (normally reached through Component)
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const { return routines_.size() - freeRoutines_.size(); }
    void AddTimer(Component& owner, std::string_view name, float delay, float rate, bool repeat,
                  std::function<void()> fn);
    void CancelTimers(Component& owner, std::string_view name, bool all);
    bool HasTimer(const Component& owner, std::string_view name) const;

private:
    friend class GameObject;
    friend class Component;
    struct RoutineSlot {
        Routine::Handle handle{};
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint32_t next = UINT32_MAX, prev = UINT32_MAX;  // the owner's list
        uint64_t frame = 0;        // frame in which it last suspended
        bool inEndPhase = false;   // it suspended during the end-of-frame phase
        bool running = false;
        bool killed = false;
        bool live = false;
    };
    struct Timer {
        Ref<Component> owner;
        std::string name;
        std::function<void()> fn;
        double at = 0;
        float rate = 0;
        bool repeat = false;
        bool dead = false;
    };

    void Register(Component& c);
    void Unregister(Component& c);
    void QueueStart(Component& c);
    void ProcessStarts();
    template <int List, void (Component::*Fn)()>
    void RunList();
    void CompactLists();
    void ResumeRoutines(bool endOfFrame);
    void Step(uint32_t slot);
    void FreeRoutine(uint32_t slot);
    void KillRoutine(uint32_t slot);
    void ProcessTimers();
    void ProcessDestroys();
    void SwitchScene();
    void RemoveFromStore(GameObject* obj);
    void RunHooks(Phase p);

    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t deadObjects_ = 0;
    std::vector<Component*> lists_[4];
    bool listDirty_[4] = {};
    std::vector<Ref<Component>> startQueue_;
    std::vector<RoutineSlot> routines_;
    std::vector<uint32_t> freeRoutines_;
    std::vector<std::unique_ptr<Timer>> timers_;
    bool timersDirty_ = false;
    std::vector<Ref<GameObject>> pendingDestroy_;
    // A deque, so that a hook may add hooks while it runs without moving the one running.
    std::deque<std::function<void()>> hooks_[static_cast<int>(Phase::Count)];
    std::vector<SceneInfo> scenes_;
    int activeScene_ = 0;
    std::string activeSceneName_;
    int pendingScene_ = -1;
    int pendingSceneFrames_ = 0;
    std::shared_ptr<AsyncOperation> pendingLoad_;
    bool inEndPhase_ = false;
};

// Short forms for the game's code.
namespace World {
inline GameObject* Create(std::string name) { return Engine::Get().Create(std::move(name)); }
inline void Destroy(GameObject* obj) { Engine::Get().Destroy(obj); }
inline void DestroyImmediate(GameObject* obj) { Engine::Get().DestroyImmediate(obj); }
inline void DontDestroyOnLoad(GameObject* obj) { Engine::Get().DontDestroyOnLoad(obj); }
inline GameObject* Find(std::string_view name) { return Engine::Get().Find(name); }
inline GameObject* FindWithTag(std::string_view tag) { return Engine::Get().FindWithTag(tag); }
template <class T>
std::vector<T*> FindObjectsOfType() { return Engine::Get().FindObjectsOfType<T>(); }
template <class T>
T* FindObjectOfType() { return Engine::Get().FindObjectOfType<T>(); }
} // namespace World

} // namespace eng
