#pragma once
// Routines are C++20 coroutines owned by the component that starts them. Starting one runs it up to
// its first wait at once; the engine resumes it after the frame updates (or at the end of the frame)
// once its wait is over. Deactivating or destroying the owner's object ends it for good; disabling
// the component does not.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind : uint8_t { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, Routine };

struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no routine
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                  // target time for the seconds waits
        std::function<bool()> predicate;   // WaitUntil
        RoutineHandle awaited;             // routine waited on
        uint32_t slot = UINT32_MAX;        // scheduler slot while scheduled

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_{};
};

namespace detail {
template <class Self>
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
void SetWaitSeconds(Routine::promise_type& p, float seconds, bool realtime);
} // namespace detail

// Completes at the first resume point at which `seconds` of scaled game time have passed; never in
// the frame it was started, even for 0. Stands still while the time scale is 0.
struct WaitForSeconds : detail::WaitBase<WaitForSeconds> {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const { detail::SetWaitSeconds(h.promise(), seconds, false); }
};

// The same in real time: goes on while the game is frozen.
struct WaitForSecondsRealtime : detail::WaitBase<WaitForSecondsRealtime> {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const { detail::SetWaitSeconds(h.promise(), seconds, true); }
};

// Resumes in the next frame, after its updates.
struct NextFrame : detail::WaitBase<NextFrame> {
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitKind::NextFrame; }
};

// Resumes after this frame has been drawn.
struct EndOfFrame : detail::WaitBase<EndOfFrame> {
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitKind::EndOfFrame; }
};

// Checked once per frame from the next frame on; resumes when the condition holds.
struct WaitUntil : detail::WaitBase<WaitUntil> {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().predicate = std::move(predicate);
    }
};

// Resumes once another routine has finished (or was ended).
struct WaitRoutine : detail::WaitBase<WaitRoutine> {
    RoutineHandle routine;
    explicit WaitRoutine(RoutineHandle r) : routine(r) {}
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::Routine;
        h.promise().awaited = routine;
    }
};

} // namespace eng
