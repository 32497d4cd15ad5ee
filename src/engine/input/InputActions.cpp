/*
 * Turns the control readings of Input into action values and into started, performed and canceled
 * callbacks. Enabling an action puts it in one list shared by the whole program;
 * UpdateEnabledInputActions walks that list, and each Update evaluates the bindings, stores the
 * new value and compares it with the previous one to choose the callbacks. Device states must
 * already be computed for the frame, because bindings read them through Input at that moment. Maps
 * own actions and assets own maps, while the shared list only points at them. FromJson builds such
 * a tree from JSON text, with nothing enabled yet.
 */
#include "engine/input/InputActions.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/serial/Json.h"

namespace eng {

namespace {

// The pointers are not owned: Enable adds an action and Disable or the destructor takes it out, so
// no entry outlives its action. The list order is the order of enabling, and updates run in that
// order.
std::vector<InputAction*>& Enabled() {
    static std::vector<InputAction*> list;
    return list;
}

// Used twice: as the level at which a Button action counts as pressed, and as the level at which a
// part of a digital composite becomes 1.
constexpr float kPressPoint = 0.5f;
// The position of a name here is the index of that part in InputBinding::parts; ReadBinding relies
// on this order when it subtracts opposite parts.
constexpr const char* kPartNames[4] = {"up", "down", "left", "right"};

// Shortens only, so an analog value below the limit keeps its length: with max 1, (1, 1) becomes
// about (0.71, 0.71) and (0.3, 0) stays. For a max of 0 or more, a zero vector never reaches the
// division.
Vec2 ClampLength(Vec2 v, float max) {
    float m = v.Magnitude();
    return m > max ? v * (max / m) : v;
}

} // namespace

// ---- notifications ------------------------------------------------------------------------------

int ActionEvent::Add(Fn fn) {
    // The id is the handle for Remove. It comes from a counter, not from the position in the list,
    // so removing other callbacks does not change it.
    int id = next_++;
    fns_.emplace_back(id, std::move(fn));
    return id;
}

bool ActionEvent::Remove(int id) {
    auto it = std::find_if(fns_.begin(), fns_.end(), [id](const auto& p) { return p.first == id; });
    if (it == fns_.end()) return false;
    fns_.erase(it);
    return true;
}

void ActionEvent::Invoke(const CallbackContext& ctx) {
    // Callbacks may add or remove callbacks of this same event, which would invalidate iterators
    // into fns_. The walk therefore uses a copy: one added during the walk first runs at the next
    // Invoke, and one removed before its turn is skipped by the lookup below.
    auto snapshot = fns_;
    for (auto& [id, fn] : snapshot) {
        bool live = std::any_of(fns_.begin(), fns_.end(), [id = id](const auto& p) { return p.first == id; });
        if (live && fn) fn(ctx);
    }
}

// ---- actions --------------------------------------------------------------------------------

InputAction::InputAction(std::string name, ActionType type, ActionValueType valueType)
    : name_(std::move(name)), type_(type), valueType_(valueType) {}

// Leaves the shared list without notifying anyone; only Disable sends canceled.
InputAction::~InputAction() {
    if (enabled_) {
        auto& list = Enabled();
        std::erase(list, this);
    }
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = ActionPhase::Waiting;
    value_ = {};
    // Clearing the readings makes Evaluate start again from zeros, so a pointer that is not at (0,
    // 0) counts as moved on the first update and can become the source.
    readings_.clear();
    positionSource_ = -1;
    Enabled().push_back(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    // The action leaves the list and its value is zeroed before canceled goes out, so the callback
    // sees a disabled action with a zero value. An action whose value was already zero is disabled
    // silently.
    std::erase(Enabled(), this);
    bool wasActive = value_ != Vec2{};
    value_ = {};
    if (wasActive) Notify(canceled, ActionPhase::Canceled);
    // Set after the callback because Notify itself writes Canceled into the phase.
    phase_ = ActionPhase::Disabled;
}

// Decides whether a value counts as active. A trigger at 0.3 activates a Value action but not a
// Button action, which needs 0.5. One-number actions use the absolute value, so an axis at -0.8 is
// active too.
bool InputAction::Actuated(Vec2 v) const {
    float m = valueType_ == ActionValueType::Vector2 ? v.Magnitude() : std::fabs(v.x);
    return type_ == ActionType::Button ? m >= kPressPoint : m > 0.f;
}

// The context takes the value from value_, so callers store the new value before calling this. The
// phase is set first, so a callback that asks the action sees the same phase as in its context.
void InputAction::Notify(ActionEvent& ev, ActionPhase phase) {
    phase_ = phase;
    CallbackContext ctx{this, phase, value_};
    ev.Invoke(ctx);
}

namespace {

bool IsPosition(const InputBinding& b) {
    return !b.composite && (b.control.kind == Control::Kind::MousePosition || b.control.kind == Control::Kind::TouchPosition);
}

Vec2 ReadBinding(const InputBinding& b, ActionValueType valueType) {
    Vec2 v;
    if (b.composite) {
        float p[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = Input::ReadControl(b.parts[i]);
            // Digital modes round each part before combining, so a stick part at 0.6 weighs as
            // much as a key and one at 0.4 counts for nothing.
            if (b.mode != CompositeMode::Analog) p[i] = p[i] >= kPressPoint ? 1.f : 0.f;
        }
        // Opposite parts cancel out. With up and right held the parts are 1, 0, 0, 1, giving (1,
        // 1), which both digital modes then bring to about (0.71, 0.71) so that diagonals are not
        // longer than straight directions.
        v = {p[3] - p[2], p[0] - p[1]};
        v = b.mode == CompositeMode::DigitalNormalized ? v.Normalized() : ClampLength(v, 1.f);
    } else if (b.control.IsVector()) {
        v = Input::ReadControlVector(b.control);
    } else {
        v = {Input::ReadControl(b.control), 0.f};
    }
    // A one-number action takes a 2D control by its length, a signed axis as it is.
    if (valueType != ActionValueType::Vector2) v = {b.control.IsVector() ? v.Magnitude() : v.x, 0.f};
    return v;
}

} // namespace

Vec2 InputAction::Evaluate() {
    // The sizes differ after Enable and when the number of bindings has changed; either way all
    // earlier readings are dropped and start from zero.
    if (readings_.size() != bindings_.size()) readings_.assign(bindings_.size(), Vec2{});
    Vec2 best;
    // Starts below any length, so the first binding is taken even when it reads zero. The strict
    // comparison further down lets the earlier binding win a tie.
    float bestMag = -1.f;
    bool anyPosition = false;
    int changedPosition = -1;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Vec2 v = ReadBinding(bindings_[i], valueType_);
        if (IsPosition(bindings_[i])) {
            // Positions are not compared by length: the pointer that moved last wins.
            anyPosition = true;
            // If several pointers moved in the same frame, the first in binding order wins.
            if (v != readings_[i] && changedPosition < 0) changedPosition = static_cast<int>(i);
        } else if (float m = v.Magnitude(); m > bestMag) {
            bestMag = m;
            best = v;
        }
        readings_[i] = v;
    }
    // Once an action has a position binding, the longest-value result is ignored. The last pointer
    // that moved stays the source while it rests: if the touch moved last, a still mouse does not
    // take over. Before any has moved, the first position binding is used.
    if (anyPosition) {
        if (changedPosition >= 0) positionSource_ = changedPosition;
        if (positionSource_ >= 0 && static_cast<size_t>(positionSource_) < readings_.size())
            return readings_[static_cast<size_t>(positionSource_)];
        for (size_t i = 0; i < bindings_.size(); ++i)
            if (IsPosition(bindings_[i])) return readings_[i];
    }
    return best;
}

// Compares the previous and the new value and fires by action type. Trigger readings of 0.2, 0.6,
// 0.8 and 0.4 give a Button action nothing, started and performed, nothing, then canceled; a Value
// action gets started and performed at 0.2 and performed at each later change.
void InputAction::Update() {
    if (!enabled_) return;
    Vec2 v = Evaluate();
    Vec2 old = value_;
    bool was = Actuated(old), now = Actuated(v);
    value_ = v;
    switch (type_) {
        case ActionType::PassThrough:
            // Every change is passed on, including the return to zero, which arrives here as
            // performed and not as canceled.
            if (v != old) Notify(performed, ActionPhase::Performed);
            break;
        case ActionType::Value:
            if (!was && now) {
                Notify(started, ActionPhase::Started);
                // The started callback may disable the action, which has then already sent its own
                // canceled; performed must not follow that.
                if (enabled_) Notify(performed, ActionPhase::Performed);
            } else if (was && now && v != old) {
                Notify(performed, ActionPhase::Performed);
            } else if (was && !now) {
                Notify(canceled, ActionPhase::Canceled);
                // Keeps the Disabled phase when the canceled callback has disabled the action.
                if (enabled_) phase_ = ActionPhase::Waiting;
            }
            break;
        case ActionType::Button:
            if (!was && now) {
                Notify(started, ActionPhase::Started);
                if (enabled_) Notify(performed, ActionPhase::Performed);
            } else if (was && !now) {
                Notify(canceled, ActionPhase::Canceled);
                if (enabled_) phase_ = ActionPhase::Waiting;
            }
            break;
    }
}

void UpdateEnabledInputActions() {
    // Callbacks may enable, disable or destroy actions: walk a copy and skip the ones gone.
    auto snapshot = Enabled();
    for (InputAction* a : snapshot) {
        const auto& live = Enabled();
        // The pointer is looked up by address before it is followed. An action enabled by a
        // callback during this walk is not in the copy and gets its first update at the next call.
        if (std::find(live.begin(), live.end(), a) != live.end()) a->Update();
    }
}

size_t EnabledInputActionCount() { return Enabled().size(); }

// ---- maps and assets ------------------------------------------------------------------------------

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const auto& a : actions_)
        if (a->name() == name) return a.get();
    return nullptr;
}

