// The resource loader: built-in versus pack order by scene, the cache's count and age limits, and
// packs that are missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "account/FileStore.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "runtime/Local.h"
#include "runtime/ResourcesLoader.h"

using namespace wg;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class LoaderTest : public ::testing::Test {
protected:
    // Both folders are redirected, the one with the built-in resources and the one for user data,
    // so that packs written by one test cannot be found by another. The scene index then decides
    // the search order; tests start in scene 0, the loading scene.
    void SetUp() override {
        savedResources_ = eng::Application::ResourcesPath();
        savedUser_ = eng::Application::PersistentDataPath();
        root_ = wgtest::TempDir("loader-res");
        eng::Application::SetResourcesPath(root_);
        eng::Application::SetPersistentDataPath(wgtest::TempDir("loader-user"));
        eng::Resources::ClearCache();
        std::filesystem::create_directories(root_ + "/UI/Prefabs");
        std::ofstream(root_ + "/UI/Prefabs/Panel.prefab") << R"({"name": "BuiltInPanel"})";
        std::ofstream(root_ + "/UI/Prefabs/Note.txt") << "built-in text";
        engine.RegisterScene({0, "Loading", {}});
        engine.RegisterScene({1, "Main", {}});
        engine.LoadScene(0);
        // Cache ages are measured on this clock, which moves only when a test changes now. The
        // function refers to the fixture, so TearDown takes it out again before the fixture is
        // destroyed.
        Local::SetClock([this] { return now; });
        ResourcesLoader::ResetForTests();
    }
    void TearDown() override {
        Local::SetClock({});
        eng::Application::SetResourcesPath(savedResources_);
        eng::Application::SetPersistentDataPath(savedUser_);
        eng::Resources::ClearCache();
        ResourcesLoader::ResetForTests();
    }
    // The packed panel and note carry other contents than the built-in ones, so a test can tell
    // from the result which source was used. The pack is stored under the name of one resource,
    // whatever else it contains.
    static void PackPanel(const std::string& resource) {
        std::vector<eng::PackEntry> entries = {
            {"Panel", eng::AssetKind::Template, Bytes(R"({"name": "PackedPanel"})")},
            {"Note", eng::AssetKind::Text, Bytes("packed text")}};
        ResourcesLoader::WritePack(resource, eng::AssetPack::Build("Panel", entries));
    }
    ResourcesLoader& Loader() { return *ResourcesLoader::Instance(); }

    // Milliseconds, as the 60'000 per minute in the age test shows.
    int64_t now = 1'000'000'000;
    eng::Engine engine;
    std::string root_, savedResources_, savedUser_;
};

} // namespace

TEST_F(LoaderTest, LoadingSceneTakesBuiltInFirstAndMainScenePacksFirst) {
    PackPanel("UI/Prefabs/Panel");
    auto loading = ResourcesLoader::LoadTemplate("UI/Prefabs/Panel");
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->Root().name, "BuiltInPanel");
    // The three containers describe the same entries and have to be emptied together. If the first
    // result stayed cached, the load after the scene change would return it and the new order
    // would not be seen.
    Loader().cached_object.clear();
    Loader().cached_object_keys.clear();
    Loader().cached_object_times.clear();
    engine.LoadScene(1);
    auto main = ResourcesLoader::LoadTemplate("UI/Prefabs/Panel");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Root().name, "PackedPanel");
    // Without a pack the main scene still finds the built-in resource.
    EXPECT_EQ(ResourcesLoader::LoadText("UI/Prefabs/Note"), "built-in text");
    EXPECT_FALSE(ResourcesLoader::Load("UI/Prefabs/Nowhere"));
}

