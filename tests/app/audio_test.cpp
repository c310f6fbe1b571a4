/*
 * Listens to the sounds that are reported as played, to check which cue plays, how loud, at what
 * pitch and how often. Visit moves to an empty scene and steps a few frames, which gives the audio
 * manager time to notice the change.
 */
#include <gmock/gmock.h>

#include "app/audio_manager.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using testing::HasSubstr;

class Sound : public testing::Test {
protected:
    void SetUp() override {
        Prefs::SetFloat("sfx_volume", 0.5f);
        Audio::OnPlayed().Subscribe(kForever, [this](const Audio::Played& sound) { played.push_back(sound); });
        AudioManager::EnsureExists();
    }
    // Runs after each test here, so a cue whose asset is missing fails it even when the test looks
    // at something else.
    void TearDown() override { EXPECT_THAT(Assets::MissingKeys(), testing::IsEmpty()); }

    static void Visit(const std::string& scene) {
        Scenes::Register(scene, [] {});
        Scenes::Load(scene);
        test::StepFrames(6);
    }

    std::vector<Audio::Played> played;
};

TEST_F(Sound, MusicWaitsForTheBootAndThenFollowsTheScene) {
    Visit("Boot");
    EXPECT_EQ(Audio::Music(), "");
    Visit("MainMenu");
    EXPECT_THAT(Audio::Music(), HasSubstr("bgm_mainmenu"));
    EXPECT_TRUE(played.empty());
    Visit("Battle");
    // Entering Battle from the menu plays the scene change once; loading Battle again adds none,
    // and neither did leaving Boot. The cue is heard at 0.25, half of the 0.5 set for effects.
    Visit("Battle");
    EXPECT_THAT(Audio::Music(), HasSubstr("bgm_battle"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_THAT(played[0].key, HasSubstr("scene_change"));
    EXPECT_FLOAT_EQ(played[0].volume, 0.25f);
}

TEST_F(Sound, TheFanfarePlaysOnceInASceneAndAPressClicksOnce) {
    for (int battle = 0; battle < 2; ++battle) {
        Visit("Battle");
        AudioManager::PlayVictory();
        AudioManager::PlayVictory();
    }
    // Four calls in two visits give two fanfares: a new visit allows it again, even to a scene of
    // the same name. The exchange also empties the list for the clicks below.
    EXPECT_EQ(std::exchange(played, {}).size(), 2u);

    AudioManager::PlayButtonClickImmediate();
    AudioManager::ReleaseImmediateButtonFeedback();
    // The click already sounded on the press, so the one for the same tap is swallowed. After 0.4
    // seconds a click counts as a new one.
    AudioManager::PlayButtonClick();
    EXPECT_EQ(played.size(), 1u);
    test::StepSeconds(0.4);
    AudioManager::PlayButtonClick();
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(Sound, TicksRiseInPitchUpToTheirLimit) {
    // The victory sound asked for is replaced by the coin, and step 5 stops at pitch 1.24.
    AudioManager::PlayStarTick("Assets/Audio/SFX/sfx_victory.mp3", 5);
    EXPECT_THAT(played.back().key, HasSubstr("sfx_coin"));
    EXPECT_FLOAT_EQ(played.back().pitch, 1.24f);
    AudioManager::PlayRouletteSpinTick(1.5f);
    EXPECT_FLOAT_EQ(played.back().pitch, 1.18f);
    // At volume 0 the win is not played at all, so the count stays at the two ticks.
    AudioManager::SetSfxVolume(0);
    AudioManager::PlayRouletteWin();
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(Sound, EverySoundDecodesOnASilentDevice) {
    // Makes OpenAL Soft use its null output, and has to be set before the device is opened.
    setenv("ALSOFT_DRIVERS", "null", 1);
    Audio::UseSoundDevice();
    for (const std::string& key : Assets::KeysIn("Assets/Audio/SFX")) Audio::Play(key);
    for (const std::string& key : Assets::KeysIn("Assets/Audio/Music")) {
        Audio::PlayMusic(key);
        test::StepFrames(12);
    }
    EXPECT_FALSE(test::WasLogged("[Audio]"));
}

}  // namespace
}  // namespace qv
