#include "ui/UINextStage.h"

#include "battle/GameMaster.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UiText.h"
#include "waves/EnemySpawner.h"

namespace wg {

namespace {
constexpr const char* kTimer = "timerEnds";

// The spawner's end-of-stage listener of one banner (a named type, so the banner can tell its own
// listener among the spawner's).
struct EndWaveListener {
    eng::Ref<UINextStage> banner;
    void operator()() const {
        if (UINextStage* b = banner.Get(); b && b->Showing()) b->Unspawn();
    }
};

// The object the pool files the banner under: the root of the template instance.
eng::GameObject& PooledRoot(eng::GameObject& o) {
    eng::Transform* t = &o.transform();
    while (t->Parent() && t->Parent() != ObjectPoolManager::thisT()) t = t->Parent();
    return t->gameObject();
}
} // namespace

void UINextStage::Awake() {
    if (eng::GameObject* b = nextStageButton.Get())
        if (auto* button = b->GetComponent<eng::Button>()) {
            eng::Ref<UINextStage> self(this);
            button->onClick.AddListener([self] {
                if (UINextStage* s = self.Get()) s->NextStage();
            });
        }
}

void UINextStage::Subscribe(EnemySpawner& spawner) {
    if (subscribedTo_.Get() == &spawner) return;
    const eng::Ref<UINextStage> self(this);
    for (const auto& cb : spawner.onEndWave)
        if (const auto* l = cb.target<EndWaveListener>(); l && l->banner == self) {
            subscribedTo_ = eng::Ref<EnemySpawner>(&spawner);
            return;
        }
    spawner.onEndWave.push_back(EndWaveListener{self});
    subscribedTo_ = eng::Ref<EnemySpawner>(&spawner);
}

void UINextStage::OnEnable() {
    showing_ = true;
    GameMaster* gm = GameMaster::gm.Get();
    if (EnemySpawner* s = gm ? gm->enemySpawner.Get() : nullptr) Subscribe(*s);
    SetText(toolTipText, Words(kTooltipKey));
}

// Hidden: the listener and the timer stand down. Hidden by something other than its own return
// (its screen closed, say), the banner goes back to its pool at the next processing point, so it
// is not left filed as in use; one already waiting there is left alone by the pool.
void UINextStage::OnDisable() {
    showing_ = false;
    CancelInvoke(kTimer);
    if (!returning_) {
        eng::Ref<UINextStage> self(this);
        Invoke("returnHidden", 0, [self] {
            if (UINextStage* s = self.Get(); s && !s->showing_) s->Unspawn();
        });
    }
    returning_ = false;
}

void UINextStage::Init(float lifeTime) {
    if (eng::Slider* s = counter.Get()) {
        s->minValue = 0;
        s->maxValue = lifeTime > 0 ? lifeTime : 0;
        s->SetValueWithoutNotify(0);
    }
    CancelInvoke(kTimer);
    eng::Ref<UINextStage> self(this);
    Invoke(kTimer, lifeTime, [self] {
        if (UINextStage* s = self.Get(); s && s->Showing()) s->timerEnds();
    });
}

void UINextStage::Update() {
    if (eng::Slider* s = counter.Get()) s->SetValueWithoutNotify(s->value() + eng::Time::deltaTime());
}

void UINextStage::timerEnds() { NextStage(); }

void UINextStage::NextStage() {
    if (!showing_) return;
    if (GameMaster* gm = GameMaster::gm.Get()) gm->GoToNextStage();
    Unspawn();
}

void UINextStage::Unspawn() {
    CancelInvoke(kTimer);
    CancelInvoke("returnHidden");
    showing_ = false;
    returning_ = gameObject().ActiveInHierarchy();
    if (eng::GameObject* tip = toolTipObject.Get()) {
        toolTipObject = {};
        if (!tip->transform().IsChildOf(transform())) ObjectPoolManager::Unspawn(tip);
    }
    ObjectPoolManager::Unspawn(&PooledRoot(gameObject()));
}

void UINextStage::Fields(eng::FieldVisitor& v) {
    v.Field("nextStageButton", nextStageButton);
    v.Field("toolTipObject", toolTipObject);
    v.Field("counter", counter);
    v.Field("toolTipText", toolTipText);
}

UINextStage* ShowNextStageBanner(float lifeTime) {
    eng::GameObject* obj = ObjectPoolManager::Take("UI/Prefabs/", "UINextStage");
    UINextStage* banner = obj ? obj->GetComponentInChildren<UINextStage>() : nullptr;
    if (!banner) {
        Debug::LogError("UI/Prefabs/UINextStage missing: no next-stage banner is shown");
        if (obj) ObjectPoolManager::Unspawn(obj);
        return nullptr;
    }
    banner->Init(lifeTime);
    return banner;
}

void RegisterNextStage() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UINextStage>("UINextStage");
    ComponentRegistry::Method<UINextStage>("UINextStage", "NextStage", [](UINextStage& n, const eng::MethodArg&) { n.NextStage(); });
    ComponentRegistry::Method<UINextStage>("UINextStage", "Unspawn", [](UINextStage& n, const eng::MethodArg&) { n.Unspawn(); });
}

} // namespace wg
