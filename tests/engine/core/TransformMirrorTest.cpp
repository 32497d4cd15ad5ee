// A parent mirrored on one axis (a unit facing left) turns its children's rotations the other way:
// the world rotation the renderer draws with agrees with where the child's own axis ends up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"

using namespace eng;

namespace {

// World angle of the child's local x axis, from two transformed points.
float AxisAngle(const Transform& t) {
    const Vec3 a = t.TransformPoint({0, 0, 0});
    const Vec3 b = t.TransformPoint({1, 0, 0});
    return std::atan2(b.y - a.y, b.x - a.x) * Mathf::Rad2Deg;
}

// Same angle modulo 360.
float Diff(float a, float b) { return std::fabs(std::remainder(a - b, 360.f)); }

struct Case {
    Vec3 rootScale;
    float rootRot, armRot, handRot;
};

class TransformMirror : public ::testing::TestWithParam<Case> {
protected:
    Engine engine;
};

TEST_P(TransformMirror, RotationFollowsTheChildsAxis) {
    const Case& c = GetParam();
    GameObject* root = engine.Create("Unit");
    GameObject* arm = engine.Create("Arm");
    GameObject* hand = engine.Create("Hand");
    arm->transform().SetParent(&root->transform(), false);
    hand->transform().SetParent(&arm->transform(), false);
    root->transform().SetLocalScale(c.rootScale);
    root->transform().SetLocalRotation(c.rootRot);
    arm->transform().SetLocalPosition({0.3f, 0.8f, 0});
    arm->transform().SetLocalRotation(c.armRot);
    hand->transform().SetLocalPosition({0, -0.4f, 0});
    hand->transform().SetLocalRotation(c.handRot);
    // A mirrored axis points the opposite way along itself; the rotation names the unmirrored one.
    const bool flipped = (c.rootScale.x < 0) != (c.rootScale.y < 0);
    const float expectArm = AxisAngle(arm->transform()) + (c.rootScale.x < 0 ? 180.f : 0.f);
    const float expectHand = AxisAngle(hand->transform()) + (c.rootScale.x < 0 ? 180.f : 0.f);
    EXPECT_LT(Diff(arm->transform().Rotation(), expectArm), 0.01f) << "flipped " << flipped;
    EXPECT_LT(Diff(hand->transform().Rotation(), expectHand), 0.01f);

    // Setting a world rotation gives it back.
    hand->transform().SetRotation(33);
    EXPECT_LT(Diff(hand->transform().Rotation(), 33), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Scales, TransformMirror,
                         ::testing::Values(Case{{1, 1, 1}, 0, 40, 20}, Case{{-1, 1, 1}, 0, 40, 20},
                                           Case{{-1.3f, 1.3f, 1}, 10, 75, -30}, Case{{1, -1, 1}, 0, 40, 20},
                                           Case{{-1, -1, 1}, 15, 40, 20}));

} // namespace
