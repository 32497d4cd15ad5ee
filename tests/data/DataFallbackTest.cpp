// The accessors' notation fallback as the game installs it: an empty table slot is filled from a
// table in the binary object notation found by the resource loader, built in or in a pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "data/DataManager.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "notation/TableNotation.h"
#include "runtime/ResourcesLoader.h"

using namespace wg;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The codec lookup is dereferenced without a check, so the name must be one that has a notation
// codec; the JSON needs the outer "data" object the tables here use.
Bytes Notation(std::string_view name, std::string_view json) {
    return notation::FindNotationCodec(name)->fromJson(eng::Json::parse(json), name);
}

// Resource path, persistent path, resource cache and log sink are process-wide, so whatever SetUp
// redirects, TearDown has to put back for the tests that follow.
class Fallback : public ::testing::Test {
protected:
    void SetUp() override {
        savedResources_ = eng::Application::ResourcesPath();
        savedUser_ = eng::Application::PersistentDataPath();
        root_ = wgtest::TempDir("fallback-res");
        eng::Application::SetResourcesPath(root_);
        eng::Application::SetPersistentDataPath(wgtest::TempDir("fallback-user"));
        eng::Resources::ClearCache();
        std::filesystem::create_directories(root_ + "/Data");
        engine.RegisterScene({0, "Loading", {}});
        engine.RegisterScene({1, "Main", {}});
        engine.LoadScene(0);
        ResourcesLoader::ResetForTests();
        // Keeps Error lines only, one per line, so an empty errors_ means nothing was reported as
        // an error. The lambda holds the fixture's address, which is why TearDown removes the sink
        // first.
        eng::Console::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors_ += std::string(line) + "\n";
        });
        dm.fallbackLoader = DataManager::LoadFallback;
    }
    void TearDown() override {
        eng::Console::SetSink(nullptr);
        eng::Application::SetResourcesPath(savedResources_);
        eng::Application::SetPersistentDataPath(savedUser_);
        eng::Resources::ClearCache();
        ResourcesLoader::ResetForTests();
    }
    // The path is relative to the temporary root and its folder must exist already; SetUp creates
    // Data alone. The stream is a temporary, so the file is closed before the next statement reads
    // it.
    void BuiltIn(const std::string& file, const Bytes& b) {
        std::ofstream(root_ + "/" + file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    eng::Engine engine;
    DataManager dm;
    std::string root_, savedResources_, savedUser_, errors_;
};

const char* kGears = R"({"data": {"101": {"Item_ID": 101, "Category": "KEY.318"}, "102": {"Item_ID": 102, "Category": "KEY.1"}}})";

} // namespace

TEST_F(Fallback, EmptySlotIsFilledFromABuiltInNotationTable) {
    BuiltIn("Data/Gear.bytes", Notation("Gear", kGears));
    ASSERT_FALSE(dm.IsLoaded("Data/Gear"));
    // The accessor call is what triggers the load; the check before it proves the slot was still
    // empty.
    const GearTable& gears = dm.Gears();
    ASSERT_EQ(gears.size(), 2u) << errors_;
    EXPECT_EQ(gears.get(101)->Category, "KEY.318");
    EXPECT_TRUE(dm.IsLoaded("Data/Gear"));
    EXPECT_EQ(errors_, "");
}

TEST_F(Fallback, InTheMainSceneAPackReplacesTheBuiltInTable) {
    // Built-in and pack tables use different rows, 10 and 64, so a size of 1 with row 64 present
    // shows replacement, not a merge.
    BuiltIn("Data/Numbric.bytes", Notation("Numbric", R"({"data": {"10": {"Param": 1}}})"));
    const std::vector<eng::PackEntry> entries = {
        {"Numbric", eng::AssetKind::Bytes, Notation("Numbric", R"({"data": {"64": {"Param": 3}}})")}};
    ResourcesLoader::WritePack("Data/Numbric", eng::AssetPack::Build("Numbric", entries));
    engine.LoadScene(1);
    const NumericTable& numerics = dm.DNumerics();
    EXPECT_EQ(numerics.size(), 1u) << errors_;
    ASSERT_NE(numerics.get(64), nullptr) << errors_;
    EXPECT_EQ(numerics.get(64)->Param, 3);
}

TEST_F(Fallback, ATableThatIsNotNotationIsLoggedAndTheSlotStaysEmpty) {
    // Bytes the notation parser rejects. The accessor still returns a usable empty table, and the
    // slot does not count as loaded.
    BuiltIn("Data/Gear.bytes", Bytes{0x20, 0, 0, 0, 1, 2, 3});
    EXPECT_TRUE(dm.Gears().empty());
    EXPECT_FALSE(dm.IsLoaded("Data/Gear"));
    EXPECT_NE(errors_.find("Data/Gear: document Unrecognized token at index = 1"), std::string::npos) << errors_;
}