InputAction& InputActionMap::AddAction(std::string name, ActionType type, ActionValueType valueType) {
    // Each action has its own heap allocation, so the returned reference stays valid while the
    // list grows. Names are not checked here; FindAction would return the first of two equal ones,
    // which is why FromJson refuses duplicates.
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, valueType));
    return *actions_.back();
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
    // An empty map reports disabled, even after Enable.
    if (actions_.empty()) return false;
    for (const auto& a : actions_)
        if (!a->enabled()) return false;
    return true;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (const auto& m : maps_)
        if (m->name() == name) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    // "Player/Move" looks for Move in the map Player only, with no search elsewhere if that fails.
    // A name without a slash returns the first match in map order. The split is at the first
    // slash, so a later one belongs to the action name.
    if (size_t slash = name.find('/'); slash != std::string_view::npos) {
        InputActionMap* m = FindActionMap(name.substr(0, slash));
        return m ? m->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (InputAction* a = m->FindAction(name)) return a;
    return nullptr;
}

// Compares addresses only and does not follow the pointer; a null pointer is simply not found.
bool InputActionAsset::Contains(const InputAction* action) const {
    for (const auto& m : maps_)
        for (const auto& a : m->actions())
            if (a.get() == action) return true;
    return false;
}

// Maps and their actions are enabled in stored order, which becomes their update order; actions
// already enabled keep their place in the list.
void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

