/*
 * Reads, edits and writes the table that ties command names to a key and a list of control paths.
 * The game's table is built in layers: the shipped resource or built-in defaults first, then the
 * stored overrides, which replace input lists by command name. Both JSON readers build a separate
 * table and hand it over only when the whole text passes. Edits check their arguments before
 * changing anything and raise a revision counter, by which a user of the table can tell that state
 * derived from it is out of date.
 */
#include "engine/input/Bindings.h"

#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"
#include "engine/serial/Json.h"

namespace eng {

namespace {
constexpr int kTableVersion = 1;
constexpr const char* kResourcePath = "Input/Bindings";
} // namespace

// Built without any file or resource, so Shipped() has something to return when the resource is
// missing or does not parse.
BindingTable BindingTable::Defaults() {
    BindingTable t;
    t.commands_ = {
        {"attack", Key::V, {"<Keyboard>/v", "<Gamepad>/buttonSouth", "<Gamepad>/rightTrigger"}},
        {"skill1", Key::C, {"<Keyboard>/c", "<Gamepad>/buttonWest", "<Gamepad>/leftShoulder"}},
        {"skill2", Key::X, {"<Keyboard>/x", "<Gamepad>/buttonNorth", "<Gamepad>/rightShoulder"}},
        {"ultimate", Key::Z, {"<Keyboard>/z", "<Gamepad>/buttonEast", "<Gamepad>/leftTrigger"}},
        {"moveUp", Key::UpArrow, {"<Keyboard>/upArrow", "<Keyboard>/w", "<Gamepad>/dpad/up"}},
        {"moveDown", Key::DownArrow, {"<Keyboard>/downArrow", "<Keyboard>/s", "<Gamepad>/dpad/down"}},
        {"moveLeft", Key::LeftArrow, {"<Keyboard>/leftArrow", "<Keyboard>/a", "<Gamepad>/dpad/left"}},
        {"moveRight", Key::RightArrow, {"<Keyboard>/rightArrow", "<Keyboard>/d", "<Gamepad>/dpad/right"}},
    };
    return t;
}

// Sticks as a whole and pointer positions parse but are refused, because a command compares one
// number with a press threshold. "<Gamepad>/leftStick" fails while "<Gamepad>/leftStick/up"
// passes.
bool BindingTable::IsBindableInput(std::string_view path) {
    auto c = ParseControlPath(path);
    return c && !c->IsVector();
}

// Stops at the first bad entry and returns nothing, so a caller has a complete table or none. The
// entry's index, and its name once known, go into the message.
std::optional<BindingTable> BindingTable::FromJsonText(std::string_view text, std::string* error) {
    // The error pointer is optional, so the message is stored only when the caller asked for one.
    auto fail = [&](std::string msg) -> std::optional<BindingTable> {
        if (error) *error = std::move(msg);
        return std::nullopt;
    };
    std::string why;
    Json doc = ParseJson(text, &why);
    if (doc.is_discarded()) return fail("binding table: not a JSON object (" + why + ")");
    if (!doc.is_object()) return fail("binding table: not a JSON object");
    // The type is tested before the value is read, since converting a JSON value of the wrong type
    // throws. A version written as 1.0 or "1" is refused too.
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kTableVersion)
        return fail("binding table: unsupported version");
    if (!doc.contains("commands") || !doc["commands"].is_array()) return fail("binding table: no \"commands\" list");

    BindingTable t;
    for (size_t i = 0; i < doc["commands"].size(); ++i) {
        const Json& c = doc["commands"][i];
        std::string where = "binding table: command " + std::to_string(i);
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) return fail(where + " has no name");
        InputCommand cmd;
        cmd.name = c["name"].get<std::string>();
        where += " (" + cmd.name + ")";
        if (!c.contains("key") || !c["key"].is_string()) return fail(where + " has no key");
        auto key = KeyFromName(c["key"].get<std::string>());
        if (!key) return fail(where + ": unknown key \"" + c["key"].get<std::string>() + "\"");
        cmd.key = *key;
        // A missing list is accepted and leaves the command without inputs; its key is still a
        // command's target, so it does not fall back to the plain keyboard.
        if (c.contains("inputs")) {
            if (!c["inputs"].is_array()) return fail(where + ": \"inputs\" is not a list");
            for (const Json& in : c["inputs"]) {
                if (!in.is_string() || !IsBindableInput(in.get<std::string>()))
                    return fail(where + ": bad input " + in.dump());
                cmd.inputs.push_back(in.get<std::string>());
            }
        }
        // Compared with the entries accepted so far, so the second of two equal names is the one
        // reported. Names are matched exactly, including case.
        if (t.Find(cmd.name)) return fail(where + " is listed twice");
        t.commands_.push_back(std::move(cmd));
    }
    return t;
}

