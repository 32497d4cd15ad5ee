/*
 * The first instance to awake claims the static reference; OnDestroy clears it only for that
 * holder, so a duplicate's removal leaves it intact.
 */
#include "runtime/TimeManager.h"

#include "engine/core/Engine.h"
#include "runtime/Debug.h"

namespace wg {

void TimeManager::Awake() {
    if (instance_ && instance_.Get() != this) {
        eng::World::Destroy(&gameObject());
        return;
    }
    instance_ = eng::Ref<TimeManager>(this);
    eng::World::DontDestroyOnLoad(&gameObject());
}

void TimeManager::Start() { Debug::Log("==> TimeManager script is Ready."); }

void TimeManager::OnDestroy() {
    if (instance_.Get() == this) instance_.Reset();
}

} // namespace wg
