#include "engine/audio/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "base/log.h"

namespace qv {
namespace {

constexpr int kChannels = 2;
constexpr int kMusicChunkFrames = 8192;

std::shared_ptr<stb_vorbis> OpenOgg(const std::string& file) {
    stb_vorbis* stream = stb_vorbis_open_filename(file.c_str(), nullptr, nullptr);
    if (stream) return {stream, stb_vorbis_close};
    Log::Warning("[Audio] Could not read {}", file);
    return nullptr;
}

// Fills the buffer with up to that many frames; false at the end of the stream.
bool Decode(stb_vorbis* stream, int frames, ALuint buffer) {
    std::vector<short> samples(static_cast<size_t>(frames) * kChannels);
    const int read = stb_vorbis_get_samples_short_interleaved(stream, kChannels, samples.data(), frames * kChannels);
    if (read == 0) return false;
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), read * kChannels * static_cast<int>(sizeof(short)),
                 static_cast<int>(stb_vorbis_get_info(stream).sample_rate));
    return true;
}

int SourceValue(ALuint source, ALenum name) {
    ALint value = 0;
    alGetSourcei(source, name, &value);
    return value;
}

}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    const std::shared_ptr<void> owner(context, [device](ALCcontext* opened) {
        alcMakeContextCurrent(nullptr);
        if (opened) alcDestroyContext(opened);
        if (device) alcCloseDevice(device);
    });
    if (context && alcMakeContextCurrent(context)) return std::unique_ptr<SoundDevice>(new SoundDevice(owner));
    Log::Info("[Audio] There is no sound device.");
    return nullptr;
}

SoundDevice::SoundDevice(std::shared_ptr<void> context) : _context(std::move(context)) {
    for (Slot& slot : _voices) alGenSources(1, &slot.source);
    alGenSources(1, &_musicSource);
    alGenBuffers(static_cast<int>(_musicBuffers.size()), _musicBuffers.data());
}

SoundDevice::~SoundDevice() {
    for (const Slot& slot : _voices) alDeleteSources(1, &slot.source);
    alDeleteSources(1, &_musicSource);
    for (const auto& [file, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    alDeleteBuffers(static_cast<int>(_musicBuffers.size()), _musicBuffers.data());
}

unsigned SoundDevice::BufferOf(const std::string& file) {
    const auto [entry, isNew] = _buffers.try_emplace(file);
    if (const auto stream = isNew ? OpenOgg(file) : nullptr) {
        alGenBuffers(1, &entry->second);
        Decode(stream.get(), static_cast<int>(stb_vorbis_stream_length_in_samples(stream.get())), entry->second);
    }
    return entry->second;
}

void SoundDevice::PlayVoice(int id, const std::string& file, float volume, float pitch) {
    Slot& slot = SlotOf(id);
    slot.id = id;
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(BufferOf(file)));
    alSourcef(slot.source, AL_MAX_GAIN, std::max(1.0f, volume));
    alSourcef(slot.source, AL_GAIN, volume);
    alSourcef(slot.source, AL_PITCH, pitch);
    alSourcePlay(slot.source);
}

void SoundDevice::SetVoiceVolume(int id, float volume) {
    if (SlotOf(id).id == id) alSourcef(SlotOf(id).source, AL_GAIN, volume);
}

void SoundDevice::StopVoice(int id) {
    if (SlotOf(id).id == id) alSourceStop(SlotOf(id).source);
}

void SoundDevice::StartMusic(const std::string& file) {
    alSourceStop(_musicSource);
    alSourcei(_musicSource, AL_BUFFER, 0);
    _freeMusicBuffers.assign(_musicBuffers.begin(), _musicBuffers.end());
    _music = file.empty() ? nullptr : OpenOgg(file);
}

void SoundDevice::SetMusicVolume(float volume) { alSourcef(_musicSource, AL_GAIN, volume); }
void SoundDevice::PauseMusic() { alSourcePause(_musicSource); }

// One chunk a frame at most, so that starting a piece costs no frame more than playing it.
void SoundDevice::FeedMusic() {
    if (!_music) return;
    const bool playing = SourceValue(_musicSource, AL_SOURCE_STATE) == AL_PLAYING;
    for (int done = SourceValue(_musicSource, AL_BUFFERS_PROCESSED); done > 0; --done) {
        alSourceUnqueueBuffers(_musicSource, 1, &_freeMusicBuffers.emplace_back());
    }
    if (!_freeMusicBuffers.empty()) {
        QueueMusic(_freeMusicBuffers.back());
        _freeMusicBuffers.pop_back();
    }
    if (!playing) alSourcePlay(_musicSource);
}

void SoundDevice::QueueMusic(unsigned buffer) {
    if (!Decode(_music.get(), kMusicChunkFrames, buffer)) {
        stb_vorbis_seek_start(_music.get());
        Decode(_music.get(), kMusicChunkFrames, buffer);
    }
    alSourceQueueBuffers(_musicSource, 1, &buffer);
}

}  // namespace qv
