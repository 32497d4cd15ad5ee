#pragma once
// The tooltip family and its helpers.
//
//   UIToolTip          a pooled text panel ("UIToolTip" centred, "UIToolTipTop" at the top) that
//                      stays for a while and then fades on game time, going back to its pool
//   UIToolTipRenderer  on a control: pressed for `delay` real seconds it shows a UIToolTip with
//                      its text; released, the tooltip goes
//   UITip              quick notices ("UIToolTipFast"): a short line that fades on real time
//   UITooltipLog       a corner log of notices that fade one by one (save problems)
//   PopupWidow         marks a pop-up window that the battle start closes
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/Event.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class CanvasGroup;
class Label;
} // namespace eng

namespace wg {

// The standard tooltip colour (#FBCF18).
inline constexpr eng::Color kTooltipColor{251.f / 255.f, 207.f / 255.f, 24.f / 255.f, 1.f};

class UIToolTip : public eng::Component {
public:
    static constexpr float kRemoveBelow = 0.1f;
    static constexpr float kHeldSeconds = 1000.f;

    eng::Ref<eng::Label> text;
    eng::Ref<eng::CanvasGroup> canv;
    float dissappearTime = 0;   // game time at which the fading starts
    float dissappearSpeed = 1;  // alpha per second

    // Stays until it is released (fading starts 1000 s from now), in the pale default colour.
    void Init(const std::string& t);
    // Starts fading 1 s from now.
    void Init(const std::string& t, eng::Color color);
    void Init(const std::string& t, eng::Color color, float showDuration, float fadeSpeed);

    float Alpha() const;
    std::string Text() const;
    // Back to the pool (or destroyed when it did not come from one).
    void Release();

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Set(const std::string& t, eng::Color color);
};

class UIToolTipRenderer : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
public:
    eng::Ref<eng::GameObject> toolTipObject;
    eng::Ref<UIToolTip> toolTip;
    std::string text;
    float delay = 0.4f;  // real seconds of pressing before the tooltip shows

    // Raised when the tooltip appears and when it goes (the bread counter refreshes meanwhile).
    std::function<void()> onShow, onHide;

    // Changes the text, also of a tooltip that is showing.
    void SetText(const std::string& t);
    bool Showing() const;
    bool Pressed() const { return pressed_; }

    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Hide();
    bool pressed_ = false;
    double pressedAt_ = 0;
};

class UITip : public eng::Component {
public:
    static constexpr const char* kTemplate = "UIToolTipFast";

    eng::Ref<eng::Label> toolTipText;
    float lifetime = 2.5f;  // real seconds on screen, the last half second fading

    static UITip* ShowFast(const std::string& text);
    static UITip* Show(const std::string& text, float speed);
    // Steps of the cloud save and the save files; a player never sees them.
    static void ShowDebug(const std::string&) {}

    float Age() const { return age_; }

    void OnEnable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    float age_ = 0;
    float speed_ = 1;
};

class UITooltipLogElement : public eng::Component {
public:
    eng::Ref<eng::Label> m_TMPText;
    float m_FadeTime = 6;
    eng::Ref<eng::CanvasGroup> m_CanvasGroup;
    float m_Time = 0;
    Event<UITooltipLogElement*> OnEnd;

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;
};

// A scene singleton kept across scene changes; made from "UI/Prefabs/UITooltipLog" on first use.
class UITooltipLog : public eng::Component {
public:
    static constexpr const char* kElementTemplate = "UI/Prefabs/UITooltipLogElement";

    eng::Ref<eng::GameObject> Container;
    std::string ElementPrefab = kElementTemplate;
    std::vector<eng::Ref<UITooltipLogElement>> m_Logs;

    static UITooltipLog* Instance();
    UITooltipLogElement* AddLog(const std::string& text);
    void RemoveElement(UITooltipLogElement* element);

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    std::vector<Subscription> subs_;
};

class PopupWidow : public eng::Component {
public:
    bool unspawn = true;  // back to the pool; otherwise only hidden

    void Unspawn();
    // Closes every open pop-up window (the battle start).
    static void HideAll();

    void Fields(eng::FieldVisitor& v) override;
};

// Takes a tooltip from the pool ("UIToolTip" or "UIToolTipTop"); nullptr (logged) without one.
UIToolTip* TakeToolTip(const std::string& name = "UIToolTip");

void RegisterToolTips();

} // namespace wg
