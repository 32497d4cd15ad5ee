#pragma once
// Settings shared by a whole branch of UI objects: alpha multiplies the colour of every graphic at
// and below this object (nested groups multiply), interactable=false makes every control below
// ignore the pointer, blocksRaycasts=false lets the pointer pass through its graphics to what lies
// under them. ignoreParentGroups starts a fresh chain here.
#include "engine/core/Component.h"

namespace eng {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups above `obj` (and on it) let its controls be used.
    static bool AllowsInteraction(const GameObject& obj);

    void Fields(FieldVisitor& v) override;
};

} // namespace eng
