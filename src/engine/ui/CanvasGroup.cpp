/*
 * Walks up from an object through its canvas groups to decide whether its controls may be used,
 * and serializes a group's settings.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace eng {

bool CanvasGroup::AllowsInteraction(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->Parent()) {
        auto* g = t->gameObject().GetComponent<CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        if (!g->interactable) return false;
        // Tested after interactable, so a group that ignores its parents still blocks with its own
        // setting.
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

void CanvasGroup::Fields(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
}

} // namespace eng
