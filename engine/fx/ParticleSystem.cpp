#include "engine/fx/ParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(ParticleSystem, "engine.fx.ParticleSystem");

void ParticleSystem::Register(TypeBuilder<ParticleSystem>& t) {
    t.Base<Component>();
    t.Setting("playOnAwake", &ParticleSystem::playOnAwake);
    t.Setting("looping", &ParticleSystem::looping);
    t.Setting("duration", &ParticleSystem::duration);
    t.Setting("startLifetime", &ParticleSystem::startLifetime);
    t.Setting("startSpeed", &ParticleSystem::startSpeed);
    t.Setting("startSize", &ParticleSystem::startSize);
    t.Setting("startColor", &ParticleSystem::startColor);
    t.Setting("fadeOut", &ParticleSystem::fadeOut);
    t.Setting("gravityModifier", &ParticleSystem::gravityModifier);
    t.Setting("emissionRate", &ParticleSystem::emissionRate);
    t.Setting("burstCount", &ParticleSystem::burstCount);
    t.Setting("maxParticles", &ParticleSystem::maxParticles);
    t.Setting("shapeAngle", &ParticleSystem::shapeAngle);
    t.Setting("shapeRadius", &ParticleSystem::shapeRadius);
    t.Setting("sprite", &ParticleSystem::sprite);
    t.Setting("sortingOrder", &ParticleSystem::sortingOrder);
    t.Setting("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed);
    t.Setting("randomSeed", &ParticleSystem::randomSeed);
    t.Setting("useUnscaledTime", &ParticleSystem::useUnscaledTime);
}

namespace {

// splitmix64: tiny, and the same numbers on every compiler and library, unlike <random>'s
// distributions.
std::uint64_t Next(std::uint64_t& state) {
    // The state just steps by an odd constant, wrapping at 2^64, so it takes every 64-bit value
    // before it repeats; the lines below scramble a copy and leave the state alone.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t AutoSeed() {
    static std::atomic<std::uint64_t> counter{0};
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter keeps seeds apart when two are taken at the same clock reading.
    return now ^ (++counter * 0xD1B54A32D192ED03ull);
}

} // namespace

// Notes which settings the generator was seeded with, so that Random01 can tell when they have
// changed.
void ParticleSystem::Seed() {
    rng_ = useAutoRandomSeed ? AutoSeed() : randomSeed;
    seeded_ = true;
    seededAuto_ = useAutoRandomSeed;
    seededWith_ = randomSeed;
}

float ParticleSystem::Random01() {
    // A seed set by code after the system was made takes over from the next particle.
    if (!seeded_ || seededAuto_ != useAutoRandomSeed || (!useAutoRandomSeed && seededWith_ != randomSeed))
        Seed();
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and never
    // rounds up to 1.
    return static_cast<float>(Next(rng_) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
    // A fixed seed replays the same particles on every play.
    if (!useAutoRandomSeed || !seeded_) Seed();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    // Drops the fraction left from the last play; otherwise a replay with a fixed seed could emit
    // its first particles earlier.
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
    // Stays true while particles remain, so Update goes on ageing them; Simulate clears it after
    // the last one.
    playing_ = !particles_.empty();
}

void ParticleSystem::Clear() {
    particles_.clear();
    if (!emitting_) playing_ = false;
}

// Stops at `maxParticles`; particles beyond it are dropped, not postponed. Each particle draws
// three random numbers in a fixed order (spread, around, reach), and changing that order changes
// what a given `randomSeed` produces.
void ParticleSystem::Emit(int count) {
    const Transform& t = transform();
    Vector3 origin = t.position();
    Quaternion rot = t.rotation();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        Particle p;
        // Maps 0..1 to -1..1 times the half angle: with `shapeAngle` 25, a draw of 0.75 tilts the
        // direction by 12.5 degrees.
        float spread = (Random01() * 2 - 1) * shapeAngle * kDeg2Rad;
        float around = Random01() * 2 * kPi;
        // The square root spreads particles evenly over the disc's area; without it they would
        // crowd the centre. A draw of 0.25 lands at half the radius, which encloses a quarter of
        // the area.
        float reach = shapeRadius * std::sqrt(Random01());
        Vector3 dir{-std::sin(spread), std::cos(spread), 0};
        p.position = origin + rot * Vector3{std::cos(around) * reach, std::sin(around) * reach, 0};
        p.velocity = rot * dir * startSpeed;
        p.lifetime = std::max(0.0f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
    // Lets Update move particles emitted without a Play; `emitting_` stays as it was, so no others
    // follow by themselves.
    if (!particles_.empty()) playing_ = true;
}

// Existing particles move and expire before new ones are emitted, so a new particle begins at age
// 0 in its start position and expired ones make room under `maxParticles`.
void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Vector3 g{0, -9.81f * gravityModifier, 0};
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position. From rest with `gravityModifier` 1 and a step of 0.1,
        // velocity becomes -0.981 and the particle drops 0.0981 in that same step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        // Computed afresh from `startColor.a` and not from the last alpha, so steps do not
        // compound: at age 1 of a lifetime of 4, alpha is 0.75 of the start value.
        if (fadeOut && p.lifetime > 0) p.color.a = startColor.a * std::max(0.0f, 1 - p.age / p.lifetime);
    }
    // A particle lives exactly its lifetime.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime - 1e-6f; });
    if (emitting_) {
        float active = dt;
        // The last step of a single cycle counts only the time left in it: at 4.9 of 5 seconds, a
        // step of 0.3 emits for 0.1.
        if (!looping && cycleTime_ + dt >= duration) {
            active = std::max(0.0f, duration - cycleTime_);
            emitting_ = false;
        }
        cycleTime_ += dt;
        if (looping && duration > 0) cycleTime_ = std::fmod(cycleTime_, duration);
        // Carries fractions between frames: rate 10 at steps of 0.016 owes 0.16 a frame, so the
        // seventh frame reaches 1.12, emits one and keeps 0.12. The small addition below stops
        // rounding from delaying a particle whose sum falls just short of a whole number.
        emitDebt_ += static_cast<double>(std::max(0.0f, emissionRate)) * active;
        int n = static_cast<int>(std::floor(emitDebt_ + 1e-9));
        emitDebt_ -= n;
        Emit(n);
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop(true);
}

void ParticleSystem::Update() {
    if (!playing_) return;
    if (World* w = World::Current()) w->KeepAwake();
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

bool ParticleSystem::ShouldDraw() const {
    return enabled() && !particles_.empty();
}

Vector3 ParticleSystem::DrawPosition() const {
    return transform().position();
}

void ParticleSystem::DrawWorld(Renderer& renderer, const Camera& camera) const {
    const Texture* tex = nullptr;
    std::optional<RectF> source;
    // A TextureAsset is drawn whole, a Sprite only by its rectangle; with neither, `tex` stays
    // null and plain squares are drawn.
    if (auto* ta = dynamic_cast<const TextureAsset*>(sprite.get())) {
        tex = &ta->texture;
    } else if (auto* s = dynamic_cast<const Sprite*>(sprite.get()); s && s->texture) {
        tex = s->texture.get();
        Rect r = s->TextureRect();
        if (r.width > 0 && r.height > 0) source = RectF{r.x, r.y, r.width, r.height};
    }
    for (auto& p : particles_) {
        if (p.color.a <= 0) continue;
        Vector3 at = camera.WorldToScreenPoint(p.position);
        if (at.z <= 0) continue;
        Vector3 edge = camera.WorldToScreenPoint(p.position + Vector3{p.size, 0, 0});
        // Measures the size on screen by projecting a second point one particle size along world
        // X. Points 12 pixels apart give a 12-pixel square centred on the particle; the minimum of
        // 1 keeps tiny ones visible.
        float px = std::max(1.0f, Vector2::Distance(at, edge));
        RectF dest{at.x - px / 2, at.y - px / 2, px, px};
        Color32 tint = Color32::FromFloats(p.color.r, p.color.g, p.color.b, p.color.a);
        if (tex && !tex->Empty()) {
            DrawParams d;
            d.source = source;
            d.tint = tint;
            renderer.DrawTexture(*tex, dest, d);
        } else {
            renderer.FillRect(dest, tint);
        }
    }
}

} // namespace engine
