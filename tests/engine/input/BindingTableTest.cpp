// The command table: defaults and the shipped resource agree, rebinding survives a JSON round trip
// and a save and load, broken tables are refused and the game falls back to the shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/input/Bindings.h"

using namespace eng;

namespace {

void Write(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class InputBindings : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(BindingTable::UserFilePath()); }
    void TearDown() override { std::filesystem::remove(BindingTable::UserFilePath()); }
};

} // namespace

TEST_F(InputBindings, DefaultsNameTheGameKeys) {
    BindingTable t = BindingTable::Defaults();
    const std::vector<std::pair<const char*, Key>> commands = {
        {"attack", Key::V}, {"skill1", Key::C}, {"skill2", Key::X}, {"ultimate", Key::Z},
        {"moveUp", Key::UpArrow}, {"moveDown", Key::DownArrow}, {"moveLeft", Key::LeftArrow},
        {"moveRight", Key::RightArrow},
    };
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
    ASSERT_TRUE(t.AddCommand({"pause", Key::Escape, {"<Keyboard>/escape", "<Gamepad>/start"}}));
    EXPECT_GT(t.Revision(), rev);

    auto parsed = BindingTable::FromJsonText(t.ToJsonText());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == t);
    EXPECT_FALSE(*parsed == BindingTable::Defaults());
    EXPECT_EQ(parsed->Find("attack")->inputs[0], "<Keyboard>/j");
    EXPECT_EQ(parsed->Find("ultimate")->inputs.back(), "<Gamepad>/select");

    ASSERT_TRUE(t.SaveForGame());
    EXPECT_TRUE(BindingTable::LoadForGame() == t);
}

TEST_F(InputBindings, BadEditsChangeNothing) {
    BindingTable t = BindingTable::Defaults();
    uint64_t rev = t.Revision();
    EXPECT_FALSE(t.Rebind("attack", 9, "<Keyboard>/j")) << "slot past the end";
    EXPECT_FALSE(t.Rebind("dance", 0, "<Keyboard>/j")) << "unknown command";
    EXPECT_FALSE(t.Rebind("attack", 0, "<Gamepad>/leftStick")) << "a 2D control cannot hold a key";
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

TEST_F(InputBindings, BrokenSavedTableFallsBackToTheShippedOne) {
    Write(BindingTable::UserFilePath(), R"({"version":1,"commands":[{"name":"a","key":"hyper"}]})");
    EXPECT_TRUE(BindingTable::LoadForGame() == BindingTable::Defaults());
}
