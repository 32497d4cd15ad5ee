// The edge-warning arrows of a battle: lit while a unit stands far to one side of the controlled
// hero, and out on the preparation screen once the battle is left.
#include <algorithm>

#include "battle/MainSceneFixture.h"

namespace {

using namespace wg;
using wgtest::BattleMaster;

TEST_F(BattleMaster, TheEdgeArrowGoesOutWhenTheBattleIsLeft) {
    Build();
    SetBread(30);
    eng::GameObject* canvas = eng::World::Find("WarnerCanvas");
    ASSERT_NE(canvas, nullptr);
    eng::Transform* l = canvas->transform().Find("LeftWarner");
    eng::Transform* r = canvas->transform().Find("RightWarner");
    ASSERT_TRUE(l && r);
    eng::GameObject* left = &l->gameObject();
    eng::GameObject* right = &r->gameObject();
    ASSERT_TRUE(gm().StartBattle());
    ASSERT_TRUE(StepUntil([&] { return EnemiesInRoles() > 0; }, 900)) << "the first wave came";
    // The hero walks far to the right of every enemy: the left arrow lights.
    Role* hero = gm().PlayerRole.Get();
    float far = 0;
    for (const auto& ref : gm().Roles)
        if (ref.Get()) far = std::max(far, ref.Get()->transform().Position().x);
    eng::Vec3 p = hero->transform().Position();
    hero->transform().SetPosition({far + 3 * EnemyWarner::kWarnDistance, p.y, p.z});
    ASSERT_TRUE(StepUntil([&] { return left->ActiveSelf(); }, 120));
    gm().ExitBattle();
    Step(2);
    EXPECT_FALSE(left->ActiveSelf()) << "lit on the preparation screen";
    EXPECT_FALSE(right->ActiveSelf());
}

} // namespace
