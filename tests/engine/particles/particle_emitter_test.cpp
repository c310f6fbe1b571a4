#include "engine/particles/particle_emitter.h"

#include <cmath>

#include "support/test_time.h"

namespace qv {
namespace {

TEST(ParticleEmitterTest, ABurstReportsItsEndOnceItsLastParticleHasDied) {
    auto& sparks = Node::Create("Sparks").AddComponent<ParticleEmitter>();
    sparks.Settings() = {.duration = 0.2f, .burst = 12, .lifetimeRange = {0.5f, 0.6f}};
    int stops = 0;
    sparks.OnStopped().Subscribe(kForever, [&] { ++stops; });
    sparks.Play();
    test::StepSeconds(0.4);
    EXPECT_EQ(sparks.ParticleCount(), 12);
    EXPECT_EQ(stops, 0);
    test::StepSeconds(2);
    EXPECT_EQ(stops, 1);
}

TEST(ParticleEmitterTest, ALoopKeepsItsRateUpToItsCap) {
    auto& snow = Node::Create("Snow").AddComponent<ParticleEmitter>();
    snow.Settings() = {.looping = true, .playOnCreate = true, .rate = 4, .maxParticles = 15, .lifetimeRange = {9, 9}};
    test::StepSeconds(2.6);
    EXPECT_EQ(snow.ParticleCount(), 10);
    test::StepSeconds(4);
    EXPECT_EQ(snow.ParticleCount(), 15);
}

// Motes that drift slowly move at thirty steps a second and still live, and are born, on time.
TEST(ParticleEmitterTest, ASlowOneStepsAtItsOwnRateAndKeepsTime) {
    auto& motes = Node::Create("Motes").AddComponent<ParticleEmitter>();
    motes.Settings() = {.looping = true, .playOnCreate = true, .rate = 4, .lifetimeRange = {1, 1}, .frameRate = 30};
    test::StepSeconds(2.6);
    EXPECT_EQ(motes.ParticleCount(), 4);
}

// What the live particles cover: each where it has flown, at its size of the moment, a turned one by the square that
// holds it; nothing once they are gone.
TEST(ParticleEmitterTest, ItsDrawnBoundsHoldEachLiveParticle) {
    Node& node = Node::Create("Sparks");
    auto& sparks = node.AddComponent<ParticleEmitter>();
    sparks.Settings() = {.duration = 0.1f,
                         .burst = 1,
                         .directionRange = {90, 90},
                         .lifetimeRange = {2, 2},
                         .speedRange = {10, 10},
                         .sizeRange = {20, 20},
                         .rotationRange = {45, 45}};
    sparks.Play();
    test::StepSeconds(1);
    const Rect drawn = sparks.DrawnBounds();
    const float reach = 20 * std::sqrt(2.0f);
    EXPECT_NEAR(drawn.width, reach, 0.1f);
    EXPECT_NEAR(drawn.height, reach, 0.1f);
    EXPECT_NEAR(drawn.Center().x, node.LocalRect().Center().x, 0.1f);
    EXPECT_NEAR(drawn.Center().y, node.LocalRect().Center().y + 10, 0.5f);
    test::StepSeconds(2);
    EXPECT_TRUE(sparks.DrawnBounds().IsEmpty());
}

}  // namespace
}  // namespace qv
