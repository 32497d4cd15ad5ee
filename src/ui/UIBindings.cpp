/*
 * Lets the player change which key or pad input triggers a command, one table cell at a time.
 * Cells are numbered row * 2, plus 1 for the pad column, so cell 5 is the pad cell of row 2. Pick
 * starts waiting and captures navigation, Update watches for a press, and Take binds it or asks to
 * swap when another command holds it. Refresh redraws the table from the current bindings, which
 * are the only record of what is bound.
 */
#include "ui/UIBindings.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigation.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIDialog.h"
#include "ui/UiText.h"

namespace wg {

namespace {
constexpr std::string_view kKeyboard = "<Keyboard>/", kGamepad = "<Gamepad>/";

// Names of keys and pad inputs that have words of their own; others are shown as the table spells
// them (letters and digits upper-cased).
constexpr std::pair<const char*, const char*> kInputWords[] = {
    {"<Keyboard>/upArrow", "KEY.InputUpArrow"},       {"<Keyboard>/downArrow", "KEY.InputDownArrow"},
    {"<Keyboard>/leftArrow", "KEY.InputLeftArrow"},   {"<Keyboard>/rightArrow", "KEY.InputRightArrow"},
    {"<Keyboard>/space", "KEY.InputSpace"},           {"<Keyboard>/enter", "KEY.InputEnter"},
    {"<Keyboard>/tab", "KEY.InputTab"},               {"<Keyboard>/backspace", "KEY.InputBackspace"},
    {"<Keyboard>/leftShift", "KEY.InputLeftShift"},   {"<Keyboard>/rightShift", "KEY.InputRightShift"},
    {"<Keyboard>/leftCtrl", "KEY.InputLeftCtrl"},     {"<Keyboard>/rightCtrl", "KEY.InputRightCtrl"},
    {"<Keyboard>/leftAlt", "KEY.InputLeftAlt"},       {"<Keyboard>/rightAlt", "KEY.InputRightAlt"},
    {"<Gamepad>/buttonSouth", "KEY.PadButtonSouth"},  {"<Gamepad>/buttonEast", "KEY.PadButtonEast"},
    {"<Gamepad>/buttonWest", "KEY.PadButtonWest"},    {"<Gamepad>/buttonNorth", "KEY.PadButtonNorth"},
    {"<Gamepad>/dpad/up", "KEY.PadDpadUp"},           {"<Gamepad>/dpad/down", "KEY.PadDpadDown"},
    {"<Gamepad>/dpad/left", "KEY.PadDpadLeft"},       {"<Gamepad>/dpad/right", "KEY.PadDpadRight"},
    {"<Gamepad>/leftShoulder", "KEY.PadLeftShoulder"}, {"<Gamepad>/rightShoulder", "KEY.PadRightShoulder"},
    {"<Gamepad>/leftTrigger", "KEY.PadLeftTrigger"},  {"<Gamepad>/rightTrigger", "KEY.PadRightTrigger"},
    {"<Gamepad>/start", "KEY.PadStart"},              {"<Gamepad>/back", "KEY.PadBack"},
    {"<Gamepad>/leftStickPress", "KEY.PadLeftStickPress"}, {"<Gamepad>/rightStickPress", "KEY.PadRightStickPress"},
};

// A path's prefix decides its column; an input with neither prefix fits no cell.
bool IsPad(std::string_view path) { return path.starts_with(kGamepad); }
bool IsKey(std::string_view path) { return path.starts_with(kKeyboard); }

// The command other than `self` that lists `input`, or "".
std::string HolderOf(const std::string& input, const std::string& self) {
    // Returns the first holder in command order. The command itself is skipped, so choosing an
    // input it already has is not a conflict.
    for (const eng::InputCommand& c : eng::Input::Bindings().Commands())
        if (c.name != self && std::find(c.inputs.begin(), c.inputs.end(), input) != c.inputs.end()) return c.name;
    return "";
}

// Row 3 of the pad column is found at "Row3/Pad/Label". A row without that object gives null,
// which Refresh skips.
eng::Label* CellLabel(eng::Component& screen, int row, bool pad) {
    eng::Transform* t = screen.transform().Find("Row" + std::to_string(row) + (pad ? "/Pad/Label" : "/Keys/Label"));
    return t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
}
} // namespace

// Inputs from the word table are translated. For the others the device part is cut off:
// "<Keyboard>/a" becomes "A" and "<Keyboard>/digit5" becomes "5".
std::string UIBindings::InputName(const std::string& path) {
    for (const auto& [p, key] : kInputWords)
        if (path == p) return Words(key);
    std::string name = path;
    // Only the part up to the first slash goes, so a path with further slashes keeps the rest.
    if (auto at = name.find('/'); at != std::string::npos) name = name.substr(at + 1);
    if (name.size() == 1) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    else if (name.starts_with("digit")) name = name.substr(5);
    return name;
}

std::string UIBindings::CommandKey(const std::string& command) {
    if (command.empty()) return "";
    std::string key = "KEY.Bind" + command;
    // "KEY.Bind" has eight characters, so index 8 is the command's first letter: "jump" gives
    // "KEY.BindJump". The empty check above ensures that there is such a letter.
    key[8] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[8])));
    return key;
}

