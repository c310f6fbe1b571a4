/*
 * Turns catalogue keys into calls on one sound device that is opened on demand. Starting or
 * preloading a sound goes through `Device()`, which may open it; changes to what already plays
 * check the stored pointer first and so never do. Voice numbers, the chosen music and its volume
 * are kept even without a device.
 */
#include "engine/audio/audio.h"

#include "engine/assets/assets.h"
#include "engine/audio/sound_device.h"
#include "engine/scene/application.h"

namespace qv {
namespace {

struct State {
    bool deviceWanted = false;
    std::unique_ptr<SoundDevice> device;
    std::string music;
    float musicVolume = 1;
    int lastVoice = 0;
    Event<Audio::Played> played;
};

State& TheAudio() {
    // Never freed, so it can still be used while other statics are being destroyed.
    static State& state = *new State;
    return state;
}

// Null when there is none.
SoundDevice* Device() {
    State& audio = TheAudio();
    // The wish is cleared as it is read: opening is tried once, and a failure is not repeated at
    // every sound.
    if (std::exchange(audio.deviceWanted, false)) audio.device = SoundDevice::Open();
    return audio.device.get();
}

}  // namespace

void Voice::SetVolume(float volume) const {
    if (TheAudio().device) Device()->SetVoiceVolume(id, volume);
}

void Voice::Stop() const {
    if (TheAudio().device) Device()->StopVoice(id);
}

void Audio::UseSoundDevice() {
    State& audio = TheAudio();
    audio.deviceWanted = true;
    Application::At(FramePoint::EndOfFrame).Subscribe(kForever, [&audio] {
        if (audio.device) audio.device->FeedMusic();
    });
    Application::PauseChanged().Subscribe(kForever, [&audio](bool paused) {
        if (!audio.device) return;
        paused ? audio.device->Pause() : audio.device->Resume();
    });
    Application::Quitting().Subscribe(kForever, [&audio] {
        // With the wish cleared too, a sound played during quitting cannot open the device again.
        audio.deviceWanted = false;
        audio.device.reset();
    });
}

Voice Audio::Play(const std::string& key, float volume, float pitch) {
    const std::string file = Assets::SoundPath(key);
    if (file.empty()) return {};
    const Voice voice{++TheAudio().lastVoice};
    // At volume 0 nothing is played, but the sound still takes an id and is announced.
    if (volume > 0 && Device()) Device()->PlayVoice(voice.id, file, volume, pitch);
    OnPlayed().Raise({key, volume, pitch});
    return voice;
}

void Audio::Preload(const std::string& key) {
    const std::string file = Assets::SoundPath(key);
    if (!file.empty() && Device()) Device()->Preload(file);
}

Event<Audio::Played>& Audio::OnPlayed() { return TheAudio().played; }

void Audio::PlayMusic(const std::string& key) {
    if (std::exchange(TheAudio().music, key) == key) return;
    const std::string file = Assets::SoundPath(key);
    if (!Device()) return;
    // A volume set before the device was opened was only stored, so it is applied here.
    Device()->SetMusicVolume(MusicVolume());
    Device()->StartMusic(file);
}

const std::string& Audio::Music() { return TheAudio().music; }

void Audio::SetMusicVolume(float volume) {
    TheAudio().musicVolume = volume;
    if (TheAudio().device) Device()->SetMusicVolume(volume);
}

float Audio::MusicVolume() { return TheAudio().musicVolume; }

}  // namespace qv
