/*
 * Plays the sound effects and chooses the music by the name of the scene. One AudioHost holds the
 * effect volume and the little state that lasts between calls, and the effect functions reach it
 * through Instance(). Ordinary effects go through PlayAtPitch and are then forgotten, while the
 * roulette's go through PlayOn, which keeps their voices so that they can be stopped or made
 * quieter as they sound. The first music waits until the start-up is over; from then on
 * OnSceneLoaded chooses it at each scene load.
 */
#include "app/audio_manager.h"

#include "app/audio_clips.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/audio/audio.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "platform/prefs.h"

namespace qv {
namespace {

using AudioClips::buttonClick;
using AudioClips::victory;

constexpr const char* attackSwing = "Assets/Audio/SFX/sfx_attack_swing.mp3";
constexpr const char* hitImpact = "Assets/Audio/SFX/sfx_hit_impact.mp3";
constexpr const char* defeat = "Assets/Audio/SFX/sfx_defeat.mp3";
constexpr const char* magicCast = "Assets/Audio/SFX/sfx_magic_cast.mp3";
constexpr const char* bowShot = "Assets/Audio/SFX/sfx_bow_shot.mp3";
constexpr const char* effectiveHit = "Assets/Audio/SFX/sfx_effective_chime.wav";
constexpr const char* sceneChange = "Assets/Audio/SFX/sfx_scene_change.mp3";
constexpr const char* levelUp = "Assets/Audio/SFX/sfx_levelup.mp3";
constexpr const char* summon = "Assets/Audio/SFX/sfx_summon.mp3";
constexpr const char* coin = "Assets/Audio/SFX/sfx_coin.mp3";
constexpr const char* mainMenuMusic = "Assets/Audio/Music/bgm_mainmenu.mp3";
constexpr const char* battleMusic = "Assets/Audio/Music/bgm_battle.mp3";

constexpr float kClickScale = 0.6f;
// How long after the release of a pressed button the ordinary click stays silent.
constexpr float kSwallowClickSeconds = 0.35f;
// At or below this volume the roulette neither preloads nor starts a sound, and SetSfxVolume stops
// its voices.
constexpr float kInaudible = 0.0001f;

const char* PickMusicFor(const std::string& sceneName) {
    return sceneName == SceneLoader::SCENE_BATTLE ? battleMusic : mainMenuMusic;
}

// Missing services do not count as pending work, so without them only the scene decides.
bool IsStartingUp() {
    const GameServices* services = GameServices::Instance();
    return Scenes::Active().id == 0 || Scenes::ActiveName() == SceneLoader::SCENE_BOOT ||
           (services && services->IsAcquisitionCriticalWorkPending());
}

// SetSfxVolume reaches the host through Instance(), so this runs after ClaimInstance. With nothing
// stored, effects play at 1 and music at 0.7.
void LoadVolumes() {
    AudioManager::SetSfxVolume(Prefs::GetFloat("sfx_volume", 1));
    AudioManager::SetMusicVolume(Prefs::GetFloat("music_volume", 0.7f));
}

// A voice that each new sound takes over.
struct RouletteSource {
    Voice voice;
    // The sound's own share of the volume, kept so that SetSfxVolume can work out the level again
    // while it plays.
    float volumeScale = 0;
};

// What the manager remembers, and its part in the scene changes.
class AudioHost : public Singleton<AudioHost> {
public:
    float sfxVolume = 1;
    // True from the press to the release; PlayButtonClick is silent meanwhile.
    bool immediateButtonFeedbackActive = false;
    float suppressLegacyButtonClickUntil = -1;
    // The id of the scene that last had its fanfare, or -1 before the first one.
    int victoryFanfareSceneHandle = -1;
    RouletteSource rouletteTick;
    RouletteSource rouletteReward;

