/*
 * Plays sounds into memory and judges the rendered samples by their loudest one. Each test has a
 * device of its own from the fixture, starts voices under ids through Play and then takes samples
 * with Render. The thresholds are loose, telling sound from silence or from overload rather than
 * checking a waveform.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/audio/sound_device.h"

namespace qv {
namespace {

constexpr int kRate = 44100;

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

class PlayedSound : public testing::Test {
protected:
    // OpenInMemory may give null. Skipping here keeps the test's body from running, so the tests
    // use the device without a check.
    void SetUp() override {
        if (!device) GTEST_SKIP() << "this sound library cannot play into memory";
    }

    void Play(int id, const std::string& key, float volume, float pitch = 1) {
        device->PlayVoice(id, Assets::SoundPath(key).string(), volume, pitch);
    }

    std::unique_ptr<SoundDevice> device = SoundDevice::OpenInMemory();
};

// A boss's blows landing on a whole squad at once.
TEST_F(PlayedSound, ManyHitsAtOnceStayBelowFullScale) {
    // Pitches run from 0.89 to 1.17, so the eight copies are not one wave repeated.
    for (int id = 1; id <= 8; ++id)
        Play(id, "Assets/Audio/SFX/sfx_hit_impact.mp3", 1.2f, 0.85f + 0.04f * static_cast<float>(id));
    const float peak = Peak(device->Render(kRate / 2));
    // Without this lower bound, silence would pass the limit below.
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
}

TEST_F(PlayedSound, APauseHoldsEverySoundAndTheResumeGoesOn) {
    Play(1, "Assets/Audio/SFX/sfx_victory.mp3", 1);
    EXPECT_GT(Peak(device->Render(kRate / 4)), 0.01f);
    device->Pause();
    const std::vector<float> paused = device->Render(kRate / 4);
    // The first 11025 samples are left out, so sound may still die away in them.
    EXPECT_EQ(Peak({paused.begin() + kRate / 4, paused.end()}), 0) << "still heard after a pause";
    device->Resume();
    EXPECT_GT(Peak(device->Render(kRate / 4)), 0.01f);
}

// Many short sounds after a long one, each over before the next: none of them needs the long one's voice.
TEST_F(PlayedSound, ShortSoundsLeaveALongOneToTheEnd) {
    Play(1, "Assets/Audio/SFX/sfx_defeat.mp3", 1);
    for (int id = 2; id <= 36; ++id) {
        Play(id, "Assets/Audio/SFX/sfx_button_click.mp3", 1);
        device->Render(kRate / 10);
    }
    EXPECT_GT(Peak(device->Render(kRate / 10)), 0.0005f) << "the long sound was cut off";
}

}  // namespace
}  // namespace qv
