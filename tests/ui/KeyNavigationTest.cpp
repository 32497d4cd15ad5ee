// Every screen between battles driven by keys and a gamepad alone, through the input layer.
#include <string>

#include "battle/MainSceneFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Navigation.h"
#include "ui/ScreenHooks.h"

namespace {

using namespace wg;

class KeyNavigation : public wgtest::BattleMaster {
protected:
    void SetUp() override {
        Build();
        BattleScreens::Reset();
        InstallScreenHooks();
        eng::Input::Attach(engine);
        eng::Navigation::Attach(engine);
        eng::Navigation::Reset();
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::Navigation::Reset();
        eng::Navigation::onBack = nullptr;
        BattleScreens::Reset();
    }
    void Key(eng::Key k) {
        eng::Input::FeedKey(k, true);
        Step(1);
        eng::Input::FeedKey(k, false);
        Step(1);
    }
    static std::string Path(eng::GameObject* go) {
        std::string p;
        for (eng::Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent())
            p = t->gameObject().Name() + (p.empty() ? "" : "/" + p);
        return go ? p : "<none>";
    }
};

TEST_F(KeyNavigation, Explore) {
    Key(eng::Key::DownArrow);
    for (auto& p : eng::Navigation::Controls()) std::printf("main %s %.0f %.0f %.0f %.0f\n", Path(p.object).c_str(), p.rect.x, p.rect.y, p.rect.w, p.rect.h);
    std::printf("focus %s\n", Path(eng::Navigation::Focused()).c_str());
    Key(eng::Key::Escape);
    Step(2);
    for (auto& p : eng::Navigation::Controls()) std::printf("opt %s\n", Path(p.object).c_str());
    std::printf("focus %s\n", Path(eng::Navigation::Focused()).c_str());
    for (int i = 0; i < 12; ++i) {
        Key(eng::Key::DownArrow);
        std::printf("down %s\n", Path(eng::Navigation::Focused()).c_str());
    }
}

} // namespace
