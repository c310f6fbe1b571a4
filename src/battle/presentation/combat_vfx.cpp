/*
 * Plays short particle bursts at an anchor, reusing their nodes. Sparks and dust are built in code
 * and go back to their pools once their emitter stops; copies of templates go back after a fixed
 * time instead. A spawn function rents a node, places it, sets what varies from one burst to the
 * next, and only then starts it. Every pool is made on first use and kept until the program ends,
 * so the nodes may hold plain references to theirs.
 */
#include "battle/presentation/combat_vfx.h"

#include <map>

#include "base/math.h"
#include "base/time.h"
#include "battle/presentation/node_pool.h"
#include "engine/assets/assets.h"
#include "engine/particles/particle_emitter.h"
#include "engine/scene_file/templates.h"

namespace qv::CombatVFX {
namespace {

constexpr Color kDefaultSparkTint{1, 0.85f, 0.4f, 1};
// Both the emitters' limit and the upper bound of a burst, so that the limit never cuts a burst
// short.
constexpr int kMostParticles = 32767;
constexpr float kDustDrop = 80;  // from the middle of a body to just above its feet
constexpr float kTemplateLifetime = 4;

// Sends its node back to its pool when its burst is over.
class PooledProceduralCombatVFX : public Component {
public:
    explicit PooledProceduralCombatVFX(NodePool& pool) : _pool(pool) {}

private:
    void OnCreate() override { _particles = Widget(this); }
    // A rented node must be started before its next LateUpdate, or it goes straight back to the
    // pool.
    void LateUpdate() override {
        if (!_particles->IsPlaying()) _pool.Return(this);
    }

    NodePool& _pool;
    Ref<ParticleEmitter> _particles;
};

// A copy of an effect template. One without particles cannot be restarted, so it is not kept.
class PooledVFX : public Component {
public:
    void Restart(NodePool& pool) {
        // `_pool` is null only on the first use, so the emitters are searched for once, inactive
        // ones included, and the list serves every later use.
        if (!_pool) {
            for (auto* emitter : GetNode().GetComponentsInChildren<ParticleEmitter>(Inactive::Include)) {
                _systems.emplace_back(emitter);
            }
        }
        _pool = &pool;
        _secondsLeft = kTemplateLifetime;
        for (const Ref<ParticleEmitter>& system : _systems) {
            // Removes particles left from the last use before the emitter starts again.
            system->Clear();
            system->Play();
        }
    }

private:
    void Update() override {
        _secondsLeft -= Time::Delta();
        // The time alone decides: emitters still playing after four seconds are cut off, and ones
        // that finish early wait.
        if (_secondsLeft > 0) return;
        if (_systems.empty()) return GetNode().Destroy();
        _pool->Return(this);
    }