TEST_F(LoaderTest, CacheEvictsTheOldestPastTheCountAndKeepsWhatIsUsedAgain) {
    auto& l = Loader();
    // One asset serves for all keys, since only the keys and their order matter here.
    auto asset = std::make_shared<Resource>();
    for (int i = 0; i < 251; ++i) l.pushCacheObject("r" + std::to_string(i), asset);
    EXPECT_EQ(l.cached_object.size(), 251u) << "250 held before an insertion, 251 right after";
    EXPECT_TRUE(l.getCachedObject("r1")) << "used again: moves to the young end";
    // 251 entries are held at this point, more than the 250 allowed before an insertion, so one
    // has to go. The lookup above moved r1 to the young end, which leaves r0 as the oldest.
    l.pushCacheObject("r251", asset);
    EXPECT_FALSE(l.getCachedObject("r0")) << "the oldest went first";
    EXPECT_TRUE(l.getCachedObject("r1"));
    // Eight more insertions push out the oldest entries again, beginning with r2. The entry r1
    // survives because it was looked up twice in the meantime.
    for (int i = 252; i < 260; ++i) l.pushCacheObject("r" + std::to_string(i), asset);
    EXPECT_TRUE(l.getCachedObject("r1"));
    EXPECT_FALSE(l.getCachedObject("r2"));
    EXPECT_EQ(l.cached_object.size(), l.cached_object_keys.size());
    EXPECT_EQ(l.cached_object_keys.size(), l.cached_object_times.size());
}

TEST_F(LoaderTest, EntriesUnusedForTwentyMinutesDropAtTheNextPhysicsStep) {
    auto& l = Loader();
    auto asset = std::make_shared<Resource>();
    l.pushCacheObject("old", asset);
    now += 60'000;
    l.pushCacheObject("young", asset);
    now += 20 * 60'000 - 60'000 + 1;  // "old" is 20 min + 1 ms, "young" 19 min
    // Changing now does nothing by itself; old entries are dropped while a frame runs. This one is
    // 0.02 s long so that it includes a physics step.
    engine.Frame(0.02f);
    EXPECT_FALSE(l.cached_object.count("old"));
    EXPECT_TRUE(l.cached_object.count("young"));
}

TEST_F(LoaderTest, UiTemplatesLookInTheKeptOpenInAppPack) {
    engine.LoadScene(1);
    std::vector<eng::PackEntry> entries = {{"Shop", eng::AssetKind::Template, Bytes(R"({"name": "ShopFromPack"})")}};
    auto bytes = eng::AssetPack::Build("Shop", entries);
    // The pack is put into the kept-open list by hand under the name the loader looks for. No Shop
    // exists in the resource folder or in a pack of its own, so the template can come only from
    // here. Inside the pack it has its bare name, without the path.
    Loader().PreloadAssetBundles["UI/UiInApp"] = eng::AssetPack::FromMemory(bytes, "test");
    auto t = ResourcesLoader::LoadTemplate("UI/prefab/Shop");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Root().name, "ShopFromPack");
}

TEST_F(LoaderTest, DamagedPackIsReportedAndTheBuiltInResourceServes) {
    // In the main scene packs are tried first. In the loading scene the built-in panel would be
    // taken at once and the damaged pack would never be opened.
    engine.LoadScene(1);
    std::vector<uint8_t> junk = Bytes("not a pack at all");
    FileStore::SetFileContents("UI/Prefabs/Panel.assets", junk);
    auto t = ResourcesLoader::LoadTemplate("UI/Prefabs/Panel");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Root().name, "BuiltInPanel");
}

TEST(AssetPackFormat, RoundTripsAndRejectsWhatIsNotAPack) {
    // The entry B has no bytes at all and must still be listed in the pack after reading.
    std::vector<eng::PackEntry> entries = {{"A", eng::AssetKind::Text, {1, 2, 3}}, {"B", eng::AssetKind::Bytes, {}}};
    auto bytes = eng::AssetPack::Build("A", entries);
    auto pack = eng::AssetPack::FromMemory(bytes, "p");
    EXPECT_EQ(pack->MainAssetName(), "A");
    ASSERT_TRUE(pack->Find("A"));
    EXPECT_EQ(pack->Find("A")->data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(pack->Contains("B"));
    EXPECT_FALSE(pack->Contains("C"));
    EXPECT_EQ(pack->LoadTemplate("A"), nullptr) << "a text asset is not a template";
    // Each shortened copy, from 0 bytes upwards in steps of 7, must be refused with a PackError.
    // The full length is excluded by the loop condition.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_THROW(eng::AssetPack::FromMemory(std::span(bytes.data(), cut), "p"), eng::PackError) << cut;
    // Build accepts two entries with one name; it is the reader that refuses them, since a lookup
    // by name would be ambiguous.
    auto dup = eng::AssetPack::Build("A", {{"A", eng::AssetKind::Text, {}}, {"A", eng::AssetKind::Text, {}}});
    EXPECT_THROW(eng::AssetPack::FromMemory(dup, "p"), eng::PackError);
}
