#pragma once
// A small UI particle emitter: bursts of sprites that spring out of the emitter's pivot, curve
// towards a target point and fade as they arrive. It runs on unscaled time, so it keeps playing
// while the game is frozen (a result or pause screen sets the time scale to 0).
//
// Particle positions are kept in canvas units relative to the emitter's pivot; the target is the
// pivot of `target` (another UI object, followed every frame) or, without one, `targetOffset`
// from the pivot. A burst is (time after Play, count); with destroyWhenDone the emitter destroys
// the object of its root canvas (its own without one) once every burst has fired and every particle has landed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class ParticleEmitter : public Graphic {
public:
    struct Burst {
        float time = 0;
        int count = 0;
        bool fired = false;
    };
    struct Particle {
        Vec2 start, control;  // canvas units from the pivot
        float age = 0;
        float life = 1;
        float size = 1;
    };

    float lifetime = 0.9f;        // seconds of flight
    float lifetimeSpread = 0.25f; // up to this much longer, at random
    float size = 48;              // canvas units
    float spread = 160;           // how far the particles spring out before curving to the target
    Vec2 targetOffset{600, 400};
    Ref<GameObject> target;
    bool playOnEnable = true;
    bool destroyWhenDone = false;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::string_view resourcePath);

    // The bursts to come; ClearBursts then AddBurst replaces what the template had.
    void ClearBursts() { bursts_.clear(); }
    void AddBurst(float time, int count) { bursts_.push_back({time, count < 0 ? 0 : count, false}); }
    const std::vector<Burst>& Bursts() const { return bursts_; }
    // Restarts the clock: every burst fires again at its time.
    void Play();
    // Emits n particles now.
    void Emit(int n);

    // Seconds since Play, the particles in flight and every particle emitted since Play.
    float Elapsed() const { return elapsed_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    int EmittedTotal() const { return emitted_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Every burst fired and nothing left in flight.
    bool Done() const;
    // Where a particle is now, in canvas units from the pivot, and its alpha.
    Vec2 PositionOf(const Particle& p) const;
    static float AlphaOf(const Particle& p);
    // The target in canvas units from the pivot.
    Vec2 TargetPoint() const;

    // Advances by `dt` seconds (Update passes the unscaled frame time).
    void Advance(float dt);

    void Draw(Renderer& r, const Rect& dst, float scale) override;
    void OnEnable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::string spritePath_;
    std::vector<Burst> bursts_;
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    int emitted_ = 0;
    bool playing_ = false;
};

} // namespace eng
