/*
 * Simulates and draws bursts of sprites that fly along curves in canvas units. Play resets the
 * clock, the particles and the bursts' fired marks; until it runs, Advance does nothing. Each
 * Advance ages the particles, drops the expired ones, then lets due bursts add new ones through
 * Emit. A particle stores only its curve's first two points, its age, life and size, so Draw works
 * out position and alpha afresh from the age and the target's present place.
 */
#include "engine/ui/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
// The emitters' own numbers: how many particles flew must not shift the engine's generator, which
// drops and spawn points draw from.
float Unit() {
    // Shared by all emitters. The seed must not be zero, since shifts and xors would then yield
    // zero forever.
    static uint64_t state = 0xD1B54A32D192ED03ull;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and always below
    // 1.
    return static_cast<float>(static_cast<double>(state >> 40) / double(1u << 24));
}

// Falls back to 1 without a canvas or with a scale that isn't positive, because TargetPoint
// divides by it.
float PixelsPerUnitOf(const RectTransform* rt) {
    const Canvas* c = rt ? rt->RootCanvas() : nullptr;
    const float k = c ? c->Placement().PixelsPerUnit() : 1.f;
    return k > 0 ? k : 1.f;
}
} // namespace

void ParticleEmitter::SetSprite(std::string_view resourcePath) {
    spritePath_ = std::string(resourcePath);
    sprite_ = spritePath_.empty() ? nullptr : Sprite::Load(spritePath_);
}

void ParticleEmitter::Play() {
    elapsed_ = 0;
    emitted_ = 0;
    particles_.clear();
    for (Burst& b : bursts_) b.fired = false;
    playing_ = true;
}

void ParticleEmitter::Emit(int n) {
    // A lower graphics quality sends fewer particles in each burst.
    n = GraphicsQuality::Particles(n);
    for (int i = 0; i < n; ++i) {
        Particle p;
        const float angle = Unit() * 6.2831853f;
        // With a spread of 160 the reach runs from 56 to just under 160, so no particle stays at
        // the pivot.
        const float reach = spread * (0.35f + 0.65f * Unit());
        p.start = {0, 0};
        p.control = {std::cos(angle) * reach, std::sin(angle) * reach};
        // The floor keeps age / life from dividing by zero when lifetime is 0.
        p.life = std::max(0.05f, lifetime * (1 + lifetimeSpread * Unit()));
        p.size = size * (0.8f + 0.4f * Unit());
        particles_.push_back(p);
    }
    // A negative count emits nothing and must not lower the total.
    emitted_ += std::max(0, n);
}

bool ParticleEmitter::Done() const {
    for (const Burst& b : bursts_)
        if (!b.fired) return false;
    return particles_.empty();
}

Vec2 ParticleEmitter::TargetPoint() const {
    if (GameObject* t = target.Get())
        if (auto* trt = t->GetComponent<RectTransform>())
            if (auto* own = gameObject().GetComponent<RectTransform>()) {
                // Screen pivots are in pixels: 300 pixels apart at 1.5 pixels per unit is 200
                // canvas units.
                const Vec2 a = own->ScreenPivot(), b = trt->ScreenPivot();
                const float k = PixelsPerUnitOf(own);
                return {(b.x - a.x) / k, (b.y - a.y) / k};
            }
    return targetOffset;
}

// A quadratic curve from the pivot through the spring-out point to the target, eased in so the
// particle lingers near where it sprang out before it flies off.
Vec2 ParticleEmitter::PositionOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.life, 0.f, 1.f);
    // Halfway through its life a particle has u = 0.25, and the target weighs only 0.0625 in its
    // position.
    const float u = t * t;
    const Vec2 end = TargetPoint();
    const float a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, c = u * u;
    return {a * p.start.x + b * p.control.x + c * end.x, a * p.start.y + b * p.control.y + c * end.y};
}

