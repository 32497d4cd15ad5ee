/*
 * Checks that an engine finds a created object by name.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

TEST(EngineSmoke, CreatesObject) {
    eng::Engine e;
    auto* o = e.Create("A");
    EXPECT_EQ(e.Find("A"), o);
}
