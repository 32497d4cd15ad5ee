#pragma once
// Input actions: named values fed by bindings to device controls, grouped in maps, read from a
// JSON description.
//
//   { "name": "PlayerControls",
//     "maps": [ { "name": "Player",
//                 "actions": [ { "name": "Movement", "type": "PassThrough", "valueType": "Vector2" } ],
//                 "bindings": [
//                   { "name": "udlr", "action": "Movement", "composite": "2DVector", "mode": "Analog",
//                     "parts": { "up": "<Keyboard>/upArrow", "down": "<Keyboard>/downArrow",
//                                "left": "<Keyboard>/leftArrow", "right": "<Keyboard>/rightArrow" } },
//                   { "action": "Cast", "path": "<Keyboard>/space" } ] } ],
//     "controlSchemes": [] }
//
// Action types: "Value", "Button", "PassThrough". Value types: "Vector2", "Stick" (2D), "Axis",
// "Button" (one number). Composite "2DVector" modes: "Analog" (parts as read), "Digital" (a part
// counts 1 once pressed half way), "DigitalNormalized" (digital, then scaled to length 1, the
// default). A four-direction composite never reads longer than 1.
//
// Value of an action: every binding is read and the one with the largest magnitude wins; sources
// are not added, so the arrows and a stick held together never exceed the stronger of the two.
// Pointer positions (mouse, touch) are the exception: the one that changed last wins.
//
// Notifications, sent from Input::BeginFrame once per frame:
//   Value:       started and performed when the value leaves zero, performed on each later change,
//                canceled when it returns to zero.
//   Button:      started and performed when pressed half way, canceled when released.
//   PassThrough: performed on every change of the value, a return to zero included.
//   Any type:    canceled when disabled while its value is not zero.
// Keys read the game's key states (Input::GetKey), so the command table and on-screen buttons
// reach actions too; "<Gamepad>/leftStick" includes the virtual stick.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/ControlPath.h"

namespace eng {

class InputAction;

enum class ActionType { Value, Button, PassThrough };
enum class ActionValueType { Vector2, Axis, Button };
enum class ActionPhase { Disabled, Waiting, Started, Performed, Canceled };
enum class CompositeMode { Analog, Digital, DigitalNormalized };

struct CallbackContext {
    InputAction* action = nullptr;
    ActionPhase phase = ActionPhase::Waiting;
    Vec2 value;
    template <class T>
    T ReadValue() const;
};

// Subscribers of one notification; removal by the id Add returned. Subscribers removed while the
// notification runs are not called.
class ActionEvent {
public:
    using Fn = std::function<void(const CallbackContext&)>;
    int Add(Fn fn);
    bool Remove(int id);
    void Clear() { fns_.clear(); }
    size_t Count() const { return fns_.size(); }
    void Invoke(const CallbackContext& ctx);

private:
    std::vector<std::pair<int, Fn>> fns_;
    int next_ = 1;
};

struct InputBinding {
    std::string name;
    std::string path;                        // single control, or the composite's kind
    bool composite = false;
    CompositeMode mode = CompositeMode::DigitalNormalized;
    std::vector<std::pair<std::string, std::string>> partPaths;  // up, down, left, right
    Control control;                         // single binding
    Control parts[4];                        // composite: up, down, left, right
};

class InputAction {
public:
    InputAction(std::string name, ActionType type, ActionValueType valueType);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    ActionType type() const { return type_; }
    ActionValueType valueType() const { return valueType_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    void AddBinding(InputBinding binding) { bindings_.push_back(std::move(binding)); }

    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    ActionPhase phase() const { return phase_; }

    // The value as of this frame's update (zero while disabled).
    template <class T>
    T ReadValue() const;

    ActionEvent started, performed, canceled;

    // This frame's update (Input::BeginFrame calls it for every enabled action).
    void Update();

private:
    // Reads every binding and combines them as described above.
    Vec2 Evaluate();
    bool Actuated(Vec2 v) const;
    void Notify(ActionEvent& ev, ActionPhase phase);

    std::string name_;
    ActionType type_;
    ActionValueType valueType_;
    std::vector<InputBinding> bindings_;
    bool enabled_ = false;
    ActionPhase phase_ = ActionPhase::Disabled;
    Vec2 value_;
    std::vector<Vec2> readings_;  // each binding's value at the last update
    int positionSource_ = -1;     // the pointer binding that moved last
};

template <>
inline Vec2 InputAction::ReadValue<Vec2>() const { return value_; }
template <>
inline float InputAction::ReadValue<float>() const {
    return valueType_ == ActionValueType::Vector2 ? value_.Magnitude() : value_.x;
}
template <>
inline bool InputAction::ReadValue<bool>() const { return ReadValue<float>() >= 0.5f; }

template <>
inline Vec2 CallbackContext::ReadValue<Vec2>() const { return value; }
template <>
inline float CallbackContext::ReadValue<float>() const {
    return action && action->valueType() == ActionValueType::Vector2 ? value.Magnitude() : value.x;
}

class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    InputAction& AddAction(std::string name, ActionType type, ActionValueType valueType);
    void Enable();
    void Disable();
    bool enabled() const;  // every action enabled

private:
    std::string name_;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

class InputActionAsset {
public:
    // Parses a description; nullptr with a message naming the offending element when it is
    // malformed (unknown types, composites, parts or control paths, bindings to missing actions).
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view text, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }
    const std::vector<std::string>& controlSchemes() const { return controlSchemes_; }
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or the first action of that name in any map.
    InputAction* FindAction(std::string_view name) const;
    bool Contains(const InputAction* action) const;
    void Enable();
    void Disable();

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<std::string> controlSchemes_;
};

// Runs Update on every enabled action (Input::BeginFrame).
void UpdateEnabledInputActions();
size_t EnabledInputActionCount();

} // namespace eng
