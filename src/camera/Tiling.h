#pragma once
// Tiling: extends a background sprite sideways. When the camera's view comes within offsetX of the
// sprite's right (left) edge and no copy lies there yet, the object clones itself one sprite width
// to that side, under the same parent; the copy carries its own Tiling, marked as having this
// object as its buddy, so the strip keeps growing as the camera moves on. With reverseScale the
// copies are mirrored, so the seams match.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Camera;
class GameObject;
class Transform;
}

namespace wg {

class Tiling : public eng::Component {
public:
    int offsetX = 2;
    bool hasARightBuddy = false;
    bool hasALeftBuddy = false;
    bool reverseScale = false;
    float spriteWidth = 0;
    eng::Ref<eng::Camera> cam;
    eng::Transform* myTransform = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    // The copy made on side +1 (right) or -1 (left); nullptr when it could not be made.
    eng::GameObject* MakeNewBuddy(int side);
};

} // namespace wg
