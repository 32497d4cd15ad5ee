#include "app/Scenes.h"

#include "account/VitalityCounter.h"
#include "battle/GameMaster.h"
#include "battle/TutorialManager.h"
#include "camera/Camera2DFollow.h"
#include "camera/CameraShake.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "runtime/Debug.h"
#include "runtime/InitGameData.h"
#include "runtime/ShowFPS.h"
#include "ui/BattleHud.h"
#include "ui/UIPause.h"
#include "ui/UIPrepare.h"
#include "ui/ScreenHooks.h"
#include "ui/UICurrency.h"

namespace wg {

namespace {

bool autoBattle = false;
std::function<void(GameMaster&)> onMainBuilt;

template <class T>
T* Under(eng::GameObject& root, const char* path) {
    eng::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

void BuildLoading() {
    ShowFPS::Instance();  // the frame-rate overlay, on when the "showfps" preference is 1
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

eng::GameObject* Instantiate(const char* path) {
    if (auto t = eng::Resources::LoadTemplate(path)) return t->Instantiate();
    Debug::LogError(std::string("Main scene: template ") + path + " missing");
    return nullptr;
}

void BuildMain() {
    ShowFPS::Instance();  // found when the loading scene made it, made here when the game starts here
    eng::GameObject* camera = eng::World::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<eng::Camera>();
    camera->transform().SetPosition({0, 0.4f, -10});
    camera->AddComponent<Camera2DFollow>();
    // The battlefield: the first chapter's background, the spawn points and the wave object.
    Instantiate("Backgrounds/Background_1");
    eng::GameObject* field = Instantiate("Scenes/Battlefield");
    eng::Transform* wave = field ? field->transform().Find("UIWave") : nullptr;
    if (wave) wave->gameObject().SetActive(false);  // shown while a battle runs
    eng::GameObject* prepare = Instantiate("UI/Prefabs/UIPrepare");
    eng::GameObject* battle = Instantiate("UI/Prefabs/UIBattle");
    if (battle) battle->SetActive(false);
    eng::GameObject* pause = Instantiate("UI/Prefabs/UIPause");
    if (pause) pause->SetActive(false);
    // The currency bar of the preparation screen; collected loot flies to it.
    if (prepare)
        if (UICurrency* bar = UICurrency::AddTo(*prepare)) bar->MakeMain();
    if (prepare && pause)
        if (auto* p = prepare->GetComponent<UIPrepare>()) p->uIPause = eng::Ref<UIPause>(pause->GetComponent<UIPause>());

    // The battle master and what lives on its object: the camera shake and the bread counter.
    eng::GameObject* gmObject = eng::World::Create("GM");
    gmObject->SetTag("GM");
    auto* shake = gmObject->AddComponent<CameraShake>();
    shake->mainCam = eng::Ref<eng::Camera>(cam);
    gmObject->AddComponent<VitalityCounter>();
    auto* gm = gmObject->AddComponent<GameMaster>();
    gm->cameraMain = eng::Ref<eng::GameObject>(camera);
    gm->mainCamera = eng::Ref<eng::Camera>(cam);
    if (wave) gm->uiWave = eng::Ref<eng::GameObject>(&wave->gameObject());
    if (battle) gm->uiBattle = eng::Ref<UIBattle>(battle->GetComponent<UIBattle>());
    if (prepare) gm->uiPrepare = eng::Ref<UIPrepare>(prepare->GetComponent<UIPrepare>());
    gm->autoBattle = autoBattle;
    // The tutorial of a new player; it removes itself once it is done or not needed.
    eng::World::Create("Tutorial")->AddComponent<TutorialManager>();
    InstallScreenHooks();
    if (onMainBuilt) onMainBuilt(*gm);
}

} // namespace

void SetMainSceneOptions(bool automatic, std::function<void(GameMaster&)> built) {
    autoBattle = automatic;
    onMainBuilt = std::move(built);
}

void RegisterScenes(eng::Engine& engine) {
    engine.RegisterScene({0, "Loading", BuildLoading});
    engine.RegisterScene({1, "Main", BuildMain});
}

} // namespace wg
