/*
 * Runs the short-lived texts of the interface: tooltips shown while a control is pressed, quick
 * tips and a log of notices. A renderer times the press, takes a tooltip from the pool and
 * releases it when the press ends or the control is disabled. Tooltips and tips are pooled, so
 * their state must be set again on each showing; log elements are instantiated and destroyed
 * instead, and leave the log through their OnEnd event. UIToolTip counts game time, while the
 * press delay, tips and log elements count real time.
 */
#include "ui/UIToolTip.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/ResourcesLoader.h"

namespace wg {

namespace {
constexpr const char* kPoolPath = "UI/Prefabs/";
constexpr eng::Color kDefaultTooltipColor{1.f, 0.9333333f, 0.7882353f, 1.f};

// The object a component's pooled screen is filed under: the root of its hierarchy.
eng::GameObject& ScreenOf(eng::Component& c) {
    // The climb stops below an object carrying ObjectPoolManager. Without that test a screen
    // parented to the pool would yield the pool's own object, and the callers would unspawn that.
    eng::Transform* t = &c.transform();
    while (t->Parent() && t->Parent()->gameObject().GetComponent<ObjectPoolManager>() == nullptr) t = t->Parent();
    return t->gameObject();
}
} // namespace

UIToolTip* TakeToolTip(const std::string& name) {
    eng::GameObject* o = ObjectPoolManager::Take(kPoolPath, name);
    UIToolTip* tip = o ? o->GetComponentInChildren<UIToolTip>() : nullptr;
    if (!tip) {
        Debug::LogError("No tooltip template " + std::string(kPoolPath) + name);
        // An object without the component goes straight back, as the caller gets nullptr and could
        // not return it.
        if (o) ObjectPoolManager::Unspawn(o);
    }
    return tip;
}

// ---- UIToolTip ---------------------------------------------------------------------------------

void UIToolTip::Set(const std::string& t, eng::Color color) {
    if (eng::Label* l = text.Get()) {
        l->SetText(t);
        l->color = color;
    }
    // A pooled tooltip may come back nearly transparent from its last fade, so it is made opaque
    // again.
    if (eng::CanvasGroup* g = canv.Get()) g->alpha = 1;
}

void UIToolTip::Init(const std::string& t) {
    Set(t, kDefaultTooltipColor);
    dissappearTime = eng::Time::time() + kHeldSeconds;
}

void UIToolTip::Init(const std::string& t, eng::Color color) {
    Set(t, color);
    dissappearTime = eng::Time::time() + 1.f;
}

// With showDuration 2 and fadeSpeed 0.5 the text stays full for 2 s, then falls from 1 to 0.1 in
// another 1.8 s and is released.
void UIToolTip::Init(const std::string& t, eng::Color color, float showDuration, float fadeSpeed) {
    Set(t, color);
    dissappearTime = eng::Time::time() + showDuration;
    dissappearSpeed = fadeSpeed;
}

float UIToolTip::Alpha() const {
    const eng::CanvasGroup* g = canv.Get();
    return g ? g->alpha : 1.f;
}

std::string UIToolTip::Text() const {
    const eng::Label* l = text.Get();
    return l ? l->text() : std::string();
}

void UIToolTip::Release() { ObjectPoolManager::Unspawn(&ScreenOf(*this)); }

// Runs on game time, so a frozen game also holds the tooltip. Without a canvas group there is
// nothing to fade, and it goes as soon as its time is up.
void UIToolTip::Update() {
    if (eng::Time::time() < dissappearTime) return;
    eng::CanvasGroup* g = canv.Get();
    if (!g) {
        Release();
        return;
    }
    g->alpha -= eng::Time::deltaTime() * dissappearSpeed;
    if (g->alpha < kRemoveBelow) Release();
}

void UIToolTip::Fields(eng::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("canv", canv);
    v.Field("dissappearTime", dissappearTime);
    v.Field("dissappearSpeed", dissappearSpeed);
}

// ---- UIToolTipRenderer -------------------------------------------------------------------------

bool UIToolTipRenderer::Showing() const {
    const eng::GameObject* o = toolTipObject.Get();
    return o && o->ActiveInHierarchy() && toolTip.Get();
}

void UIToolTipRenderer::SetText(const std::string& t) {
    text = t;
    // Init also restarts the holding time and restores the default colour and full opacity.
    if (Showing()) toolTip->Init(text);
}

void UIToolTipRenderer::OnPointerDown(eng::PointerEventData&) {
    pressed_ = true;
    pressedAt_ = eng::Time::unscaledTimeExact();
}

void UIToolTipRenderer::OnPointerUp(eng::PointerEventData&) {
    pressed_ = false;
    Hide();
}

void UIToolTipRenderer::Update() {
    // The wait runs on real time: a frozen game still explains its controls.
    if (!pressed_ || Showing()) return;
    if (eng::Time::unscaledTimeExact() - pressedAt_ < delay) return;
    UIToolTip* tip = TakeToolTip();
    if (!tip) {
        // Ends the press, so that a missing template is logged once per press and not on each
        // frame.
        pressed_ = false;
        return;
    }
    // Both references are set before onShow runs, so a handler that calls SetText reaches the
    // tooltip just taken.
    toolTip = eng::Ref<UIToolTip>(tip);
    toolTipObject = eng::Ref<eng::GameObject>(&tip->gameObject());
    tip->Init(text);
    if (onShow) onShow();
}

void UIToolTipRenderer::Hide() {
    // Hide also runs when nothing was shown, as after a short tap; remembering this keeps onHide
    // from being raised then. The references are cleared first, so Showing is already false inside
    // the handler.
    const bool was = toolTip.Get() != nullptr;
    if (UIToolTip* t = toolTip.Get()) t->Release();
    toolTip = {};
    toolTipObject = {};
    if (was && onHide) onHide();
}

// A control disabled in mid-press would otherwise leave its tooltip standing and go on counting
// the old press when enabled again.
void UIToolTipRenderer::OnDisable() {
    pressed_ = false;
    Hide();
}

void UIToolTipRenderer::Fields(eng::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("delay", delay);
}

// ---- UITip -------------------------------------------------------------------------------------

UITip* UITip::ShowFast(const std::string& text) {
    eng::GameObject* o = ObjectPoolManager::Take(kPoolPath, kTemplate);
    if (!o) {
        // Without a template the text at least reaches the log.
        Debug::Log("Tip: " + text);
        return nullptr;
    }
    UITip* tip = o->GetComponentInChildren<UITip>();
    if (!tip) {
        Debug::Log("toolTip not found");
        ObjectPoolManager::Unspawn(o);
        return nullptr;
    }
    if (eng::Label* l = tip->toolTipText.Get()) l->SetText(text);
    // A pooled tip still has the age and speed of its last showing.
    tip->age_ = 0;
    tip->speed_ = 1;
    return tip;
}

UITip* UITip::Show(const std::string& text, float speed) {
    UITip* tip = ShowFast(text);
    // A zero or negative speed would keep the age from ever reaching the lifetime, so it becomes
    // 1. At speed 2 a lifetime of 2.5 lasts 1.25 real seconds.
    if (tip) tip->speed_ = speed > 0 ? speed : 1;
    return tip;
}

void UITip::OnEnable() { age_ = 0; }

void UITip::Update() {
    // Real time: tips also come while a dialog or the pause holds the game.
    age_ += eng::Time::unscaledDeltaTime() * speed_;
    // With a lifetime of 2.5 the alpha is 1 up to age 2, 0.5 at 2.25 and 0 at 2.5, when the tip
    // returns to the pool.
    if (eng::CanvasGroup* g = GetComponent<eng::CanvasGroup>())
        g->alpha = std::clamp((lifetime - age_) / 0.5f, 0.f, 1.f);
    if (age_ >= lifetime) ObjectPoolManager::Unspawn(&ScreenOf(*this));
}

void UITip::Fields(eng::FieldVisitor& v) {
    v.Field("toolTipText", toolTipText);
    v.Field("lifetime", lifetime);
}

// ---- UITooltipLog ------------------------------------------------------------------------------

void UITooltipLogElement::OnEnable() { m_Time = m_FadeTime; }

void UITooltipLogElement::Update() {
    // Fades over its whole life: with m_FadeTime 6 the alpha is 0.5 when 3 s are left. A fade time
    // of zero gives 0 instead of a division by zero.
    if (eng::CanvasGroup* g = m_CanvasGroup.Get()) g->alpha = m_FadeTime > 0 ? std::clamp(m_Time / m_FadeTime, 0.f, 1.f) : 0.f;
    m_Time -= eng::Time::unscaledDeltaTime();
    // The pending test keeps an element that is already on its way out from being destroyed twice.
    if (m_Time < 0 && !gameObject().IsPendingDestroy()) eng::World::Destroy(&gameObject());
}

// Raised here rather than at the end of the fade, so the log also drops elements that are
// destroyed for another reason.
void UITooltipLogElement::OnDestroy() { OnEnd(this); }

void UITooltipLogElement::Fields(eng::FieldVisitor& v) {
    v.Field("m_TMPText", m_TMPText);
    v.Field("m_FadeTime", m_FadeTime);
    v.Field("m_CanvasGroup", m_CanvasGroup);
}

namespace {
// The log in use: set by the first instance's Awake and cleared when that instance is destroyed.
eng::Ref<UITooltipLog> logInstance;
}

// Creates the log if none is registered; the new instance's Awake registers it. Returns nullptr,
// with an error logged, when the template or its component is missing, so callers must check.
UITooltipLog* UITooltipLog::Instance() {
    if (UITooltipLog* l = logInstance.Get()) return l;
    auto t = ResourcesLoader::LoadTemplate("UI/Prefabs/UITooltipLog");
    eng::GameObject* o = t ? t->Instantiate() : nullptr;
    UITooltipLog* l = o ? o->GetComponentInChildren<UITooltipLog>() : nullptr;
    if (!l) Debug::LogError("No notice log UI/Prefabs/UITooltipLog");
    return l;
}

void UITooltipLog::Awake() {
    // A second log destroys itself and leaves the first one registered.
    if (logInstance.Get() && logInstance.Get() != this) {
        eng::World::Destroy(&gameObject());
        return;
    }
    logInstance = eng::Ref<UITooltipLog>(this);
    // The root is the one kept, because the component may sit deeper in the instantiated template.
    eng::World::DontDestroyOnLoad(&transform().Root()->gameObject());
}

void UITooltipLog::OnDestroy() {
    // A surplus instance being destroyed must not clear the reference to the log in use.
    if (logInstance.Get() == this) logInstance = {};
}

UITooltipLogElement* UITooltipLog::AddLog(const std::string& text) {
    auto t = ResourcesLoader::LoadTemplate(ElementPrefab);
    eng::GameObject* o = t ? t->Instantiate() : nullptr;
    UITooltipLogElement* e = o ? o->GetComponent<UITooltipLogElement>() : nullptr;
    if (!e) {
        Debug::LogError("No notice element " + ElementPrefab);
        if (o) eng::World::Destroy(o);
        return nullptr;
    }
    // Without a container the notices hang directly under the log's own object.
    eng::GameObject* parent = Container.Get() ? Container.Get() : &gameObject();
    o->transform().SetParent(&parent->transform(), false);
    if (eng::Label* l = e->m_TMPText.Get()) l->SetText(text);
    // The handler looks the log up again when the element ends, so an element that outlives the
    // log does no harm.
    eng::Ref<UITooltipLog> self(this);
    subs_.push_back(e->OnEnd.Subscribe([self](UITooltipLogElement* el) {
        if (UITooltipLog* log = self.Get()) log->RemoveElement(el);
    }));
    m_Logs.emplace_back(e);
    return e;
}

void UITooltipLog::RemoveElement(UITooltipLogElement* element) {
    // Also sweeps out references whose element is already gone.
    std::erase_if(m_Logs, [element](const eng::Ref<UITooltipLogElement>& r) { return r.Get() == element || !r.Get(); });
}

void UITooltipLog::Fields(eng::FieldVisitor& v) {
    v.Field("Container", Container);
    v.Field("ElementPrefab", ElementPrefab);
}

// ---- PopupWidow --------------------------------------------------------------------------------

void PopupWidow::Unspawn() {
    // Pooled windows go back as a whole screen, from its root; the others hide just this object
    // and can be activated again.
    if (unspawn) ObjectPoolManager::Unspawn(&ScreenOf(*this));
    else gameObject().SetActive(false);
}

void PopupWidow::HideAll() {
    for (PopupWidow* p : eng::World::FindObjectsOfType<PopupWidow>()) p->Unspawn();
}

void PopupWidow::Fields(eng::FieldVisitor& v) { v.Field("unspawn", unspawn); }

void RegisterToolTips() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIToolTip>("UIToolTip");
    ComponentRegistry::Register<UIToolTipRenderer>("UIToolTipRenderer");
    ComponentRegistry::Register<UITip>("UITip");
    ComponentRegistry::Register<UITooltipLog>("UITooltipLog");
    ComponentRegistry::Register<UITooltipLogElement>("UITooltipLogElement");
    ComponentRegistry::Register<PopupWidow>("PopupWidow");
}

} // namespace wg
