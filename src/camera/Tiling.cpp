/*
 * Grows a strip of sprites one neighbour at a time. Start measures the sprite, Update compares the
 * camera's x with a trigger position on each side, and MakeNewBuddy clones the object and links
 * both ends through the buddy flags. Those flags are what stops two neighbours from copying onto
 * each other.
 */
#include "camera/Tiling.h"

#include "engine/assets/Template.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace wg {

void Tiling::Awake() {
    cam = eng::Camera::Main();
    myTransform = &transform();
}

void Tiling::Start() {
    if (auto* r = GetComponent<eng::SpriteRenderer>(); r && r->sprite()) spriteWidth = r->Bounds().w;
}

void Tiling::Update() {
    if (hasARightBuddy && hasALeftBuddy) return;
    // Without a width every copy would land on this one and make the next at once.
    if (spriteWidth <= 0) return;
    eng::Camera* c = cam.Get();
    if (!c) {
        cam = eng::Camera::Main();
        c = cam.Get();
        if (!c) return;
    }
    // Half the visible width in world units: the orthographic size is half the view height, times
    // the aspect ratio.
    const float halfView = c->orthographicSize * static_cast<float>(eng::Screen::Width()) /
                           static_cast<float>(eng::Screen::Height());
    const float x = myTransform->Position().x;
    const float camX = c->transform().Position().x;
    // With width 30, halfView 8, offsetX 2 and x 0, the right trigger is 15 - 8 - 2 = 5 and the
    // left one is -5.
    const float rightTrigger = x + spriteWidth / 2 - halfView - static_cast<float>(offsetX);
    const float leftTrigger = x - spriteWidth / 2 + halfView + static_cast<float>(offsetX);
    if (camX >= rightTrigger && !hasARightBuddy) {
        MakeNewBuddy(1);
    } else if (camX <= leftTrigger && !hasALeftBuddy) {
        MakeNewBuddy(-1);
    }
}

eng::GameObject* Tiling::MakeNewBuddy(int side) {
    eng::Transform& me = *myTransform;
    eng::GameObject* copy = eng::Instantiate(gameObject(), me.Parent());
    if (!copy) return nullptr;
    eng::Vec3 p = me.Position();
    copy->transform().SetPosition({p.x + spriteWidth * static_cast<float>(side), p.y, p.z});
    copy->transform().SetRotation(me.Rotation());
    if (reverseScale) {
        // Mirroring starts from the copy's own scale, so a copy of a mirrored piece is turned back
        // and the pieces alternate.
        eng::Vec3 s = copy->transform().LocalScale();
        copy->transform().SetLocalScale({-s.x, s.y, s.z});
    }
    // Both flags are written because the clone may carry this object's values: the side facing
    // back is taken, the outer side is open.
    if (Tiling* t = copy->GetComponent<Tiling>()) {
        t->spriteWidth = spriteWidth;  // the same sprite; known before the copy's own start
        if (side > 0) {
            t->hasALeftBuddy = true;
            t->hasARightBuddy = false;
        } else {
            t->hasARightBuddy = true;
            t->hasALeftBuddy = false;
        }
    }
    if (side > 0) hasARightBuddy = true;
    else hasALeftBuddy = true;
    return copy;
}

void Tiling::Fields(eng::FieldVisitor& v) {
    v.Field("offsetX", offsetX);
    v.Field("hasARightBuddy", hasARightBuddy);
    v.Field("hasALeftBuddy", hasALeftBuddy);
    v.Field("reverseScale", reverseScale);
}

} // namespace wg
