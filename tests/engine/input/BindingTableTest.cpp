// The command table: defaults and the shipped resource agree, rebinding survives a JSON round trip
// and a save to the preferences and a load, broken tables and broken stored overrides are refused
// and the game falls back to the shipped table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"
#include "engine/input/Bindings.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

// Prefs and Input are reached through static calls, so their state outlives a test. Clearing on
// both sides keeps a stored override from reaching the next test, and keeps one left by an earlier
// run out of the first.
class InputBindings : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        Prefs::DeleteKey(BindingTable::kPrefsKey);
        // Writes the deletion out, since a later Prefs::Reload would otherwise bring the old key
        // back.
        Prefs::Save();
        Input::Reset();
        Input::SetBindings(BindingTable::Defaults());
    }
};

// Counts the warnings written while it lives.
struct WarningCounter {
    // Counts warnings only; other levels pass through the sink without a trace. While the counter
    // lives, messages are not handed on to the previous sink.
    int count = 0;
    std::string last;
    Console::Sink previous;
    WarningCounter() {
        // The sink holds this object's address, so a counter must stay where it was built and must
        // not be copied while it is installed.
        previous = Console::SetSink([this](LogLevel level, std::string_view message) {
            // The comma joins both assignments into one statement, so the text is also kept for
            // warnings only.
            if (level == LogLevel::Warning) ++count, last = std::string(message);
        });
    }
    // Puts the former sink back, so counters must end in the reverse order of their creation, as
    // nested scopes ensure.
    ~WarningCounter() { Console::SetSink(previous); }
};

} // namespace

TEST_F(InputBindings, DefaultsNameTheGameKeys) {
    BindingTable t = BindingTable::Defaults();
    const std::vector<std::pair<const char*, Key>> commands = {
        {"attack", Key::V}, {"skill1", Key::C}, {"skill2", Key::X}, {"ultimate", Key::Z},
        {"moveUp", Key::UpArrow}, {"moveDown", Key::DownArrow}, {"moveLeft", Key::LeftArrow},
        {"moveRight", Key::RightArrow},
    };
    // Equal sizes together with finding each distinct name below mean the table holds exactly
    // these commands and no extra one.
    ASSERT_EQ(t.Commands().size(), commands.size());
    for (auto [name, key] : commands) {
        SCOPED_TRACE(name);
        const InputCommand* c = t.Find(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->key, key);
        bool hasGamepad = false;
        for (const auto& in : c->inputs) hasGamepad = hasGamepad || in.starts_with("<Gamepad>/");
        EXPECT_TRUE(hasGamepad) << "every command can be played on a pad";
    }
}

TEST_F(InputBindings, ShippedResourceIsTheDefaultTable) {
    std::string error;
    // The defaults in code and the JSON file are two copies of one table, so a change to either
    // must be made in the other.
    auto shipped = BindingTable::LoadFile(Application::ResourcesPath() + "/Input/Bindings.json", &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_TRUE(*shipped == BindingTable::Defaults());
    EXPECT_TRUE(BindingTable::LoadForGame() == BindingTable::Defaults()) << "no saved table: the shipped one";
}

TEST_F(InputBindings, RebindRoundTripsThroughJsonAndTheSaveFile) {
    BindingTable t = BindingTable::Defaults();
    uint64_t rev = t.Revision();
    ASSERT_TRUE(t.Rebind("attack", 0, "<Keyboard>/j"));
    ASSERT_TRUE(t.Rebind("ultimate", 3, "<Gamepad>/select"));  // appended
    ASSERT_TRUE(t.SetInputs("moveUp", {"<Keyboard>/i", "<Gamepad>/leftStick/up"}));
    // Adding a command tests the two formats apart: the JSON text carries the whole table with
    // pause in it, while the preferences hold only changed inputs of shipped commands.
    ASSERT_TRUE(t.AddCommand({"pause", Key::Escape, {"<Keyboard>/escape", "<Gamepad>/start"}}));
    EXPECT_GT(t.Revision(), rev);

    auto parsed = BindingTable::FromJsonText(t.ToJsonText());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == t);
    EXPECT_FALSE(*parsed == BindingTable::Defaults());
    EXPECT_EQ(parsed->Find("attack")->inputs[0], "<Keyboard>/j");
    EXPECT_EQ(parsed->Find("ultimate")->inputs.back(), "<Gamepad>/select");

    ASSERT_TRUE(t.SaveForGame());
    // Drops what is held in memory, so the load below can only see what SaveForGame wrote out.
    Prefs::Reload();  // as at the next start
    BindingTable loaded = BindingTable::LoadForGame();
    EXPECT_EQ(loaded.Find("attack")->inputs, t.Find("attack")->inputs);
    EXPECT_EQ(loaded.Find("moveUp")->inputs, t.Find("moveUp")->inputs);
    EXPECT_EQ(loaded.Find("pause"), nullptr) << "only the inputs of shipped commands are stored";
    std::string stored = Prefs::GetString(BindingTable::kPrefsKey);
    EXPECT_EQ(stored.find("skill1"), std::string::npos) << "unchanged commands are not stored: " << stored;
}

TEST_F(InputBindings, BadEditsChangeNothing) {
    BindingTable t = BindingTable::Defaults();
    // Held against the revision after the edits: a refused edit must leave the counter alone as
    // well as the contents.
    uint64_t rev = t.Revision();
    // A slot equal to the number of inputs appends, as slot 3 does for ultimate above. Slot 9 lies
    // beyond that and is refused.
    EXPECT_FALSE(t.Rebind("attack", 9, "<Keyboard>/j")) << "slot past the end";
    EXPECT_FALSE(t.Rebind("dance", 0, "<Keyboard>/j")) << "unknown command";
    EXPECT_FALSE(t.Rebind("attack", 0, "<Gamepad>/leftStick")) << "a 2D control cannot hold a key";
    // One good path does not save the list: a single bad one refuses the whole call, and attack
    // keeps its former inputs.
    EXPECT_FALSE(t.SetInputs("attack", {"<Keyboard>/v", "nonsense"}));
    EXPECT_FALSE(t.AddCommand({"attack", Key::B, {}})) << "name taken";
    EXPECT_FALSE(t.AddCommand({"none", Key::None, {}}));
    EXPECT_EQ(t.Revision(), rev);
    EXPECT_TRUE(t == BindingTable::Defaults());
}