// The index of the command's first input of the wanted kind. With one key and no pad input, asking
// for the pad gives 1, the list's size, which callers take as "none yet, append". An unknown
// command gives 0, so callers must look the command up themselves before indexing.
size_t UIBindings::SlotOf(const std::string& command, bool pad) {
    const eng::InputCommand* c = eng::Input::Bindings().Find(command);
    if (!c) return 0;
    for (size_t i = 0; i < c->inputs.size(); ++i)
        if (pad ? IsPad(c->inputs[i]) : IsKey(c->inputs[i])) return i;
    return c->inputs.size();
}

void UIBindings::Refresh() {
    for (size_t row = 0; row < commands.size(); ++row) {
        const eng::InputCommand* c = eng::Input::Bindings().Find(commands[row]);
        for (bool pad : {false, true}) {
            eng::Label* l = CellLabel(*this, static_cast<int>(row), pad);
            if (!l) continue;
            const size_t slot = SlotOf(commands[row], pad);
            // The waiting cell shows dots in place of its binding until the wait ends.
            if (waitingCell_ == static_cast<int>(row * 2 + (pad ? 1 : 0))) l->SetText("...");
            else l->SetText(c && slot < c->inputs.size() ? InputName(c->inputs[slot]) : Words("KEY.BindNone"));
        }
    }
    if (Waiting())
        SetText(prompt, Words("KEY.BindPrompt", {Words(CommandKey(commands[size_t(waitingCell_ / 2)]))}));
    else SetText(prompt, Words("KEY.BindHint"));
}

// To start waiting, waitingCell_ must be set beforehand, as Pick does, because Refresh already
// reads it. To stop, the cell is cleared before the redraw.
void UIBindings::Wait(bool on) {
    eng::Navigation::SetCaptured(on);
    if (!on) waitingCell_ = -1;
    // Update skips this frame; otherwise the press that chose the cell would be taken as the new
    // binding.
    waitingSince_ = eng::Time::frameCount();
    Refresh();
}

void UIBindings::Pick(int cell) {
    // With 4 commands the cells 0 to 7 are valid. An open dialog blocks picking, so a swap
    // question is answered before another cell waits.
    if (cell < 0 || cell / 2 >= static_cast<int>(commands.size()) || UIDialog::Open()) return;
    waitingCell_ = cell;
    Wait(true);
}

void UIBindings::CancelWaiting() {
    if (Waiting()) Wait(false);
}

