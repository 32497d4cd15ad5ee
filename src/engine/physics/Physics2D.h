#pragma once
// The 2D physics world of the current Engine: layers and their collision matrix, and the shape
// queries the game's skills make (capsule casts and overlaps, circle overlaps, rays).
//
// The world is created on first use (a collider or body becoming active, a query, a matrix
// change, or Physics2D::Init) and lives until its Engine is destroyed. It steps once per fixed
// step (0.02 s of game time) from a physics-phase hook: transforms are pushed to bodies, the
// simulation runs with zero gravity and no sleeping, dynamic bodies write their positions back to
// their transforms, and the trigger callbacks gathered during the step are sent.
//
// Queries see colliders where the last step left them, plus colliders enabled or changed through
// their setters since; after moving collider objects by transform, SyncTransforms() brings the
// world up to date at once (the next step does it anyway).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;

// Which axis of a capsule is the long one.
enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };

// A set of the 32 layers as bits.
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u); }
    constexpr bool operator==(const LayerMask&) const = default;

    static constexpr int kLayerCount = 32;
    // The layer with this name, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer ("" when it has none).
    static const std::string& LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Names a layer (content may add its own; 0 "Default", 10 "Enemy" and 11 "Player" are given).
    static void SetLayerName(int layer, std::string name);
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;     // where the shape touches the collider (the closest point when already overlapping)
    Vec2 normal;    // surface normal of the collider at the point, facing the query
    float distance = 0;  // distance travelled along the direction before the touch
    float fraction = 0;  // distance / the query's distance (0 for an overlap at the origin)
};

class Physics2D {
public:
    // Creates the world now (it is otherwise created on first use).
    static void Init();
    // True when the current Engine has a physics world.
    static bool Exists();

    // Whether colliders on layers a and b touch (both pushing and triggers). All pairs do by default.
    static void SetLayerCollision(int a, int b, bool collide);
    static bool GetLayerCollision(int a, int b);

    // Sweeps a capsule from `origin` along `direction` over `distance`; the nearest collider on
    // the mask, with colliders already overlapping the capsule at the origin at fraction 0.
    // `size` is the full width and height, `angle` a rotation in degrees. Triggers are included.
    static std::optional<RaycastHit2D> CapsuleCast(Vec2 origin, Vec2 size, CapsuleDirection2D kind, float angle,
                                                   Vec2 direction, float distance,
                                                   LayerMask mask = LayerMask::Everything());
    // Every collider the sweep touches, one hit per collider, nearest first.
    static std::vector<RaycastHit2D> CapsuleCastAll(Vec2 origin, Vec2 size, CapsuleDirection2D kind, float angle,
                                                    Vec2 direction, float distance,
                                                    LayerMask mask = LayerMask::Everything());
    static std::optional<RaycastHit2D> CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                                  LayerMask mask = LayerMask::Everything());
    static std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   LayerMask mask = LayerMask::Everything());
    // Every collider overlapping the capsule (no defined order).
    static std::vector<Collider2D*> OverlapCapsuleAll(Vec2 point, Vec2 size, CapsuleDirection2D kind, float angle,
                                                      LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius,
                                                     LayerMask mask = LayerMask::Everything());
    // The nearest collider along a ray; a collider containing the origin is hit at fraction 0.
    static std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                               LayerMask mask = LayerMask::Everything());

    // Pushes every transform-moved collider and body to the world now.
    static void SyncTransforms();

    // Counts for tests and tools.
    static size_t BodyCount();
    static size_t TouchingTriggerPairs();
};

// Registers Rigidbody2D and the collider types by name for templates.
void RegisterPhysicsComponents();

} // namespace eng