    NodePool* _pool = nullptr;
    std::vector<Ref<ParticleEmitter>> _systems;
    float _secondsLeft = 0;
};

// The node gets the pool that it must return to. The particle limit is set here, over whatever the
// settings hold.
Widget CreateProcedural(const Widget& holder, const char* name, NodePool& pool, ParticleSettings settings) {
    const Widget node = holder.Add(name);
    settings.maxParticles = kMostParticles;
    node.With<ParticleEmitter>().Settings() = std::move(settings);
    node->AddComponent<PooledProceduralCombatVFX>(pool);
    return node;
}

// The builder calls ImpactPool() again, so it may run only once the static is complete; entering
// it during its own initialization is undefined behaviour. DustPool depends on the same order.
NodePool& ImpactPool() {
    static NodePool& pool = *new NodePool("ProceduralCombatVFXPool", ImpactPoolCapacity, [](const Widget& holder) {
        return CreateProcedural(holder, "ImpactSparks", ImpactPool(),
                                {.duration = 0.2f,
                                 .radius = 14,
                                 .lifetimeRange = {0.25f, 0.45f},
                                 .speedRange = {160, 420},
                                 .sizeRange = {22, 50},
                                 .rotationRange = {0, 90},
                                 .gravity = 520,
                                 .alphaOverLife = {{0, 1}, {0.5f, 0.9f}, {1, 0}},
                                 .sizeOverLife = {{0, 1}, {1, 0}},
                                 .sprite = Assets::LoadSprite("fx/star")});
    });
    return pool;
}

NodePool& DustPool() {
    static NodePool& pool = *new NodePool("ProceduralCombatVFXPool", DustPoolCapacity, [](const Widget& holder) {
        return CreateProcedural(holder, "DustPuff", DustPool(),
                                {.duration = 0.3f,
                                 .shape = EmitterShape::Hemisphere,
                                 .radius = 25,
                                 .lifetimeRange = {0.4f, 0.7f},
                                 .speedRange = {20, 50},
                                 .sizeRange = {36, 68},
                                 .driftRange = {-60, 60},
                                 .gravity = -10,
                                 .colorA = {0.9f, 0.82f, 0.7f, 0.7f},
                                 .colorB = {0.7f, 0.6f, 0.5f, 0.5f},
                                 .alphaOverLife = {{0, 0.8f}, {0.5f, 0.5f}, {1, 0}},
                                 .sizeOverLife = {{0, 0.6f}, {0.5f, 1}, {1, 1.4f}}});
    });
    return pool;
}

// One pool for each template, as a node can only be reused for the same one. The builder outlives
// this call, so it captures its own copy of the key.
NodePool& TemplatePool(const std::string& key) {
    static auto& pools = *new std::map<std::string, NodePool>;
    const auto create = [key](const Widget& holder) {
        // The copy keeps its own scale inside a node that the pool may reset.
        const Widget node = holder.Add(key);
        node.AddTemplate(key);
        return node;
    };
    return pools.try_emplace(key, "CombatVFXPool", NodePool::kUnbounded, create).first->second;
}

// The effect hangs beside the anchor, not under it, so it does not follow the anchor's later
// moves. An anchor without a parent becomes the parent itself. The world position is set after
// renting, when the node has its new parent.
Widget RentAt(NodePool& pool, const Widget& anchor) {
    const Widget node = pool.Rent(anchor.Parent() ? anchor.Parent() : anchor);
    node->SetWorldPosition(anchor->WorldPosition());
    return node;
}

void Burst(ParticleEmitter& emitter, int particleCount) {
    // A count of 0 or less still gives one particle, and 40000 gives 32767.
    emitter.Settings().burst = Clamp(particleCount, 1, kMostParticles);
    emitter.Play();
}

}  // namespace

void SpawnImpactSparks(const Widget& anchor, Color tint, int particleCount) {
    if (!anchor) return;
    if (tint == kClear) tint = kDefaultSparkTint;
    auto& emitter = RentAt(ImpactPool(), anchor).With<ParticleEmitter>();
    // A reused emitter still has the colours of its last burst, so both settings are written each
    // time. Over its life a spark goes from the tint to white and back.
    emitter.Settings().colorA = tint;
    emitter.Settings().colorOverLife = {tint, kWhite, tint};
    Burst(emitter, particleCount);
}

void SpawnDustPuff(const Widget& anchor, int particleCount) {
    if (!anchor) return;
    const Widget puff = RentAt(DustPool(), anchor);
    // RentAt has put the puff on the anchor's middle; this lowers it in its parent's units, for
    // example from y = 200 to 120.
    puff.Position(puff->Position() - Vec2{0, kDustDrop});
    Burst(puff.With<ParticleEmitter>(), particleCount);
}

void SpawnPrefab(const std::string& templateKey, const Widget& anchor) {
    // An unknown key is turned away before TemplatePool, which would otherwise keep an empty pool
    // for it.
    if (templateKey.empty() || !anchor || !Templates::Exists(templateKey)) return;
    NodePool& pool = TemplatePool(templateKey);
    // The builder adds no PooledVFX, so With attaches it on a copy's first use and finds it again
    // afterwards.
    RentAt(pool, anchor).With<PooledVFX>().Restart(pool);
}

// Readies 8 of at most 16 spark nodes and 4 of at most 10 dust nodes. Templates are not readied,
// as their pools depend on keys known only when they are spawned.
Routine Prewarm() {
    co_await ImpactPool().Prewarm(8, 2);
    co_await DustPool().Prewarm(4, 2);
}

}  // namespace qv::CombatVFX
