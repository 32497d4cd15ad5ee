/*
 * Links a component to the engine: enabling and disabling register and unregister it there, and
 * routines and timers are handed over with the component as their owner. A call by method name is
 * first turned into a callback through ComponentRegistry, so both forms of Invoke end in the same
 * timer call. The last functions serve routines, logging their exceptions and setting their wait
 * deadlines.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

Component::~Component() = default;

// Needs an owner: owner_ is null until the component is attached.
Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::TypeName() const {
    static const std::string none;
    return typeName_ ? *typeName_ : none;
}

// On an unattached component or an inactive object only the flag changes, with no callback.
// Otherwise enabledCalled_ keeps OnEnable and OnDisable paired.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_ || !owner_->ActiveInHierarchy()) return;
    Engine& e = Engine::Get();
    if (on && !enabledCalled_) {
        // Set before OnEnable runs, so if OnEnable disables the component again, the nested call
        // still unregisters it and runs OnDisable.
        enabledCalled_ = true;
        e.Register(*this);
        OnEnable();
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        e.Unregister(*this);
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { Engine::Get().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Get().StopAllRoutines(*this); }
bool Component::IsRunning(RoutineHandle handle) const { return Engine::Get().IsRunning(handle); }

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
    Engine::Get().AddTimer(*this, name, delay, 0, false, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn) {
    Engine::Get().AddTimer(*this, name, delay, rate, true, std::move(fn));
}

namespace {
// Looks the method up once, when the timer is requested, and copies it into the callback. An
// unknown name is logged and gives an empty function.
std::function<void()> BoundMethod(Component& c, std::string_view method) {
    const MethodFn* m = ComponentRegistry::FindMethod(c.TypeName(), method);
    if (!m) {
        Console::Error("Trying to Invoke method: " + c.TypeName() + "." + std::string(method) +
                       " couldn't be called.");
        return {};
    }
    // The timer holds a Ref instead of a raw pointer, so the callback can check for a live
    // component when it fires.
    Ref<Component> self(&c);
    MethodFn fn = *m;
    return [self, fn] {
        if (Component* live = self.Get()) fn(*live, MethodArg{});
    };
}
} // namespace

void Component::Invoke(std::string_view method, float delay) {
    // An empty function means the lookup failed, so no timer is added.
    if (auto fn = BoundMethod(*this, method)) Invoke(method, delay, std::move(fn));
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    if (auto fn = BoundMethod(*this, method)) InvokeRepeating(method, delay, rate, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { Engine::Get().CancelTimers(*this, name, false); }
void Component::CancelInvoke() { Engine::Get().CancelTimers(*this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Get().HasTimer(*this, name); }

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the current exception to learn its type. Neither handler lets it out, so the
        // routine ends without the error reaching whoever resumed it.
        throw;
    } catch (const std::exception& e) {
        Console::Error(std::string("Exception in routine: ") + e.what());
    } catch (...) {
        Console::Error("Exception in routine");
    }
}

void detail::SetWaitSeconds(Routine::promise_type& p, float seconds, bool realtime) {
    p.wait = realtime ? WaitKind::SecondsRealtime : WaitKind::Seconds;
    // Stores an absolute deadline on the clock that matches the wait kind: at time 10, a wait of
    // 0.5 ends at 10.5.
    p.until = (realtime ? Time::unscaledTimeExact() : Time::timeExact()) + seconds;
}

} // namespace eng
