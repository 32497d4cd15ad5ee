#pragma once
// The desktop stand-in's advertisement: an opaque full-screen panel with a countdown in real time;
// the game stands still behind it (a freeze of the game speed from Begin until the panel goes),
// when the countdown has run, its close button appears, and closing reports the ad as watched.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
}

namespace wg {

class DesktopAdScreen : public eng::Component {
public:
    eng::Ref<eng::Label> countdownText;
    eng::Ref<eng::GameObject> closeButton;

    void Begin(float seconds, std::function<void()> watched);
    float Remaining() const { return remaining_; }
    // The close button: only once the countdown has run.
    void Close();

    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    float remaining_ = 0;
    std::function<void()> watched_;
    bool closed_ = false;
    eng::GameSpeed::Token freeze_ = 0;
};

} // namespace wg