TEST_F(InputBindings, BrokenTablesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    };
    // Each reason is a fragment looked for inside the error text, so the wording around it may
    // change but these words must stay.
    const std::vector<Case> cases = {
        {"not JSON", "[1,", "not a JSON object"},
        {"future version", R"({"version":2,"commands":[]})", "unsupported version"},
        {"no list", R"({"version":1})", "no \"commands\""},
        {"unknown key", R"({"version":1,"commands":[{"name":"a","key":"hyper","inputs":[]}]})", "unknown key"},
        {"2D input", R"({"version":1,"commands":[{"name":"a","key":"v","inputs":["<Mouse>/position"]}]})", "bad input"},
        {"twice", R"({"version":1,"commands":[{"name":"a","key":"v"},{"name":"a","key":"c"}]})", "listed twice"},
        {"nameless", R"({"version":1,"commands":[{"key":"v"}]})", "has no name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(BindingTable::FromJsonText(c.json, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(InputBindings, RebindingPersistsAndResetForgets) {
    // Attack trades V for C, and because C belonged to skill1, that command loses it and keeps its
    // two pad inputs.
    ASSERT_TRUE(Input::RebindCommand("attack", 0, "<Keyboard>/c"));
    EXPECT_EQ(Input::Bindings().Find("attack")->inputs[0], "<Keyboard>/c");
    EXPECT_EQ(Input::Bindings().Find("skill1")->inputs,
              (std::vector<std::string>{"<Gamepad>/buttonWest", "<Gamepad>/leftShoulder"}))
        << "C left skill 1 when attack took it";
    // Attack has three inputs, so slot 3 appends. The path names the same key as slot 0 despite
    // the capital, so slot 0 is removed and three remain, the new one last and spelt as given.
    ASSERT_TRUE(Input::RebindCommand("attack", 3, "<Keyboard>/C")) << "one input, however it is spelt";
    EXPECT_EQ(Input::Bindings().Find("attack")->inputs,
              (std::vector<std::string>{"<Gamepad>/buttonSouth", "<Gamepad>/rightTrigger", "<Keyboard>/C"}))
        << "an input moves within a command rather than appearing twice";
    ASSERT_TRUE(Input::SetCommandInputs("ultimate", {"<Keyboard>/q"}));
    EXPECT_FALSE(Input::RebindCommand("attack", 7, "<Keyboard>/j"));
    EXPECT_FALSE(Input::SetCommandInputs("dance", {"<Keyboard>/j"}));

    // A copy taken before the reset below, to compare with what the restart brings back.
    BindingTable live = Input::Bindings();
    Prefs::Reload();  // the next start reads what was saved at once
    Input::Reset();
    // Puts the defaults in place first, so a match with the copy can only come from StartDevices
    // reading the stored inputs.
    Input::SetBindings(BindingTable::Defaults());
    Input::StartDevices();
    EXPECT_TRUE(Input::Bindings() == live);
    Input::StopDevices();

    Input::ResetBindings();
    EXPECT_TRUE(Input::Bindings() == BindingTable::Defaults());
    // Reads the store afresh, which shows that ResetBindings removed the key from the saved
    // preferences and not just from memory.
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey(BindingTable::kPrefsKey));
}

TEST_F(InputBindings, BadStoredOverridesAreIgnoredWithOneWarning) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"not JSON", "{\"version\":1,"},
        {"old version", R"({"version":0,"inputs":{}})"},
        {"no inputs", R"({"version":1})"},
        {"unknown command", R"({"version":1,"inputs":{"attack":["<Keyboard>/j"],"dance":["<Keyboard>/k"]}})"},
        {"bad input", R"({"version":1,"inputs":{"attack":["<Keyboard>/j","<Keyboard>/hyper"]}})"},
        {"2D input", R"({"version":1,"inputs":{"attack":["<Gamepad>/leftStick"]}})"},
        {"not a list", R"({"version":1,"inputs":{"attack":"<Keyboard>/j"}})"},
    };
    // The unknown command and bad input rows also hold a valid input for attack. Getting plain
    // defaults back shows that a broken entry discards the good ones beside it.
    for (auto [name, stored] : cases) {
        SCOPED_TRACE(name);
        Prefs::SetString(BindingTable::kPrefsKey, stored);
        // Made anew for each case, so the count starts at zero and one warning per load is what is
        // measured.
        WarningCounter warnings;
        EXPECT_TRUE(BindingTable::LoadForGame() == BindingTable::Defaults()) << "ignored as a whole";
        EXPECT_EQ(warnings.count, 1) << warnings.last;
        EXPECT_NE(warnings.last.find("stored controls"), std::string::npos) << warnings.last;
    }
    // An empty list takes the inputs away from skill2, whereas a command missing from the stored
    // object keeps its shipped ones.
    Prefs::SetString(BindingTable::kPrefsKey, R"({"version":1,"inputs":{"skill2":[]}})");
    WarningCounter warnings;
    EXPECT_TRUE(BindingTable::LoadForGame().Find("skill2")->inputs.empty()) << "an empty list is a valid choice";
    EXPECT_EQ(warnings.count, 0);
}