// Writes the form that FromJsonText reads, keeping the order of the commands. The inputs list is
// written even when empty.
std::string BindingTable::ToJsonText() const {
    Json doc = Json::object();
    doc["version"] = kTableVersion;
    Json list = Json::array();
    for (const auto& c : commands_) {
        Json entry = Json::object();
        entry["name"] = c.name;
        entry["key"] = std::string(KeyName(c.key));
        entry["inputs"] = c.inputs;
        list.push_back(std::move(entry));
    }
    doc["commands"] = std::move(list);
    return doc.dump(2) + "\n";
}

std::optional<BindingTable> BindingTable::LoadFile(const std::string& file, std::string* error) {
    auto text = ReadWholeFile(file);
    if (!text) {
        if (error) *error = "binding table: cannot read " + file;
        return std::nullopt;
    }
    return FromJsonText(*text, error);
}

bool BindingTable::SaveFile(const std::string& file) const {
    // Write beside the target and rename, so a crash never leaves half a table.
    std::string tmp = file + ".tmp";
    {
        // The enclosing block closes the stream before the rename, because some platforms refuse
        // to rename a file that is still open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << ToJsonText();
        // Pushes buffered text out while the old file is still in place, so a failed write, such
        // as on a full disk, ends here and leaves the target as it was.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // Clearing the temporary file is best effort: its own error overwrites ec and is not
        // looked at, and the save is reported as failed either way.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// A missing resource falls through to the defaults silently, while one that exists but does not
// parse is reported first.
BindingTable BindingTable::Shipped() {
    if (auto text = Resources::LoadText(kResourcePath)) {
        std::string error;
        if (auto t = FromJsonText(*text, &error)) return *t;
        Console::Warn(error + " (resource " + kResourcePath + "); using the built-in controls");
    }
    return Defaults();
}

// Commands that base lacks are left out. If base lists V for attack and this table lists J, only
// attack is written, with its full new list; with no differences the inputs object is written
// empty.
std::string BindingTable::OverridesJson(const BindingTable& base) const {
    Json doc = Json::object();
    doc["version"] = kTableVersion;
    Json inputs = Json::object();
    // Only the inputs of the base's commands are overridden; their keys and the list of commands
    // stay as shipped, so a newer game's table still applies.
    for (const auto& c : commands_)
        if (const InputCommand* b = base.Find(c.name); b && b->inputs != c.inputs) inputs[c.name] = c.inputs;
    doc["inputs"] = std::move(inputs);
    return doc.dump();
}

std::optional<BindingTable> BindingTable::WithOverrides(const BindingTable& base, std::string_view overrides,
                                                        std::string* error) {
    auto fail = [&](std::string msg) -> std::optional<BindingTable> {
        if (error) *error = "stored controls: " + std::move(msg);
        return std::nullopt;
    };
    std::string why;
    Json doc = ParseJson(overrides, &why);
    if (doc.is_discarded()) return fail("not a JSON object (" + why + ")");
    if (!doc.is_object()) return fail("not a JSON object");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kTableVersion)
        return fail("unsupported version");
    if (!doc.contains("inputs") || !doc["inputs"].is_object()) return fail("no \"inputs\" object");
    // Changes go into a copy, so a bad entry late in the list discards the earlier ones with it
    // and base stays untouched.
    BindingTable t = base;
    for (const auto& [name, list] : doc["inputs"].items()) {
        if (!t.Find(name)) return fail("unknown command \"" + name + "\"");
        if (!list.is_array()) return fail("inputs of \"" + name + "\" are not a list");
        std::vector<std::string> inputs;
        for (const Json& in : list) {
            if (!in.is_string() || !IsBindableInput(in.get<std::string>()))
                return fail("bad input " + in.dump() + " for \"" + name + "\"");
            inputs.push_back(in.get<std::string>());
        }
        // The result can be ignored: the name was found and each path was checked above, so this
        // call cannot refuse.
        t.SetInputs(name, std::move(inputs));
    }
    return t;
}

// Starts from the shipped table on each load, so changes to shipped commands that the player did
// not rebind take effect.
BindingTable BindingTable::LoadForGame() {
    BindingTable shipped = Shipped();
    if (!Prefs::HasKey(kPrefsKey)) return shipped;
    std::string error;
    if (auto t = WithOverrides(shipped, Prefs::GetString(kPrefsKey), &error)) return *t;
    Console::Warn(error + "; using the default controls");
    return shipped;
}

bool BindingTable::SaveForGame() const {
    BindingTable shipped = Shipped();
    std::string overrides = OverridesJson(shipped);
    // An empty set of differences removes the stored entry, so a player who returns to the shipped
    // controls follows later changes to them.
    if (Json::parse(overrides)["inputs"].empty()) Prefs::DeleteKey(kPrefsKey);
    else Prefs::SetString(kPrefsKey, overrides);
    return Prefs::Save();
}

// Returns a pointer into the command list. Adding a command may move the list's storage, so the
// pointer must not be kept across AddCommand.
const InputCommand* BindingTable::Find(std::string_view name) const {
    for (const auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

// Paths are checked before the command is searched for, so a false result leaves both list and
// revision alone. An empty list is valid and unbinds the command.
bool BindingTable::SetInputs(std::string_view command, std::vector<std::string> inputs) {
    for (const auto& in : inputs)
        if (!IsBindableInput(in)) return false;
    for (auto& c : commands_)
        if (c.name == command) {
            c.inputs = std::move(inputs);
            ++revision_;
            return true;
        }
    return false;
}

bool BindingTable::Rebind(std::string_view command, size_t slot, std::string input) {
    if (!IsBindableInput(input)) return false;
    for (auto& c : commands_)
        if (c.name == command) {
            // With three inputs, slots 0 to 2 replace, slot 3 appends and slot 4 is refused, so
            // the list has no gaps.
            if (slot > c.inputs.size()) return false;
            if (slot == c.inputs.size()) c.inputs.push_back(std::move(input));
            else c.inputs[slot] = std::move(input);
            ++revision_;
            return true;
        }
    return false;
}

// Tests everything that could make Rebind refuse before the loop starts removing paths; otherwise
// a failed call could leave other commands stripped of the input.
bool BindingTable::Assign(std::string_view command, size_t slot, std::string input) {
    const InputCommand* target = Find(command);
    if (!target || slot > target->inputs.size() || !IsBindableInput(input)) return false;
    // Paths are compared as controls, so "<Keyboard>/V" and "<keyboard>/v" are one input.
    auto control = ParseControlPath(input);
    auto same = [&](const std::string& p) { return ParseControlPath(p) == control; };
    for (auto& c : commands_) {
        if (c.name != command) {
            std::erase_if(c.inputs, same);
            continue;
        }
        // Listed already in another slot of this command: it moves rather than appears twice.
        for (size_t i = c.inputs.size(); i-- > 0;)
            if (i != slot && same(c.inputs[i])) {
                // Removing an earlier entry shifts the chosen slot down by one. Putting A into
                // slot 2 of [A, B, C] leaves [B, C] with slot 1, and the result is [B, A]. Walking
                // backwards keeps the indices still to visit valid.
                c.inputs.erase(c.inputs.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < slot) --slot;
            }
    }
    // Rebind raises the revision, which also covers the removals made above.
    return Rebind(command, slot, std::move(input));
}

// Refuses an empty name, a missing key, a repeated name or a bad path. Two commands may share a
// key; their inputs then both hold it.
bool BindingTable::AddCommand(InputCommand command) {
    if (command.name.empty() || command.key == Key::None || Find(command.name)) return false;
    for (const auto& in : command.inputs)
        if (!IsBindableInput(in)) return false;
    commands_.push_back(std::move(command));
    ++revision_;
    return true;
}

// Order counts, for commands and for the inputs within them. The revision is not compared, so
// tables with different edit histories can be equal.
bool BindingTable::operator==(const BindingTable& o) const {
    if (commands_.size() != o.commands_.size()) return false;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const auto &a = commands_[i], &b = o.commands_[i];
        if (a.name != b.name || a.key != b.key || a.inputs != b.inputs) return false;
    }
    return true;
}

} // namespace eng
