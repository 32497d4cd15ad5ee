#pragma once
// The one table of the game's commands. Each command drives one key state that the game reads
// (attack drives V, skill 1 C, skill 2 X, ultimate Z, the four moves the arrow keys) and lists the
// physical inputs that hold it: keys, gamepad buttons, triggers or stick directions, as control
// paths. A key that is some command's target is held exactly when one of that command's inputs
// (or an on-screen button, through the virtual keys) holds it; the plain physical key counts only
// when the table lists it. Keys no command targets read the keyboard directly.
//
// The game ships the table as the resource "Input/Bindings". A controls screen rebinds by
// replacing a command's inputs (Input::RebindCommand); what differs from the shipped table is kept
// in the preferences under kPrefsKey and applied on top of it at start.
//
// File form:
//   { "version": 1,
//     "commands": [ { "name": "attack", "key": "v", "inputs": ["<Keyboard>/v", "<Gamepad>/buttonSouth"] }, ... ] }
// Stored overrides (only the commands whose inputs differ):
//   { "version": 1, "inputs": { "attack": ["<Keyboard>/j"], "skill1": [] } }
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/ControlPath.h"
#include "engine/input/Keys.h"

namespace eng {

struct InputCommand {
    std::string name;
    Key key = Key::None;
    std::vector<std::string> inputs;  // control paths of buttons, keys, triggers or stick directions
};

class BindingTable {
public:
    // The table the game ships with (the same as the resource "Input/Bindings").
    static BindingTable Defaults();

    // Parses the file form. Unknown keys, unknown or 2D control paths and repeated command names
    // are errors; the message names the offending entry.
    static std::optional<BindingTable> FromJsonText(std::string_view text, std::string* error = nullptr);
    std::string ToJsonText() const;

    static std::optional<BindingTable> LoadFile(const std::string& file, std::string* error = nullptr);
    bool SaveFile(const std::string& file) const;

    // The shipped table: the resource "Input/Bindings", else Defaults() (a broken resource warns).
    static BindingTable Shipped();
    // What the game uses: the shipped table with the player's stored overrides applied. Overrides
    // that do not parse, or name an unknown command or a bad input, are ignored as a whole, with
    // one warning.
    static BindingTable LoadForGame();
    // Stores this table's differences from the shipped one in the preferences and saves them
    // (no differences: the key is deleted).
    bool SaveForGame() const;
    static constexpr const char* kPrefsKey = "Input.Bindings";

    // The overrides form: this table's commands whose inputs differ from `base`'s.
    std::string OverridesJson(const BindingTable& base) const;
    // `base` with overrides applied; nullopt with a reason when they are malformed or name a
    // command `base` lacks or an input that cannot be bound.
    static std::optional<BindingTable> WithOverrides(const BindingTable& base, std::string_view overrides,
                                                     std::string* error = nullptr);

    const std::vector<InputCommand>& Commands() const { return commands_; }
    const InputCommand* Find(std::string_view name) const;

    // Replace all inputs of a command, or one of them (slot == size appends). False, and no change,
    // for an unknown command, a bad slot or an input that is not a button-like control path.
    bool SetInputs(std::string_view command, std::vector<std::string> inputs);
    bool Rebind(std::string_view command, size_t slot, std::string input);
    // Rebind, and the input leaves every other command that lists it, so one physical input
    // drives one command (what a controls screen wants).
    bool Assign(std::string_view command, size_t slot, std::string input);
    bool AddCommand(InputCommand command);

    // Counts changes, so users of a table can notice that it was edited.
    uint64_t Revision() const { return revision_; }

    bool operator==(const BindingTable& o) const;

    // A control path a command may list: one that reads as a single number.
    static bool IsBindableInput(std::string_view path);

private:
    std::vector<InputCommand> commands_;
    uint64_t revision_ = 0;
};

} // namespace eng
