#pragma once
// A list of callbacks raised together, in the order they were added (button clicks, slider and
// toggle changes).
#include <functional>
#include <vector>

namespace eng {

template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;
    void AddListener(Fn fn) { fns_.push_back(std::move(fn)); }
    void RemoveAllListeners() { fns_.clear(); }
    size_t Count() const { return fns_.size(); }
    void Invoke(Args... args) {
        // A listener may replace the list while it runs; the raise goes on over the list it started with.
        std::vector<Fn> copy = fns_;
        for (auto& f : copy) f(args...);
    }

private:
    std::vector<Fn> fns_;
};

} // namespace eng
