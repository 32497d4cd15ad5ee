#pragma once
// A streak behind a moving object: a ribbon through the object's recent world positions, drawn as
// one triangle strip in the world's painter's order. Each point lives `time` seconds of game time;
// along the ribbon the width goes from `startWidth` (at the object) to `endWidth` (at the oldest
// point), both times `widthMultiplier`, and the colour from `startColor` to `endColor`.
//
// While `emitting` is off no point is added (the old ones still fade out). A pooled object's trail
// starts empty whenever the object is shown again, so a reused missile does not draw a streak from
// where it last flew.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class TrailRenderer : public Component, public WorldDrawable {
public:
    float time = 0.3f;               // seconds a point lives
    float widthMultiplier = 1;
    float startWidth = 0.1f, endWidth = 0;  // world units, before the multiplier
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;  // a new point only this far from the last one
    bool emitting = true;
    int sortingOrder = 0;

    struct Point {
        Vec3 position;
        float born = 0;
    };
    const std::vector<Point>& Points() const { return points_; }
    // Forgets every point: the ribbon starts again at the object.
    void Clear() { points_.clear(); }

    // The ribbon's width at age fraction f (0 at the object, 1 at the end of its life).
    float WidthAt(float f) const;
    // The triangles of the ribbon as seen by `cam` on a renderer of `screenHeight` pixels: two
    // vertices per point, the newest (the object itself while emitting) first.
    void BuildStrip(const class Camera& cam, float screenHeight, std::vector<Vertex>& vertices,
                    std::vector<int>& indices) const;

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

    int WorldSortingLayer() const override { return layerIndex_; }
    float WorldDepth() const override;
    int WorldSortingOrder() const override { return sortingOrder; }
    void DrawInWorld(Renderer& r, const Camera& cam) override;

private:
    void DropExpired(float now);

    std::vector<Point> points_;
    std::string sortingLayer_ = "Default";
    int layerIndex_ = 0;
};

void RegisterTrailRenderer();

} // namespace eng
