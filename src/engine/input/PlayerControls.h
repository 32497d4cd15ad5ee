#pragma once
// The game's input actions, from descriptions compiled into the program.
//
// PlayerControls wraps the description the battle screen uses: map "Player" with the pass-through
// 2D action "Movement", fed by the arrow keys and the gamepad left stick (which the on-screen stick
// writes). Controls is a larger description that nothing uses yet (movement with WASD too, a cast
// button, and a "UI" map with pointer position and click); it is parsed to keep it valid.
#include <memory>
#include <string_view>

#include "engine/input/InputActions.h"

namespace eng {

std::string_view PlayerControlsDescription();
std::string_view ControlsDescription();

// Receiver of the Player map's notifications.
class IPlayerActions {
public:
    virtual ~IPlayerActions() = default;
    virtual void OnMovement(const CallbackContext& context) = 0;
};

class PlayerControls {
public:
    // Parses the description and finds "Player" and its "Movement"; throws std::runtime_error
    // when either is missing.
    PlayerControls();
    ~PlayerControls();
    PlayerControls(const PlayerControls&) = delete;
    PlayerControls& operator=(const PlayerControls&) = delete;

    InputActionAsset& asset() { return *asset_; }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    InputAction* FindAction(std::string_view name) const { return asset_->FindAction(name); }
    bool Contains(const InputAction* action) const { return asset_->Contains(action); }

    class PlayerActions {
    public:
        explicit PlayerActions(PlayerControls& owner) : owner_(&owner) {}
        InputAction& Movement() const { return *owner_->movement_; }
        InputActionMap& Get() const { return *owner_->player_; }
        void Enable() const { owner_->player_->Enable(); }
        void Disable() const { owner_->player_->Disable(); }
        bool enabled() const { return owner_->player_->enabled(); }
        // Unsubscribes the previous receiver from Movement's started, performed and canceled
        // notifications, then subscribes the new one (none: just the former).
        void SetCallbacks(IPlayerActions* receiver) const;

    private:
        PlayerControls* owner_;
    };
    PlayerActions Player() { return PlayerActions(*this); }
    IPlayerActions* callbackReceiver() const { return receiver_; }

private:
    std::unique_ptr<InputActionAsset> asset_;
    InputActionMap* player_ = nullptr;
    InputAction* movement_ = nullptr;
    IPlayerActions* receiver_ = nullptr;
    int subscriptions_[3] = {0, 0, 0};
};

} // namespace eng
