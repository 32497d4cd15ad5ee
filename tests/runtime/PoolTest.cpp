// Pools hand out, take back and reuse instances by name, and never hand one object out twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "runtime/ObjectPoolManager.h"

using namespace eng;
using wg::ObjectPoolManager;

namespace {

class PoolTest : public ::testing::Test {
protected:
    // The templates are real files in a temporary folder. The resource cache is cleared after the
    // path changes, so that a template loaded from another folder under the same name is not
    // served here.
    void SetUp() override {
        saved_ = Application::ResourcesPath();
        std::string root = wgtest::TempDir("pool-resources");
        std::filesystem::create_directories(root + "/FX");
        std::ofstream(root + "/FX/A.prefab") << R"({"name": "A", "components": [{"type": "Unspawner"}]})";
        std::ofstream(root + "/FX/Spark.prefab") << R"({"name": "Spark", "components": [{"type": "UnspawnTimer", "timer": 0.1}]})";
        Application::SetResourcesPath(root);
        Resources::ClearCache();
        ObjectPoolManager::Init();
    }
    void TearDown() override {
        // The pools are static and outlive the fixture. They are emptied here while the engine
        // that owns the objects still exists, since members are destroyed only after TearDown.
        ObjectPoolManager::ClearRolePool(true);
        Application::SetResourcesPath(saved_);
        Resources::ClearCache();
    }
    // A frame lasts 1/60 s. Tests that destroy something run a frame before they look at the
    // result, and the timer tests count frames as time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60);
    }
    Engine engine;
    std::string saved_;
};

} // namespace

TEST_F(PoolTest, TakeTwiceMakesTwoInstancesAndReturnedOneComesBack) {
    GameObject* a1 = ObjectPoolManager::Take("FX/", "A");
    GameObject* a2 = ObjectPoolManager::Take("FX/", "A");
    ASSERT_TRUE(a1 && a2);
    EXPECT_NE(a1, a2);
    EXPECT_EQ(a1->Name(), "A");
    EXPECT_EQ(a2->Name(), "A");
    // The total counts the instances made and not the number of takes, so it is still 2 after the
    // returned one has been handed out again below.
    EXPECT_EQ(ObjectPoolManager::gameObjPool["A"].totalObjCount, 2);
    // The object is moved away from the origin so that the reset of its position on return can be
    // seen.
    a1->transform().SetPosition({3, 4, 4});
    ObjectPoolManager::Unspawn(a1);
    EXPECT_FALSE(a1->ActiveSelf());
    EXPECT_EQ(a1->transform().Position(), Vec3(0, 0, 0));
    GameObject* again = ObjectPoolManager::Take("FX/", "A");
    EXPECT_EQ(again, a1);
    EXPECT_TRUE(again->ActiveInHierarchy());
    EXPECT_EQ(ObjectPoolManager::gameObjPool["A"].totalObjCount, 2);
}

TEST_F(PoolTest, AliasFilesTheInstanceUnderTheAlias) {
    // The template comes from the file A, but the name and the pool are those of the alias. On
    // return the object is filed by its name, so it lands under B and the pool A stays empty.
    GameObject* b = ObjectPoolManager::Take("FX/", "A", "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name(), "B");
    ObjectPoolManager::Unspawn(b);
    EXPECT_EQ(ObjectPoolManager::gameObjPool["B"].available.size(), 1u);
    EXPECT_EQ(ObjectPoolManager::gameObjPool["A"].available.size(), 0u);
}

TEST_F(PoolTest, ForeignObjectBecomesAnAvailableInstanceOfItsNamesPool) {
    GameObject* own = engine.Create("Stray");
    ObjectPoolManager::Unspawn(own);
    // There is no template file called Stray, so this take can succeed only with the object that
    // was just returned.
    EXPECT_EQ(ObjectPoolManager::Take("FX/", "Stray"), own);
}

TEST_F(PoolTest, MissingTemplateOrEmptyNameYieldsNothing) {
    EXPECT_EQ(ObjectPoolManager::Take("FX/", "Nope"), nullptr);
    EXPECT_EQ(ObjectPoolManager::Take("FX/", ""), nullptr);
    ObjectPoolManager::Unspawn(nullptr);  // logged, not a crash
}

TEST_F(PoolTest, AfterClearPoolTheTemplateIsInstantiatedAgain) {
    GameObject* a = ObjectPoolManager::Take("FX/", "A");
    // The Ref can tell that its object is gone, which the raw pointer cannot. After the clearing
    // and one frame it must be empty, and the next take starts the count again at 1.
    Ref<GameObject> old(a);
    ObjectPoolManager::ClearPool();
    Frames(1);
    EXPECT_FALSE(old);
    GameObject* fresh = ObjectPoolManager::Take("FX/", "A");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(ObjectPoolManager::gameObjPool["A"].totalObjCount, 1);
}

TEST_F(PoolTest, DoubleReturnDoesNotHandOutOneObjectTwice) {
    GameObject* a = ObjectPoolManager::Take("FX/", "A");
    ObjectPoolManager::Unspawn(a);
    // The second return must not add another available entry. With two entries for one object, x
    // and y below would both be a.
    ObjectPoolManager::Unspawn(a);
    GameObject* x = ObjectPoolManager::Take("FX/", "A");
    GameObject* y = ObjectPoolManager::Take("FX/", "A");
    EXPECT_EQ(x, a);
    EXPECT_NE(y, a);
}

TEST_F(PoolTest, DestroyedEntryIsSkippedAndANewInstanceMade) {
    GameObject* a = ObjectPoolManager::Take("FX/", "A");
    ObjectPoolManager::Unspawn(a);
    // The object dies while it lies in the pool, so the pool still has an entry for something that
    // no longer exists. Take has to pass over it. The test does not compare next with a, because
    // new memory may have the same address.
    engine.Destroy(a);
    Frames(1);
    GameObject* next = ObjectPoolManager::Take("FX/", "A");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->ActiveInHierarchy());
}

TEST_F(PoolTest, ReturnedObjectLeavesItsParent) {
    GameObject* owner = engine.Create("Caster");
    GameObject* a = ObjectPoolManager::Take("FX/", "A");
    a->transform().SetParent(&owner->transform());
    ObjectPoolManager::Unspawn(a);
    // Destroying an object takes its children along. The pooled object survives only if the return
    // has already moved it out from under the caster.
    engine.Destroy(owner);
    Frames(1);
    EXPECT_EQ(ObjectPoolManager::Take("FX/", "A"), a) << "the pooled object did not die with its old parent";
}

TEST_F(PoolTest, DelayedReturnsUseGameTime) {
    GameObject* spark = ObjectPoolManager::Take("FX/", "Spark");
    ASSERT_TRUE(spark);
    // 5 frames are 0.083 s, short of the 0.1 s in the template; 3 more make 0.133 s, which is past
    // it.
    Frames(5);
    EXPECT_TRUE(spark->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(spark->ActiveSelf()) << "UnspawnTimer returned it after 0.1 s";
    GameObject* a = ObjectPoolManager::Take("FX/", "A");
    a->GetComponent<wg::Unspawner>()->SetTimer(0.05f);
    // With the time scale at 0 the 10 frames would amount to 0.167 s of real time, well over the
    // 0.05 s timer, yet the object stays out. After the scale is back at 1, 4 frames give 0.067 s
    // and it returns. The scale is global, so it must be restored for later tests too.
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_TRUE(a->ActiveSelf());
    Time::SetTimeScale(1);
    Frames(4);
    EXPECT_FALSE(a->ActiveSelf());
}
