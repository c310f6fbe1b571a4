/*
 * Gives the audio manager's methods empty bodies, so callers need no special case but hear
 * nothing. Arguments are ignored: no clip is looked up and no pitch is varied.
 */
#include "app/audio_manager.h"

namespace qv {

void AudioManager::EnsureExists() {}
void AudioManager::Play(const std::string& clip, float volumeScale) {}
void AudioManager::PlayWithPitch(const std::string& clip, float volumeScale, float pitchVariance) {}
void AudioManager::PlayAttackSwing() {}
void AudioManager::PlayHitImpact() {}
void AudioManager::PlayVictory() {}
void AudioManager::PlayDefeat() {}
void AudioManager::PlayMagicCast() {}
void AudioManager::PlayFireIgnite() {}
void AudioManager::PlayBowShot() {}
void AudioManager::PlayLevelUp() {}
void AudioManager::PlaySummon() {}
void AudioManager::PlayCoin() {}
void AudioManager::PlayEffectiveHit() {}
void AudioManager::PlaySceneChange() {}
void AudioManager::PlayStarTick(const std::string& authoredClip, int starIndex) {}
void AudioManager::PlayButtonClick() {}
void AudioManager::PlayButtonClickImmediate() {}
void AudioManager::ReleaseImmediateButtonFeedback() {}
// The volume isn't stored, so setting it has no effect on later calls to the methods above.
void AudioManager::SetSfxVolume(float volume) {}
void AudioManager::SetMusicVolume(float volume) {}

}  // namespace qv
