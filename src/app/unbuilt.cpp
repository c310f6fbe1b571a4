#include "app/audio_manager.h"
#include "app/boot/boot_controller.h"
#include "app/game.h"
#include "app/game_services.h"
#include "core/records/battle_records.h"

namespace qv {

void StartGame() {}

void GameServices::OnCreate() { ClaimInstance(); }
void GameServices::OnApplicationPause(bool) {}
void GameServices::OnApplicationFocus(bool) {}
void GameServices::OnApplicationQuit() {}
bool GameServices::IsAcquisitionCriticalWorkPending() const { return false; }
Task<bool> GameServices::RefreshTrustedProfileAsync(bool) { return FromResult(true); }
void GameServices::RequestTrustedProfileRefreshAfterProgression() {}
void GameServices::PublishAuthoritativeProfileApplied() { AuthoritativeProfileApplied().Raise(); }
void GameServices::RequestGuildPresenceHeartbeat() {}
void GameServices::RestartForAccountChange() {}

Task<BattleResult> GameServices::ObserveLiveBattleSettlementAsync(Task<BattleResult> settlement,
                                                                  std::shared_ptr<BattleSubmission>, float,
                                                                  LiveBattleSettlementContext) {
    return settlement;
}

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
void AudioManager::SetSfxVolume(float volume) {}
void AudioManager::SetMusicVolume(float volume) {}

[[gnu::weak]] bool BootController::TryRouteToTutorialBattle() { return false; }

}  // namespace qv
