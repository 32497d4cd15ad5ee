#pragma once
// A multicast notification: any number of subscribers, raised synchronously in subscription order.
// Subscribe returns a Subscription that unsubscribes when it is destroyed or reset, so a component
// that keeps its subscription as a member is dropped with it and never called after it is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace wg {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            cancel_ = std::exchange(o.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }
    void Reset() {
        if (auto c = std::exchange(cancel_, {})) c();
    }
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : slots_(std::make_shared<std::vector<Slot>>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler h) {
        uint64_t id = ++nextId_;
        slots_->push_back(Slot{id, std::move(h)});
        std::weak_ptr<std::vector<Slot>> weak = slots_;
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                for (auto& slot : *s)
                    if (slot.id == id) slot.fn = nullptr;
        });
    }

    // Calls every live subscriber. A handler may subscribe or unsubscribe while it runs; new
    // subscribers are first called at the next raise.
    void operator()(Args... args) const {
        auto keep = slots_;
        const size_t n = keep->size();
        ++depth_;
        for (size_t i = 0; i < n && i < keep->size(); ++i) {
            Handler fn = (*keep)[i].fn;
            if (fn) fn(args...);
        }
        // Dropped slots are removed only by the outermost raise, so nested raises keep indices.
        if (--depth_ == 0) std::erase_if(*keep, [](const Slot& s) { return !s.fn; });
    }

    // Drops every subscriber; their subscriptions stay harmless.
    void Clear() {
        for (auto& slot : *slots_) slot.fn = nullptr;
        if (depth_ == 0) slots_->clear();
    }

    size_t SubscriberCount() const {
        size_t n = 0;
        for (auto& s : *slots_) n += s.fn ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        uint64_t id;
        Handler fn;
    };
    std::shared_ptr<std::vector<Slot>> slots_;
    uint64_t nextId_ = 0;
    mutable int depth_ = 0;
};

} // namespace wg