// Fades in over the first tenth of the flight and out over the last third.
float ParticleEmitter::AlphaOf(const Particle& p) {
    // For example, alpha is 0.5 at t = 0.05 and 0.3 at t = 0.9.
    const float t = std::clamp(p.age / p.life, 0.f, 1.f);
    if (t < 0.1f) return t / 0.1f;
    if (t > 2.f / 3) return std::max(0.f, (1 - t) * 3);
    return 1;
}

void ParticleEmitter::Advance(float dt) {
    if (!playing_) return;
    elapsed_ += std::max(0.f, dt);
    for (Particle& p : particles_) p.age += std::max(0.f, dt);
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    // Firing comes after ageing, so new particles start at age 0. A long step fires all bursts
    // that fell due within it.
    for (Burst& b : bursts_)
        if (!b.fired && elapsed_ >= b.time) {
            b.fired = true;
            Emit(b.count);
        }
    if (destroyWhenDone && Done()) {
        // Stops later Advance calls from asking for the destruction again.
        playing_ = false;
        RectTransform* rt = rectTransform();
        Canvas* root = rt ? rt->RootCanvas() : nullptr;
        Engine::Get().Destroy(root ? &root->gameObject() : &gameObject());
    }
}

void ParticleEmitter::OnEnable() {
    // Enabling again restarts the show and discards particles still in flight.
    if (playOnEnable) Play();
}

void ParticleEmitter::Update() { Advance(Time::unscaledDeltaTime()); }

void ParticleEmitter::Draw(Renderer& r, const Rect& dst, float scale) {
    if (particles_.empty() || !sprite_) return;
    const Color base = DrawColor();
    if (base.a <= 0) return;
    const Vec2 size = sprite_->Size();
    if (size.x <= 0 || size.y <= 0) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vec2 pivot = rt->ScreenPivot();
    const float screenH = static_cast<float>(r.Height());
    (void)dst;
    for (const Particle& p : particles_) {
        const Vec2 at = PositionOf(p);
        // Height follows the sprite's proportions: a 64 by 32 sprite drawn 48 wide is 24 high.
        const float w = p.size * scale, h = w * size.y / size.x;
        Texture* tex = sprite_->TextureFor(w / size.x);
        if (!tex) continue;
        Texture& drawn = tex->Variant(material_->shader);
        Color c = base;
        c.a *= AlphaOf(p);
        // Canvas y grows upwards but drawing y grows downwards: on a 1080-high screen, pivot y 300
        // plus an offset of 100 lands at 680.
        const float sx = pivot.x + at.x * scale, sy = screenH - (pivot.y + at.y * scale);
        r.DrawTexture(drawn, sprite_->RasterRect(drawn), {sx - w / 2, sy - h / 2, w, h}, c, BlendMode::Alpha);
    }
}

void ParticleEmitter::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    std::string path = spritePath_;
    v.Field("sprite", path);
    // The visitor may have written a new path; the sprite is loaded only when it differs.
    if (path != spritePath_) SetSprite(path);
    v.Field("lifetime", lifetime);
    v.Field("lifetimeSpread", lifetimeSpread);
    v.Field("size", size);
    v.Field("spread", spread);
    v.Field("targetOffset", targetOffset);
    v.Field("target", target);
    v.Field("playOnEnable", playOnEnable);
    v.Field("destroyWhenDone", destroyWhenDone);
    // Bursts as pairs: [time, count, time, count, ...].
    std::vector<float> pairs;
    for (const Burst& b : bursts_) {
        pairs.push_back(b.time);
        pairs.push_back(static_cast<float>(b.count));
    }
    v.Field("bursts", pairs);
    // Rebuilt from the pairs whether or not the visitor changed them, so all bursts come back
    // unfired. A trailing odd value is dropped: [0, 5, 0.3, 8, 1] gives two bursts.
    bursts_.clear();
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) AddBurst(pairs[i], static_cast<int>(pairs[i + 1]));
}

} // namespace eng
