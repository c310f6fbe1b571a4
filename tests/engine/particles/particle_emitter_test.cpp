#include "engine/particles/particle_emitter.h"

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

}  // namespace
}  // namespace qv