    // The old voice is stopped before its handle is overwritten, since afterwards nothing here
    // could reach it. With an effect volume of 0.5 and a scale of 0.72 the clip plays at 0.36.
    void PlayOn(RouletteSource& source, const char* clip, float volumeScale, float pitch) const {
        if (sfxVolume <= kInaudible) return;
        source.voice.Stop();
        source = {Audio::Play(clip, sfxVolume * volumeScale, pitch), volumeScale};
    }

private:
    void OnCreate() override {
        if (!ClaimInstance()) return;
        // Set before the subscription, so that the first load is compared with the scene active
        // now.
        _lastScene = Scenes::Active();
        LoadVolumes();
        // Deleting the account deletes the stored volumes too.
        GameServices::AccountChanging().Subscribe(this, LoadVolumes);
        Scenes::Loaded().Subscribe(this, &AudioHost::OnSceneLoaded);
        StartRoutine(DeferredStartup());
    }

    // The change sound needs two scenes of different names, neither of them the boot scene:
    // leaving boot for the menu is silent, menu to battle sounds, and a battle loaded again is
    // silent.
    void OnSceneLoaded(const Scene& scene) {
        const Scene last = std::exchange(_lastScene, scene);
        const bool startUp =
            last.id == 0 || SceneLoader::IsBootScene(last.name) || SceneLoader::IsBootScene(scene.name);
        if (!startUp && last.name != scene.name) AudioManager::PlaySceneChange();
        if (_musicStarted) {
            Audio::PlayMusic(PickMusicFor(scene.name));
        } else if (scene.name == SceneLoader::SCENE_BATTLE) {
            StartRoutine(StartFirstBattleMusic(scene));
        }
    }

    // The music is chosen by the scene active when the waiting ends, not by the one in which it
    // began. Setting _musicStarted hands later choices to OnSceneLoaded.
    Routine DeferredStartup() {
        co_await Frames(2);
        co_await Until([] { return !IsStartingUp(); });
        co_await EndOfFrame();
        co_await NextFrame();
        _musicStarted = true;
        Audio::PlayMusic(PickMusicFor(Scenes::ActiveName()));
    }

    // A new account's first battle has its music although the start-up still waits.
    static Routine StartFirstBattleMusic(Scene battle) {
        co_await EndOfFrame();
        co_await NextFrame();
        // The battle may have been left during the wait, and its music must not start over another
        // scene.
        if (Scenes::Active() == battle) Audio::PlayMusic(battleMusic);
    }

