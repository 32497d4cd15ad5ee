#pragma once
// An orthographic camera looking down the z axis at its object's position. Screen points are
// pixels of the logical screen from the bottom-left, y up; the vertical extent shown is twice
// the orthographic size in world units.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::FromBytes(25, 35, 52);
    int depth = 0;

    // The active camera tagged "MainCamera", else the first active camera; nullptr when none.
    static Camera* Main();

    float PixelsPerUnit() const;
    float PixelWidth() const;
    float PixelHeight() const;
    Vec3 WorldToScreenPoint(Vec3 world) const;  // z: distance in front of the camera
    Vec3 ScreenToWorldPoint(Vec3 screen) const; // z: distance in front of the camera

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

} // namespace eng
