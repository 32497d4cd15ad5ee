#pragma once
// A canvas: the root of a tree of UI objects and how its units reach the screen.
//
// - Overlay: drawn over everything, scaled so the reference resolution maps onto the screen.
//   matchWidthOrHeight blends (in log space) between fitting the width (0) and the height (1); a
//   landscape game matching height keeps 1080 units of height on every phone and gains or loses
//   width.
// - Camera: scaled the same way and drawn over the world, under the overlay canvases, covering
//   the view of `worldCamera`; its objects' world points are that camera's (without a camera it
//   behaves as an overlay).
// - World: a rectangle placed in the world by its object's transform (position, scale, mirroring
//   of its parents), of the size its own RectTransform gives, drawn by the world pass in painter's
//   order with the sprites (sorting layer, then depth, then sortingOrder). Floating bars and combat
//   popups are world canvases under their units.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Camera;

enum class RenderMode { Overlay, Camera, World };

// Where canvas units land on the screen: screen = origin + (u.x * sx, u.y * sy), in screen pixels
// from the bottom-left. A negative sx is a mirrored canvas.
struct CanvasPlacement {
    Vec2 origin{};
    float sx = 1, sy = 1;
    Vec2 ToScreen(Vec2 u) const { return {origin.x + u.x * sx, origin.y + u.y * sy}; }
    // The screen rectangle of a canvas rectangle (normalised: positive width and height).
    Rect ToScreen(const Rect& r) const;
    bool Mirrored() const { return sx < 0; }
    float PixelsPerUnit() const { return sy < 0 ? -sy : sy; }
};

class Canvas : public Component, public WorldDrawable {
public:
    RenderMode renderMode = RenderMode::Overlay;
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    // Camera mode: the camera it is drawn through. World mode: the camera that converts pointer
    // positions (the main camera when empty; the world pass always draws with the main camera).
    Ref<Camera> worldCamera;
    // Whether keys and the pad may move the focus among its controls (a battle HUD whose keys
    // steer the hero says no).
    bool navigable = true;

    // A player's interface scale, multiplied into every overlay and camera canvas's scale factor
    // (1 = as designed).
    static void SetInterfaceScale(float scale);
    static float InterfaceScale();
    // Counts up each time a canvas is enabled: a screen taken again from a pool is a new one.
    uint64_t EnableSequence() const { return sequence_; }

    // Screen pixels per canvas unit of the canvas scaler (overlay and camera modes).
    float ScaleFactor() const;
    // The canvas's own rectangle in its units (from 0,0): the screen over the scale factor, or for a
    // world canvas its RectTransform's size.
    Rect CanvasRect() const;
    // A canvas under another canvas is drawn as part of it.
    bool IsRoot() const;
    // How this canvas's units map to the screen now.
    CanvasPlacement Placement() const;
    // The camera a camera or world canvas goes through (nullptr for overlays, or when none exists).
    Camera* EventCamera() const;

    const std::string& sortingLayerName() const { return sortingLayer_; }
    void SetSortingLayer(std::string name);

    static float ScaleFor(Vec2 screen, Vec2 reference, float match);
    // Enabled root canvases drawn by the UI pass (overlay and camera modes): camera canvases first,
    // then overlays, each kind by sorting order, then by the order they were enabled.
    static void SortedForDrawing(std::vector<Canvas*>& out);
    // Every enabled root canvas in the order it is drawn on the screen: world canvases in painter's
    // order (those with a camera to see them), then those of SortedForDrawing. The last one is on
    // top for the pointer.
    static void SortedForPointer(std::vector<Canvas*>& out);

    // World pass.
    int WorldSortingLayer() const override;
    float WorldDepth() const override;
    int WorldSortingOrder() const override { return sortingOrder; }
    void DrawInWorld(Renderer& r, const Camera& cam) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    uint64_t sequence_ = 0;
    std::string sortingLayer_ = "Default";
};

} // namespace eng