namespace {

std::optional<ActionType> ParseActionType(std::string_view s) {
    if (s == "Value") return ActionType::Value;
    if (s == "Button") return ActionType::Button;
    if (s == "PassThrough") return ActionType::PassThrough;
    return std::nullopt;
}

std::optional<ActionValueType> ParseValueType(std::string_view s) {
    // Both spellings give the same two-dimensional value type.
    if (s == "Vector2" || s == "Stick") return ActionValueType::Vector2;
    if (s == "Axis") return ActionValueType::Axis;
    if (s == "Button") return ActionValueType::Button;
    return std::nullopt;
}

std::optional<CompositeMode> ParseMode(std::string_view s) {
    if (s == "Analog") return CompositeMode::Analog;
    if (s == "Digital") return CompositeMode::Digital;
    if (s == "DigitalNormalized") return CompositeMode::DigitalNormalized;
    return std::nullopt;
}

// A missing key and a value that is not a string both read as empty, so the loader handles the two
// cases alike.
std::string Str(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string{};
}

} // namespace

// Loading is all or nothing: the first problem returns null, writes its message to error if one
// was given, and drops everything built so far. On success error is left untouched.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string* error) {
    auto fail = [&](std::string msg) -> std::unique_ptr<InputActionAsset> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    std::string why;
    Json doc = ParseJson(text, &why);
    if (doc.is_discarded()) return fail("input actions: not a JSON object (" + why + ")");
    if (!doc.is_object()) return fail("input actions: not a JSON object");
    auto asset = std::make_unique<InputActionAsset>();
    asset->name_ = Str(doc, "name");
    // Schemes are optional and may be objects with a name or plain strings. Any other entry is
    // kept as an empty name rather than refused.
    if (doc.contains("controlSchemes") && doc["controlSchemes"].is_array())
        for (const Json& s : doc["controlSchemes"])
            asset->controlSchemes_.push_back(s.is_object() ? Str(s, "name") : s.is_string() ? s.get<std::string>() : "");
    if (!doc.contains("maps") || !doc["maps"].is_array()) return fail("input actions: no \"maps\" list");

    for (const Json& jm : doc["maps"]) {
        std::string mapName = jm.is_object() ? Str(jm, "name") : "";
        if (mapName.empty()) return fail("input actions: a map without a name");
        if (asset->FindActionMap(mapName)) return fail("input actions: map \"" + mapName + "\" twice");
        auto map = std::make_unique<InputActionMap>(mapName);
        if (jm.contains("actions") && jm["actions"].is_array())
            for (const Json& ja : jm["actions"]) {
                std::string where = "input actions: " + mapName + "/" + Str(ja, "name");
                if (Str(ja, "name").empty()) return fail("input actions: an action of " + mapName + " without a name");
                if (map->FindAction(Str(ja, "name"))) return fail(where + " twice");
                auto type = ParseActionType(Str(ja, "type"));
                if (!type) return fail(where + ": unknown type \"" + Str(ja, "type") + "\"");
                std::string vt = Str(ja, "valueType");
                // A missing value type means Button, while an unknown one is an error.
                auto valueType = vt.empty() ? std::optional(ActionValueType::Button) : ParseValueType(vt);
                if (!valueType) return fail(where + ": unknown value type \"" + vt + "\"");
                map->AddAction(Str(ja, "name"), *type, *valueType);
            }
        // Bindings refer to actions by name, so they are read after all actions of the map exist,
        // whatever the order of the two lists in the text.
        if (jm.contains("bindings") && jm["bindings"].is_array())
            for (size_t i = 0; i < jm["bindings"].size(); ++i) {
                const Json& jb = jm["bindings"][i];
                std::string where = "input actions: " + mapName + " binding " + std::to_string(i);
                InputAction* action = map->FindAction(Str(jb, "action"));
                if (!action) return fail(where + ": no action \"" + Str(jb, "action") + "\"");
                InputBinding b;
                b.name = Str(jb, "name");
                // The presence of this key alone selects a composite; a plain path in the same
                // entry is then not read.
                if (jb.contains("composite")) {
                    b.composite = true;
                    b.path = Str(jb, "composite");
                    if (b.path != "2DVector") return fail(where + ": unknown composite \"" + b.path + "\"");
                    std::string mode = Str(jb, "mode");
                    // Without a mode the binding keeps the default of InputBinding.
                    if (!mode.empty()) {
                        auto m = ParseMode(mode);
                        if (!m) return fail(where + ": unknown mode \"" + mode + "\"");
                        b.mode = *m;
                    }
                    if (!jb.contains("parts") || !jb["parts"].is_object()) return fail(where + ": no parts");
                    for (const auto& [part, path] : jb["parts"].items()) {
                        auto slot = std::find(std::begin(kPartNames), std::end(kPartNames), part);
                        if (slot == std::end(kPartNames)) return fail(where + ": unknown part \"" + part + "\"");
                        if (!path.is_string()) return fail(where + ": part \"" + part + "\" is not a path");
                        auto c = ParseControlPath(path.get<std::string>());
                        // A part supplies a single number, so a path to a two-dimensional control
                        // is refused here although a plain binding accepts it.
                        if (!c || c->IsVector())
                            return fail(where + ": bad control path \"" + path.get<std::string>() + "\"");
                        // The position in kPartNames is the slot: "left" is at 2, and ReadBinding
                        // subtracts slot 2 from slot 3 to get x.
                        b.parts[slot - std::begin(kPartNames)] = *c;
                        b.partPaths.emplace_back(part, path.get<std::string>());
                    }
                    // A missing part reads as nothing: an unbound key reads 0 and the left-stick
                    // part defaults are never consulted.
                    for (int p = 0; p < 4; ++p) {
                        bool given = std::any_of(b.partPaths.begin(), b.partPaths.end(),
                                                 [p](const auto& e) { return e.first == kPartNames[p]; });
                        if (!given) b.parts[p] = Control{Control::Kind::Key, Key::None};
                    }
                } else {
                    b.path = Str(jb, "path");
                    auto c = ParseControlPath(b.path);
                    if (!c) return fail(where + ": bad control path \"" + b.path + "\"");
                    b.control = *c;
                }
                action->AddBinding(std::move(b));
            }
        asset->maps_.push_back(std::move(map));
    }
    return asset;
}

} // namespace eng
