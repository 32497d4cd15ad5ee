/*
 * Derives the engine's time scale from a list of open freezes and a base value, both shared by the
 * whole program. Each change to either ends in Apply, which pushes 0 or the base to Time.
 */
#include "engine/core/GameSpeed.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace eng {
namespace {

struct Request {
    GameSpeed::Token token;
    std::string who;
};

std::vector<Request> open_;
GameSpeed::Token next_ = 1;
float base_ = 1.f;

void Apply() { Time::SetTimeScale(open_.empty() ? base_ : 0.f); }

} // namespace

GameSpeed::Token GameSpeed::Freeze(std::string who) {
    const Token token = next_++;
    open_.push_back({token, std::move(who)});
    Apply();
    return token;
}

void GameSpeed::Release(Token& token) {
    if (token == 0) return;
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Request& r) { return r.token == token; });
    if (it != open_.end()) open_.erase(it);
    token = 0;
    Apply();
}

bool GameSpeed::frozen() { return !open_.empty(); }
int GameSpeed::openFreezes() { return static_cast<int>(open_.size()); }

void GameSpeed::SetBase(float scale) {
    // Negative scales become 0. During a freeze the base is only stored: SetBase(0.3) shows once
    // the last request is released.
    base_ = scale < 0 ? 0 : scale;
    Apply();
}

float GameSpeed::base() { return base_; }

std::string GameSpeed::Describe() {
    std::string out;
    for (const auto& r : open_) {
        if (!out.empty()) out += ", ";
        out += r.who;
    }
    return out;
}

void GameSpeed::Reset() {
    // next_ keeps counting, so a token from before the reset cannot close a later request.
    open_.clear();
    base_ = 1.f;
    Apply();
}

} // namespace eng
