#pragma once
// Floating combat text: the number or word that springs out of a unit on a hit, a critical hit, a
// heal, a dodge or an immune effect, drifts, fades and goes back to its pool.
//
// Each popup is a pooled "UI/Prefabs/UIPopupText" object whose first child carries this component
// and the label; the component moves and scales that root object. Init sets the kind's life,
// scale, colour and text and starts the life over with the kind's own length, so a reused popup
// never keeps the length of its previous kind. Kinds other than the five shown are not made.
#include <string>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
class Label;
} // namespace eng

namespace wg {

class Role;

class UIPopupText : public eng::Component {
public:
    float MAX_LIFETIME = 0.8f;
    float fadeIn = 0.4f;
    float baseScale = 0.8f;
    eng::Ref<eng::Label> text;
    // A dark copy of the text drawn just behind it, so the number reads over any unit or effect
    // (the template draws the popups on the foreground sorting layer, above the battle).
    eng::Ref<eng::Label> shadow;
    float lifetime = 0.8f;
    int direction = 1;
    PopupType popupType = PopupType::None;

    // Takes a popup from the pool and shows `value` of kind `type` over `actor` (the world origin
    // without one). direction is -1 when the attacker stands to the victim's right, else 1. Kinds
    // that are not shown take nothing; a missing template is reported once and the popup skipped.
    // Returns the popup's root object, or nullptr when none was shown.
    static eng::GameObject* PopupCreate(float value, Role* actor, int direction, PopupType type);

    // Whether popups of `type` are shown.
    static bool Shows(PopupType type);
    // The shown number: the integer part, or for 10000 and more the thousands with "K" (12K).
    static std::string FormatValue(float value);
    // Lets a missing template be looked for (and reported) once more (tests).
    static void ForgetMissingTemplate();

    // Sets the kind's settings, text and colour and places the popup over `position`. Returns false,
    // changing nothing, for a kind that is not shown.
    bool Init(float value, eng::Vec3 position, int dir, PopupType type);

    // The object that moves, scales and returns to the pool: the parent, or this one at the top.
    eng::GameObject& PopupObject() const;

    void OnEnable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Move(float dx, float dy);
    void SetScale(float s);
    bool returned_ = false;
};

// The damage and heal code shows its popups through PopupCreate from now on.
void InstallPopupHooks();

} // namespace wg
