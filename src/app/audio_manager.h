// The one player of sound: effects, and the music that follows the scene. Before it exists, every call does nothing.
#pragma once

#include <string>

namespace qv::AudioManager {

// The start-up hook.
void EnsureExists();

// A clip is a catalogue key.
void Play(const std::string& clip, float volumeScale = 1);
void PlayWithPitch(const std::string& clip, float volumeScale, float pitchVariance);

void PlayAttackSwing();
void PlayHitImpact();
void PlayVictory();  // at most once in a scene
void PlayDefeat();
void PlayMagicCast();
void PlayFireIgnite();
void PlayBowShot();
void PlayLevelUp();
void PlaySummon();
void PlayCoin();
void PlayEffectiveHit();
void PlaySceneChange();
void PlayStarTick(const std::string& authoredClip, int starIndex);

// A pressed button clicks once, at the press; the ordinary click of its release is swallowed.
void PlayButtonClick();
void PlayButtonClickImmediate();
void ReleaseImmediateButtonFeedback();

// The roulette has two voices of its own, so that a tick cuts off the one before. `progress` is 0 … 1 of the spin.
void PrepareRouletteAudio();
void PlayRouletteSpinTick(float progress);
void PlayRouletteWin();
void PlayHeroReveal();
void StopRouletteSpinTick();
void StopRouletteRewardAudio();
void StopRouletteAudio();

void SetSfxVolume(float volume);
void SetMusicVolume(float volume);

}  // namespace qv::AudioManager
