/*
 * Tracks the enabled cameras and converts between world units and logical screen pixels. OnEnable
 * and OnDisable maintain the list that Main() searches. Both conversions share PixelsPerUnit and
 * take the camera's position as the screen's centre, which makes them inverses of each other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        // The tag wins over order; without a tagged camera, the one enabled earliest is used.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

float Camera::PixelWidth() const { return static_cast<float>(Screen::Width()); }
float Camera::PixelHeight() const { return static_cast<float>(Screen::Height()); }
// A size of 5 on a screen 1000 pixels high gives 1000 / 10 = 100 pixels per unit. The floor
// prevents division by zero.
float Camera::PixelsPerUnit() const { return PixelHeight() / (2.f * std::max(orthographicSize, 1e-4f)); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 c = transform().Position();
    float k = PixelsPerUnit();
    return {PixelWidth() * 0.5f + (world.x - c.x) * k, PixelHeight() * 0.5f + (world.y - c.y) * k, world.z - c.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 c = transform().Position();
    float k = PixelsPerUnit();
    return {c.x + (screen.x - PixelWidth() * 0.5f) / k, c.y + (screen.y - PixelHeight() * 0.5f) / k, c.z + screen.z};
}

void Camera::Fields(FieldVisitor& v) {
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
    v.Field("depth", depth);
}

} // namespace eng
