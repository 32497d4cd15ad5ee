/*
 * Asks a yes/no question with a pooled object and runs one of two callbacks. Show takes an
 * instance, and Init writes the text, stores the callbacks, rebinds the buttons and records the
 * instance as the open one. A press goes through Answer, which closes the dialog and then calls
 * the chosen callback. The freeze is tied to OnEnable and OnDisable, not to the answer, so hiding
 * the dialog by any route releases it.
 */
#include "ui/UIDialog.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

namespace {
eng::Ref<UIDialog> openDialog;

// Climbs until the parent carries the pool manager, or to the top of the scene. The component may
// sit below the prefab's root, and the pool must get the whole instance back.
eng::GameObject& Root(eng::Component& c) {
    eng::Transform* t = &c.transform();
    while (t->Parent() && !t->Parent()->gameObject().GetComponent<ObjectPoolManager>()) t = t->Parent();
    return t->gameObject();
}
} // namespace

UIDialog* UIDialog::Show(const std::string& text, std::function<void()> onOK, std::function<void()> onFalse, bool isBolck) {
    eng::GameObject* o = ObjectPoolManager::Take("UI/Prefabs/", "UIDialog");
    UIDialog* d = o ? o->GetComponentInChildren<UIDialog>() : nullptr;
    // On this path `onFalse` has already run by the time the caller receives nullptr. An instance
    // that lacks the component still goes back to the pool.
    if (!d) {
        Debug::LogError("No dialog UI/Prefabs/UIDialog; the question is answered no: " + text);
        if (o) ObjectPoolManager::Unspawn(o);
        if (onFalse) onFalse();
        return nullptr;
    }
    d->Init(text, std::move(onOK), std::move(onFalse), isBolck);
    return d;
}

UIDialog* UIDialog::Open() {
    UIDialog* d = openDialog.Get();
    return d && d->gameObject().ActiveInHierarchy() ? d : nullptr;
}

void UIDialog::Init(const std::string& t, std::function<void()> onOK, std::function<void()> onFalse, bool isBolck) {
    if (eng::Label* l = text.Get()) l->SetText(t);
    onOk_ = std::move(onOK);
    onFalse_ = std::move(onFalse);
    eng::Ref<UIDialog> self(this);
    auto bind = [&](const eng::Ref<eng::Button>& b, void (UIDialog::*press)()) {
        if (eng::Button* button = b.Get()) {
            // A pooled instance keeps its buttons between uses. Without this, each reuse would add
            // another listener and one click would answer several times.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self, press] {
                if (UIDialog* d = self.Get()) (d->*press)();
            });
        }
    };
    bind(btnOk, &UIDialog::PressOk);
    bind(btnCancel, &UIDialog::PressCancel);
    bind(btnBack, &UIDialog::PressBack);
    if (eng::Button* b = btnBack.Get()) b->gameObject().SetActive(isBolck);
    openDialog = self;
}

void UIDialog::Answer(const std::function<void()>& fn) {
    if (closing_) return;
    // The dialog closes before the answer runs, so an answer that opens another dialog gets a
    // fresh one rather than this one closing under it.
    std::function<void()> run = fn;
    // `fn` refers to one of these two members, so clearing them empties it too; only the copy in
    // `run` survives to be called.
    onOk_ = onFalse_ = nullptr;
    Close();
    if (run) run();
}

void UIDialog::PressOk() { Answer(onOk_); }
void UIDialog::PressCancel() { Answer(onFalse_); }
void UIDialog::PressBack() { Answer(onFalse_); }

void UIDialog::Close() {
    if (closing_) return;
    // Unspawning can disable the object and so enter OnDisable. The flag tells it that the return
    // is already under way. It is lowered at the end because the same instance will be shown
    // again.
    closing_ = true;
    ObjectPoolManager::Unspawn(&Root(*this));
    if (gameObject().ActiveInHierarchy()) gameObject().SetActive(false);
    closing_ = false;
}

void UIDialog::Awake() {}

void UIDialog::OnEnable() {
    closing_ = false;
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("dialog");
}

void UIDialog::OnDisable() {
    eng::GameSpeed::Release(freeze_);
    // Cleared only if it still names this dialog, so an older one closing does not forget a newer
    // one.
    if (openDialog.Get() == this) openDialog = {};
    // Hidden by anything else (a pool cleared, a screen closed over it): back to the pool.
    if (!closing_) {
        closing_ = true;
        // Being hidden from outside counts as neither answer: both callbacks are dropped without
        // running.
        onOk_ = onFalse_ = nullptr;
        ObjectPoolManager::Unspawn(&Root(*this));
        closing_ = false;
    }
}

void UIDialog::Fields(eng::FieldVisitor& v) {
    v.Field("btnOk", btnOk);
    v.Field("btnCancel", btnCancel);
    v.Field("btnBack", btnBack);
    v.Field("text", text);
}

void RegisterDialog() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UIDialog>("UIDialog");
    ComponentRegistry::Method<UIDialog>("UIDialog", "PressOk", [](UIDialog& d, const eng::MethodArg&) { d.PressOk(); });
    ComponentRegistry::Method<UIDialog>("UIDialog", "PressCancel", [](UIDialog& d, const eng::MethodArg&) { d.PressCancel(); });
    ComponentRegistry::Method<UIDialog>("UIDialog", "PressBack", [](UIDialog& d, const eng::MethodArg&) { d.PressBack(); });
}

} // namespace wg