void UIBindings::Take(int cell, const std::string& input) {
    if (cell < 0 || cell / 2 >= static_cast<int>(commands.size())) return;
    const std::string command = commands[size_t(cell / 2)];
    const bool pad = cell % 2 == 1;
    const size_t slot = SlotOf(command, pad);
    // Navigation is released before the question can open, because the back handling ignores
    // presses while captured and could not cancel the dialog. Command, column and slot were worked
    // out before this.
    Wait(false);
    const std::string other = HolderOf(input, command);
    if (other.empty()) {
        // A refused binding is only logged; the redraw then shows what is really bound.
        if (!eng::Input::RebindCommand(command, slot, input)) Debug::LogWarning("Controls: cannot bind " + input + " to " + command);
        Refresh();
        return;
    }
    // Taken: swap the two, or leave both as they are.
    eng::Ref<UIBindings> self(this);
    const std::string text = Words("KEY.BindConflict", {InputName(input), Words(CommandKey(other))});
    // The answer comes later, when the screen may be gone, so the callbacks hold a Ref and check
    // it before redrawing.
    UIDialog::Show(text, [self, command, other, slot, input] {
            const eng::InputCommand* mine = eng::Input::Bindings().Find(command);
            const eng::InputCommand* theirs = eng::Input::Bindings().Find(other);
            if (!mine || !theirs) return;
            // The lists are changed as copies, and the bindings themselves change in the two
            // SetCommandInputs calls. If jump has space and fire has F, choosing F for jump leaves
            // jump with F and fire with space.
            std::vector<std::string> a = mine->inputs, b = theirs->inputs;
            // Empty when the command had no input of this kind. There is then nothing to trade,
            // and the other command just loses the input.
            const std::string old = slot < a.size() ? a[slot] : "";
            if (slot < a.size()) a[slot] = input;
            else a.push_back(input);
            auto at = std::find(b.begin(), b.end(), input);
            if (old.empty()) b.erase(at);
            else *at = old;
            eng::Input::SetCommandInputs(other, b);
            eng::Input::SetCommandInputs(command, a);
            if (UIBindings* s = self.Get()) s->Refresh();
        },
        [self] {
            if (UIBindings* s = self.Get()) s->Refresh();
        },
        false);
}

void UIBindings::Update() {
    if (!Waiting() || eng::Time::frameCount() == waitingSince_) return;  // not the press that picked the cell
    auto path = eng::Input::PressedControlPath();
    if (!path) return;
    // These two end the wait, so they cannot be bound from this screen.
    if (*path == "<Keyboard>/escape" || *path == "<Gamepad>/back") {
        CancelWaiting();
        return;
    }
    const bool pad = waitingCell_ % 2 == 1;
    // A press from the wrong device is ignored and the cell goes on waiting.
    if (pad ? !IsPad(*path) : !IsKey(*path)) return;  // the other column's kind of input
    Take(waitingCell_, *path);
}

// A waiting cell is given up first, so the next press is not bound on top of the restored
// defaults.
void UIBindings::ResetAll() {
    CancelWaiting();
    eng::Input::ResetBindings();
    Refresh();
}

void UIBindings::Close() {
    // Gives navigation back before the screen goes. The loop below then climbs to the nearest
    // object with a canvas, or to the topmost one, and that is what returns to the pool.
    CancelWaiting();
    eng::Transform* t = &transform();
    while (t->Parent() && !t->gameObject().GetComponent<eng::Canvas>()) t = t->Parent();
    ObjectPoolManager::Unspawn(&t->gameObject());
}

// A pooled screen may come back with old labels, so it starts with no waiting cell and reads the
// bindings anew.
void UIBindings::OnEnable() {
    waitingCell_ = -1;
    Refresh();
}

void UIBindings::OnDisable() {
    // Covers a screen that is disabled while waiting; if the capture stayed, the back button would
    // go on being ignored elsewhere.
    if (Waiting()) eng::Navigation::SetCaptured(false);
    waitingCell_ = -1;
}

void UIBindings::Fields(eng::FieldVisitor& v) {
    v.Field("commands", commands);
    v.Field("prompt", prompt);
}

void RegisterBindings() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIBindings>("UIBindings");
    ComponentRegistry::Method<UIBindings>("UIBindings", "Pick", [](UIBindings& b, const MethodArg& a) {
        // The argument is the cell number; one of another type is ignored.
        if (std::holds_alternative<int>(a)) b.Pick(std::get<int>(a));
    });
    ComponentRegistry::Method<UIBindings>("UIBindings", "ResetAll", [](UIBindings& b, const MethodArg&) { b.ResetAll(); });
    ComponentRegistry::Method<UIBindings>("UIBindings", "Close", [](UIBindings& b, const MethodArg&) { b.Close(); });
}

} // namespace wg
