#include "app/Scenes.h"

#include "camera/Camera2DFollow.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "runtime/Debug.h"
#include "runtime/InitGameData.h"

namespace wg {

namespace {

template <class T>
T* Under(eng::GameObject& root, const char* path) {
    eng::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

void BuildLoading() {
    eng::GameObject* camera = eng::World::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<eng::Camera>();

    auto screenTemplate = eng::Resources::LoadTemplate("UI/Prefabs/LoadingScreen");
    eng::GameObject* screen = screenTemplate ? screenTemplate->Instantiate() : nullptr;

    eng::GameObject* boot = eng::World::Create("InitGameData");
    auto* init = boot->AddComponent<InitGameData>();
    if (screen) {
        init->progress = Under<eng::Slider>(*screen, "ProgressBar");
        init->progressValue = Under<eng::Label>(*screen, "LoadingText");
        init->version = Under<eng::Label>(*screen, "VersionText");
    }
}

void BuildMain() {
    eng::GameObject* camera = eng::World::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<eng::Camera>();
    camera->transform().SetPosition({0, 0.4f, -10});
    camera->AddComponent<Camera2DFollow>();
    // The battlefield: the first chapter's background, the spawn points and the wave object.
    for (const char* path : {"Backgrounds/Background_1", "Scenes/Battlefield"})
        if (auto t = eng::Resources::LoadTemplate(path)) t->Instantiate();
}

} // namespace

void RegisterScenes(eng::Engine& engine) {
    engine.RegisterScene({0, "Loading", BuildLoading});
    engine.RegisterScene({1, "Main", BuildMain});
}

} // namespace wg
