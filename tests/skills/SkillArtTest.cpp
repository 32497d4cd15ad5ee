// The effect templates' art draws: each template with sprites shows visible pixels where it is
// placed. A screenshot of all of them is written to <build>/screens/skill_fx.png for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/ObjectPoolManager.h"

using namespace eng;
using wg::ObjectPoolManager;

// Draws the effect templates off-screen and checks that each one leaves visible pixels at its
// place. An engine, a headless host and a camera are set up first; then the templates are taken
// from the pool and laid out on a grid, and the world position of the first sprite of each is
// kept. After two frames the picture is read back once, and the pixels around each kept position
// are compared with the background colour. The same picture is saved for viewing, and the pool is
// emptied while the engine still exists.
TEST(SkillArt, EveryEffectTemplateWithArtDrawsWhereItStands) {
    Engine engine;
    AppHost host({.headless = true, .width = 1280, .height = 720});
    ASSERT_TRUE(host.Ok()) << host.Error();
    ObjectPoolManager::Init();
    GameObject* cam = engine.Create("Camera");
    cam->transform().SetPosition({0, 0, -10});
    // Half the height of the view in world units: 10 units fill 720 pixels, so one unit is 72
    // pixels and the width shows about 17.8 units.
    cam->AddComponent<Camera>()->orthographicSize = 5;

    const char* names[] = {"fx_hit_slash", "fx_hit_blunt", "fx_hit_arrow", "fx_hit_magic", "fx_arrow",
                           "fx_enemy_arrow", "fx_frost_arrow", "fx_magic_bolt", "fx_enemy_bolt", "fx_homing_arrow",
                           "fx_fire_bomb", "fx_boss_bomb", "fx_fire_explosion", "fx_frost_burst", "fx_whirl_aura",
                           "fx_shockwave", "fx_ground_slam", "fx_mark_area", "fx_warcry", "fx_stone_curse",
                           "fx_summon_circle", "fx_enemy_summon"};
    struct Placed {
        const char* name;
        Vec3 at;
    };
    std::vector<Placed> placed;
    // Narrow and wide templates are counted separately, so a wide one leaves no gap in the narrow
    // grid.
    int i = 0, w = 0;
    for (const char* name : names) {
        GameObject* fx = ObjectPoolManager::Take("FX/", name);
        ASSERT_NE(fx, nullptr) << name;
        // Four columns; the wide areas get a row of their own further down.
        const bool wide = std::string(name) == "fx_shockwave" || std::string(name) == "fx_mark_area" ||
                          std::string(name) == "fx_warcry";
        // A narrow template with i = 7 goes to column 1, row 1, which is x -4.9 and y 2.5. A wide
        // one with w = 1 goes to x -4.5 and y -3.3.
        Vec3 at = wide ? Vec3{-7.f + 2.5f * static_cast<float>(w % 2), -2.f - 1.3f * static_cast<float>(w), 0}
                       : Vec3{-7.5f + 2.6f * static_cast<float>(i % 6), 4.f - 1.5f * static_cast<float>(i / 6), 0};
        if (wide) ++w;
        else ++i;
        fx->transform().SetPosition(at);
        // Areas draw their art offset forward; look where their first sprite is.
        std::vector<SpriteRenderer*> sprites;
        fx->GetComponentsInChildren(sprites);
        ASSERT_FALSE(sprites.empty()) << name;
        placed.push_back({name, sprites.front()->transform().Position()});
    }
    host.Frame();
    host.Frame();
    std::vector<uint8_t> px = host.renderer()->ReadPixels();
    const Camera& c = *cam->GetComponent<Camera>();
    const Color bg = c.backgroundColor;
    for (const Placed& p : placed) {
        const Vec3 s = c.WorldToScreenPoint(p.at);
        int visible = 0;
        // A square of 25 by 25 pixels, 625 in all, of which more than 20 must differ from the
        // background.
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                // Screen points count y from the bottom and the pixel rows start at the top, so y
                // 0 becomes row 719.
                const int x = static_cast<int>(s.x) + dx, y = 720 - 1 - (static_cast<int>(s.y) + dy);
                if (x < 0 || y < 0 || x >= 1280 || y >= 720) continue;
                const uint8_t* q = &px[(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4];
                // Sums the differences of red, green and blue and ignores alpha. The limit of 40
                // out of a possible 765 keeps slight rounding from counting as art.
                const int d = std::abs(q[0] - int(bg.r * 255)) + std::abs(q[1] - int(bg.g * 255)) +
                              std::abs(q[2] - int(bg.b * 255));
                if (d > 40) ++visible;
            }
        EXPECT_GT(visible, 20) << p.name << " shows nothing at its place";
    }
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/skill_fx.png"));
    ObjectPoolManager::ClearRolePool(true);
}