    Scene _lastScene;
    bool _musicStarted = false;
};

// The voice is not kept, so a later change of the effect volume does not reach a sound already
// started here.
void PlayAtPitch(const std::string& clip, float volumeScale, float pitch) {
    if (const AudioHost* host = AudioHost::Instance()) Audio::Play(clip, host->sfxVolume * volumeScale, pitch);
}

// Older scenes may still name these two; the manager alone plays music.
class RetiredMusicComponent : public Component {
    void OnCreate() override { Destroy(); }
};
class MusicManager : public RetiredMusicComponent {};
class MusicPlayer : public RetiredMusicComponent {};

}  // namespace

QV_COMPONENT(MusicManager);
QV_COMPONENT(MusicPlayer);

namespace AudioManager {

void EnsureExists() { AudioHost::EnsureInstance("AudioManager"); }

void Play(const std::string& clip, float volumeScale) { PlayAtPitch(clip, volumeScale, 1); }

// A variance of 0.12 gives a pitch between 0.88 and 1.12. The host is checked first, so no random
// number is drawn when nothing can play.
void PlayWithPitch(const std::string& clip, float volumeScale, float pitchVariance) {
    if (AudioHost::Instance()) PlayAtPitch(clip, volumeScale, Random::Range(1 - pitchVariance, 1 + pitchVariance));
}

void PlayAttackSwing() { PlayWithPitch(attackSwing, 1, 0.12f); }
void PlayHitImpact() { PlayWithPitch(hitImpact, 1.2f, 0.15f); }
void PlayDefeat() { Play(defeat); }
void PlayMagicCast() { Play(magicCast); }
// The magic cast clip again, much quieter and with a slight change of pitch.
void PlayFireIgnite() { PlayWithPitch(magicCast, 0.38f, 0.06f); }
void PlayBowShot() { PlayWithPitch(bowShot, 1, 0.08f); }
void PlayLevelUp() { Play(levelUp); }
void PlaySummon() { Play(summon); }
void PlayCoin() { Play(coin, 0.8f); }
void PlayEffectiveHit() { Play(effectiveHit, 0.9f); }
void PlaySceneChange() { Play(sceneChange, 0.5f); }

// The exchange stores the scene's id while comparing it, so a second call in the same scene finds
// its own id and stays silent.
void PlayVictory() {
    AudioHost* host = AudioHost::Instance();
    const int scene = Scenes::Active().id;
    if (host && std::exchange(host->victoryFanfareSceneHandle, scene) != scene) Play(victory);
}

// An empty clip, or one with "victory" in its name in upper or lower case, gives way to the coin.
// The pitch climbs with the star: 1, 1.12 and 1.24 for 0, 1 and 2, and an index of 5 still gives
// 1.24.
void PlayStarTick(const std::string& authoredClip, int starIndex) {
    const bool usable = !authoredClip.empty() && !ContainsIgnoreCase(authoredClip, "victory");
    PlayAtPitch(usable ? authoredClip : coin, 0.55f, 1 + 0.12f * static_cast<float>(Clamp(starIndex, 0, 2)));
}

void PlayButtonClick() {
    const AudioHost* host = AudioHost::Instance();
    if (!host || host->immediateButtonFeedbackActive) return;
    if (Time::UnscaledNow() > host->suppressLegacyButtonClickUntil) Play(buttonClick, kClickScale);
}

// Needs a ReleaseImmediateButtonFeedback after it, because ordinary clicks stay silent until the
// flag is cleared.
void PlayButtonClickImmediate() {
    if (AudioHost* host = AudioHost::Instance()) host->immediateButtonFeedbackActive = true;
    Play(buttonClick, kClickScale);
}

// A release without a press before it opens no silent window. After a release at 10.0 s, ordinary
// clicks are dropped up to and including 10.35 s.
void ReleaseImmediateButtonFeedback() {
    AudioHost* host = AudioHost::Instance();
    if (!host || !std::exchange(host->immediateButtonFeedbackActive, false)) return;
    host->suppressLegacyButtonClickUntil = Time::UnscaledNow() + kSwallowClickSeconds;
}

void PrepareRouletteAudio() {
    const AudioHost* host = AudioHost::Instance();
    if (!host || host->sfxVolume <= kInaudible) return;
    for (const char* clip : {buttonClick, coin, summon}) Audio::Preload(clip);
}

// The tick grows louder and higher as the spin goes on: halfway, at 0.5, its scale is 0.22 and its
// pitch 1.02.
void PlayRouletteSpinTick(float progress) {
    AudioHost* host = AudioHost::Instance();
    if (host) host->PlayOn(host->rouletteTick, buttonClick, Lerp(0.16f, 0.28f, progress), Lerp(0.86f, 1.18f, progress));
}

void PlayRouletteWin() {
    if (AudioHost* host = AudioHost::Instance())
        host->PlayOn(host->rouletteReward, coin, 0.72f, Random::Range(0.96f, 1.04f));
}

// Shares its voice with PlayRouletteWin, so the reveal cuts off a coin that still sounds.
void PlayHeroReveal() {
    if (AudioHost* host = AudioHost::Instance()) host->PlayOn(host->rouletteReward, summon, 0.95f, 1);
}

void StopRouletteSpinTick() {
    if (const AudioHost* host = AudioHost::Instance()) host->rouletteTick.voice.Stop();
}

void StopRouletteRewardAudio() {
    if (const AudioHost* host = AudioHost::Instance()) host->rouletteReward.voice.Stop();
}

void StopRouletteAudio() {
    StopRouletteSpinTick();
    StopRouletteRewardAudio();
}

void SetSfxVolume(float volume) {
    AudioHost* host = AudioHost::Instance();
    if (!host) return;
    host->sfxVolume = Clamp01(volume);
    if (host->sfxVolume <= kInaudible) StopRouletteAudio();
    for (const RouletteSource& source : {host->rouletteTick, host->rouletteReward}) {
        source.voice.SetVolume(host->sfxVolume * source.volumeScale);
    }
}

void SetMusicVolume(float volume) { Audio::SetMusicVolume(Clamp01(volume)); }

}  // namespace AudioManager
}  // namespace qv
