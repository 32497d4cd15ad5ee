#include "engine/ui/Button.h"

#include <charconv>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

namespace {
MethodArg ParseArg(std::string_view s) {
    if (s.empty()) return {};
    if (s == "true") return true;
    if (s == "false") return false;
    int i = 0;
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), i); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return i;
    float f = 0;
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), f); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return f;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}
} // namespace

Graphic* Button::Target() const {
    if (GameObject* g = targetGraphic.Get()) return g->GetComponent<Graphic>();
    return GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) ++pressedBy_;
}

void Button::OnPointerUp(PointerEventData&) {
    if (pressedBy_ > 0) --pressedBy_;
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnDisable() {
    pressedBy_ = 0;
    if (Graphic* g = Target()) g->tint = Color::White();
}

void Button::LateUpdate() {
    if (Graphic* g = Target()) g->tint = !IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor;
}

void Button::Awake() {
    // "Path:Type.Method(arg)" -> a listener that calls the registered method on that object's component.
    for (const std::string& call : calls_) {
        size_t colon = call.rfind(':');
        std::string path = colon == std::string::npos ? "" : call.substr(0, colon);
        std::string rest = colon == std::string::npos ? call : call.substr(colon + 1);
        std::string arg;
        if (auto open = rest.find('('); open != std::string::npos && rest.back() == ')') {
            arg = rest.substr(open + 1, rest.size() - open - 2);
            rest = rest.substr(0, open);
        }
        size_t dot = rest.rfind('.');
        if (dot == std::string::npos) {
            Console::Warn("Button " + gameObject().Name() + ": click call \"" + call + "\" is not Path:Type.Method");
            continue;
        }
        std::string type = rest.substr(0, dot), method = rest.substr(dot + 1);
        Transform* root = transform().Root();
        Transform* target = path.empty() ? &transform() : root->Find(path);
        if (!target && path == root->gameObject().Name()) target = root;
        Ref<GameObject> obj = target ? &target->gameObject() : nullptr;
        MethodArg a = ParseArg(arg);
        std::string owner = gameObject().Name();
        onClick.AddListener([obj, type, method, a, call, owner] {
            GameObject* go = obj.Get();
            if (go)
                for (auto& c : go->Components())
                    if (c->TypeName() == type) {
                        if (!ComponentRegistry::Call(*c, method, a))
                            Console::Warn("Button " + owner + ": no method " + type + "." + method);
                        return;
                    }
            Console::Warn("Button " + owner + ": click call \"" + call + "\" finds no " + type);
        });
    }
}

void Button::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("onClick", calls_);
}

} // namespace eng
