// The game speed's one owner: freeze requests closed in any order leave the base scale, a request
// is closed once, and a base set while frozen takes effect when the last request closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/core/Engine.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Time.h"

using eng::GameSpeed;
using eng::Time;

namespace {

TEST(GameSpeed, EveryOrderOfClosingGivesBackTheBase) {
    eng::Engine engine;
    // Three screens open in turn and close in each of the six orders.
    std::array<std::size_t, 3> order{0, 1, 2};
    do {
        for (float base : {1.f, 0.2f}) {
            GameSpeed::Reset();
            GameSpeed::SetBase(base);
            std::array<GameSpeed::Token, 3> t{GameSpeed::Freeze("result"), GameSpeed::Freeze("pause"),
                                              GameSpeed::Freeze("dialog")};
            EXPECT_EQ(GameSpeed::openFreezes(), 3);
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(Time::timeScale(), 0.f) << "order " << order[0] << order[1] << order[2] << " step " << k;
                GameSpeed::Release(t[order[k]]);
            }
            EXPECT_FLOAT_EQ(Time::timeScale(), base) << order[0] << order[1] << order[2];
            EXPECT_FALSE(GameSpeed::frozen());
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(GameSpeed, ARequestIsClosedOnceAndNamesWhoHoldsIt) {
    eng::Engine engine;
    GameSpeed::Token pause = GameSpeed::Freeze("pause");
    GameSpeed::Token copy = pause;
    GameSpeed::Token result = GameSpeed::Freeze("result");
    EXPECT_NE(pause, result);
    EXPECT_EQ(GameSpeed::Describe(), "pause, result");
    GameSpeed::Release(pause);
    EXPECT_EQ(pause, 0u);
    // The same request closed again (a copy of its token, a second OnDisable) closes nothing else.
    GameSpeed::Release(copy);
    GameSpeed::Release(pause);
    EXPECT_EQ(GameSpeed::openFreezes(), 1);
    EXPECT_EQ(GameSpeed::Describe(), "result");
    EXPECT_EQ(Time::timeScale(), 0.f);
    GameSpeed::Release(result);
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST(GameSpeed, ABaseSetWhileFrozenWaitsForTheLastRequest) {
    eng::Engine engine;
    GameSpeed::Token wheel = GameSpeed::Freeze("power wheel");
    GameSpeed::SetBase(0.11f);  // a slow motion starts in the frame the wheel opened
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(GameSpeed::base(), 0.11f);
    GameSpeed::SetBase(-3.f);
    EXPECT_EQ(GameSpeed::base(), 0.f) << "no negative speed";
    GameSpeed::SetBase(0.2f);
    GameSpeed::Release(wheel);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
}

TEST(GameSpeed, ANewEngineStartsUnfrozen) {
    {
        eng::Engine engine;
        GameSpeed::Freeze("left open");
        GameSpeed::SetBase(0.2f);
    }
    eng::Engine engine;
    EXPECT_FALSE(GameSpeed::frozen());
    EXPECT_EQ(GameSpeed::base(), 1.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
}

} // namespace
