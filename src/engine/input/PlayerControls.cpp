/*
 * Holds two action descriptions as JSON text and binds the first to a live action that one
 * receiver can listen to. The constructor parses the text and keeps plain pointers to the map and
 * action inside the asset, so they are valid only as long as asset_ is. SetCallbacks links the
 * receiver to the action, and the destructor undoes that link before disabling the asset.
 */
#include "engine/input/PlayerControls.h"

#include <stdexcept>
#include <string>

namespace eng {

std::string_view PlayerControlsDescription() {
    // The names "Player" and "Movement" are looked up by the constructor, so renaming either here
    // makes construction throw.
    static constexpr std::string_view kText = R"({
  "name": "PlayerControls",
  "maps": [
    {
      "name": "Player",
      "actions": [
        { "name": "Movement", "type": "PassThrough", "valueType": "Vector2" }
      ],
      "bindings": [
        { "name": "udlr", "action": "Movement", "composite": "2DVector", "mode": "Analog",
          "parts": { "up": "<Keyboard>/upArrow", "down": "<Keyboard>/downArrow",
                     "left": "<Keyboard>/leftArrow", "right": "<Keyboard>/rightArrow" } },
        { "name": "LStick", "action": "Movement", "composite": "2DVector", "mode": "Analog",
          "parts": { "up": "<Gamepad>/leftStick/up", "down": "<Gamepad>/leftStick/down",
                     "left": "<Gamepad>/leftStick/left", "right": "<Gamepad>/leftStick/right" } }
      ]
    }
  ],
  "controlSchemes": []
})";
    // The view points at static storage, so it stays valid after the call.
    return kText;
}

std::string_view ControlsDescription() {
    static constexpr std::string_view kText = R"({
  "name": "Controls",
  "maps": [
    {
      "name": "Player",
      "actions": [
        { "name": "Movement", "type": "PassThrough", "valueType": "Stick" },
        { "name": "Cast", "type": "Button", "valueType": "Button" }
      ],
      "bindings": [
        { "name": "LStick", "action": "Movement", "composite": "2DVector", "mode": "Analog",
          "parts": { "up": "<Gamepad>/leftStick/up", "down": "<Gamepad>/leftStick/down",
                     "left": "<Gamepad>/leftStick/left", "right": "<Gamepad>/leftStick/right" } },
        { "name": "Arrows", "action": "Movement", "composite": "2DVector", "mode": "Analog",
          "parts": { "up": "<Keyboard>/upArrow", "down": "<Keyboard>/downArrow",
                     "left": "<Keyboard>/leftArrow", "right": "<Keyboard>/rightArrow" } },
        { "name": "WASD", "action": "Movement", "composite": "2DVector", "mode": "Analog",
          "parts": { "up": "<Keyboard>/w", "down": "<Keyboard>/s",
                     "left": "<Keyboard>/a", "right": "<Keyboard>/d" } },
        { "action": "Cast", "path": "<Keyboard>/space" }
      ]
    },
    {
      "name": "UI",
      "actions": [
        { "name": "Point", "type": "PassThrough", "valueType": "Vector2" },
        { "name": "Click", "type": "PassThrough", "valueType": "Button" }
      ],
      "bindings": [
        { "action": "Point", "path": "<Mouse>/position" },
        { "action": "Point", "path": "<Touchscreen>/position" },
        { "action": "Click", "path": "<Mouse>/leftButton" },
        { "action": "Click", "path": "<Touchscreen>/press" }
      ]
    }
  ],
  "controlSchemes": []
})";
    return kText;
}

PlayerControls::PlayerControls() {
    std::string error;
    asset_ = InputActionAsset::FromJson(PlayerControlsDescription(), &error);
    // The destructor does not run when the constructor throws; asset_ releases what was parsed.
    if (!asset_) throw std::runtime_error("player controls: " + error);
    player_ = asset_->FindActionMap("Player");
    if (!player_) throw std::runtime_error("player controls: no action map \"Player\"");
    movement_ = player_->FindAction("Movement");
    if (!movement_) throw std::runtime_error("player controls: no action \"Player/Movement\"");
}

PlayerControls::~PlayerControls() {
    // Unsubscribing comes first, so nothing that Disable raises can reach a receiver that may
    // already be gone.
    Player().SetCallbacks(nullptr);
    asset_->Disable();
}

void PlayerControls::PlayerActions::SetCallbacks(IPlayerActions* receiver) const {
    PlayerControls& o = *owner_;
    InputAction& m = *o.movement_;
    // A non-null receiver_ means the three ids are live. Setting the same receiver again removes
    // and re-adds it, so it still gets each notification once.
    if (o.receiver_) {
        m.started.Remove(o.subscriptions_[0]);
        m.performed.Remove(o.subscriptions_[1]);
        m.canceled.Remove(o.subscriptions_[2]);
        o.subscriptions_[0] = o.subscriptions_[1] = o.subscriptions_[2] = 0;
    }
    o.receiver_ = receiver;
    if (receiver) {
        // The lambda holds a bare pointer, so the receiver must outlive its subscription: call
        // SetCallbacks(nullptr) before destroying it. All three phases arrive at OnMovement, which
        // has to tell them apart from the context.
        auto fn = [receiver](const CallbackContext& ctx) { receiver->OnMovement(ctx); };
        o.subscriptions_[0] = m.started.Add(fn);
        o.subscriptions_[1] = m.performed.Add(fn);
        o.subscriptions_[2] = m.canceled.Add(fn);
    }
}

} // namespace eng
