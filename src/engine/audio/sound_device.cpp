/*
 * Plays Ogg Vorbis files through OpenAL. A one-shot is decoded into a buffer that is kept per file
 * and played on one of a fixed set of sources, found again later by the id it was started with.
 * Music circulates a few buffers: `FeedMusic` takes back those that were played, refills one from
 * the open stream and queues it. The calls act on the current context, so `StartContext` must
 * succeed before the object is made, and the context outlives its sources and buffers.
 */
#include "engine/audio/sound_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>

#include "base/log.h"

namespace qv {
namespace {

constexpr int kChannels = 2;
constexpr int kMusicChunkFrames = 8192;
constexpr int kRate = 44100;
// Many effects at once, a boss's hits on a whole squad, would add up past full scale and crackle; the limiter holds
// the sum below it.
constexpr ALCint kSettings[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
// `Render` relies on this format: stereo floats, so two floats for each frame.
constexpr ALCint kInMemorySettings[] = {ALC_OUTPUT_LIMITER_SOFT,
                                        ALC_TRUE,
                                        ALC_FREQUENCY,
                                        kRate,
                                        ALC_FORMAT_CHANNELS_SOFT,
                                        ALC_STEREO_SOFT,
                                        ALC_FORMAT_TYPE_SOFT,
                                        ALC_FLOAT_SOFT,
                                        0};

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
    // `read` counts frames, not shorts: a full music chunk is 8192 * 2 * 2 = 32768 bytes. The last
    // one of a stream may be shorter.
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), read * kChannels * static_cast<int>(sizeof(short)),
                 static_cast<int>(stb_vorbis_get_info(stream).sample_rate));
    return true;
}

int SourceValue(ALuint source, ALenum name) {
    ALint value = 0;
    alGetSourcei(source, name, &value);
    return value;
}

// Null, and the device closed, when it cannot play.
std::shared_ptr<void> StartContext(ALCdevice* device, const ALCint* settings) {
    ALCcontext* context = device ? alcCreateContext(device, settings) : nullptr;
    // A shared pointer calls its deleter even for a null context, so the device is closed too when
    // only the context failed. The context is released before it is destroyed, and the device is
    // closed last.
    const std::shared_ptr<void> owner(context, [device](ALCcontext* opened) {
        alcMakeContextCurrent(nullptr);
        if (opened) alcDestroyContext(opened);
        if (device) alcCloseDevice(device);
    });
    return context && alcMakeContextCurrent(context) ? owner : nullptr;
}

}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    // A library without the limiter might refuse to open at all when asked for it.
    const bool limits = device && alcIsExtensionPresent(device, "ALC_SOFT_output_limiter");
    if (std::shared_ptr<void> context = StartContext(device, limits ? kSettings : nullptr))
        return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(context), device));
    Log::Info("[Audio] There is no sound device.");
    return nullptr;
}

std::unique_ptr<SoundDevice> SoundDevice::OpenInMemory() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (std::shared_ptr<void> context = StartContext(device, kInMemorySettings))
        return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(context), device));
    return nullptr;
}

std::vector<float> SoundDevice::Render(int frames) {
    std::vector<float> samples(static_cast<size_t>(frames) * kChannels);
    alcRenderSamplesSOFT(static_cast<ALCdevice*>(_device), samples.data(), frames);
    return samples;
}

SoundDevice::SoundDevice(std::shared_ptr<void> context, void* device) : _context(std::move(context)), _device(device) {
    for (Slot& slot : _voices) alGenSources(1, &slot.source);
    alGenSources(1, &_musicSource);
    alGenBuffers(static_cast<int>(_musicBuffers.size()), _musicBuffers.data());
}

SoundDevice::~SoundDevice() {
    // Sources go first, since OpenAL refuses to delete a buffer that a source still holds. The
    // context, a member, ends only after this body.
    for (const Slot& slot : _voices) alDeleteSources(1, &slot.source);
    alDeleteSources(1, &_musicSource);
    for (const auto& [file, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    alDeleteBuffers(static_cast<int>(_musicBuffers.size()), _musicBuffers.data());
}

unsigned SoundDevice::BufferOf(const std::string& file) {
    // A file that cannot be read keeps its entry with buffer 0, which OpenAL takes as no buffer:
    // it plays as silence, and is neither opened nor warned about again.
    const auto [entry, isNew] = _buffers.try_emplace(file);
    if (const auto stream = isNew ? OpenOgg(file) : nullptr) {
        alGenBuffers(1, &entry->second);
        Decode(stream.get(), static_cast<int>(stb_vorbis_stream_length_in_samples(stream.get())), entry->second);
    }
    return entry->second;
}

const SoundDevice::Slot* SoundDevice::SlotOf(int id) const {
    const auto slot = std::ranges::find(_voices, id, &Slot::id);
    // A slot not used yet has id 0, as has a `Voice` that was never started, so 0 must not match.
    return id <= 0 || slot == _voices.end() ? nullptr : &*slot;
}

SoundDevice::Slot& SoundDevice::FreeOrOldestSlot() {
    const auto isFree = [](const Slot& slot) {
        const int state = SourceValue(slot.source, AL_SOURCE_STATE);
        return state == AL_INITIAL || state == AL_STOPPED;
    };
    if (const auto free = std::ranges::find_if(_voices, isFree); free != _voices.end()) return *free;
    // Ids count up, so the smallest is the oldest: with 5 to 36 all busy, 5 gives way. A paused
    // voice counts as busy.
    return *std::ranges::min_element(_voices, {}, &Slot::id);
}

void SoundDevice::PlayVoice(int id, const std::string& file, float volume, float pitch) {
    Slot& slot = FreeOrOldestSlot();
    slot.id = id;
    // OpenAL does not let the buffer of a playing source be changed.
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(BufferOf(file)));
    // OpenAL caps the gain at this limit, which is 1 by default. A volume of 1.5 raises it to 1.5;
    // one of 0.4 leaves it at 1, so that the voice can still be made louder later.
    alSourcef(slot.source, AL_MAX_GAIN, std::max(1.0f, volume));
    alSourcef(slot.source, AL_GAIN, volume);
    alSourcef(slot.source, AL_PITCH, pitch);
    alSourcePlay(slot.source);
}

void SoundDevice::SetVoiceVolume(int id, float volume) {
    if (const Slot* slot = SlotOf(id)) alSourcef(slot->source, AL_GAIN, volume);
}

void SoundDevice::StopVoice(int id) {
    if (const Slot* slot = SlotOf(id)) alSourceStop(slot->source);
}

void SoundDevice::StartMusic(const std::string& file) {
    alSourceStop(_musicSource);
    // Setting no buffer empties the queue of the stopped source, so every music buffer is free
    // again. Playing begins with the next `FeedMusic`.
    alSourcei(_musicSource, AL_BUFFER, 0);
    _freeMusicBuffers.assign(_musicBuffers.begin(), _musicBuffers.end());
    _music = file.empty() ? nullptr : OpenOgg(file);
}

void SoundDevice::SetMusicVolume(float volume) { alSourcef(_musicSource, AL_GAIN, volume); }
void SoundDevice::Pause() {
    for (const Slot& slot : _voices)
        if (SourceValue(slot.source, AL_SOURCE_STATE) == AL_PLAYING) alSourcePause(slot.source);
    alSourcePause(_musicSource);
}

void SoundDevice::Resume() {
    for (const Slot& slot : _voices)
        if (SourceValue(slot.source, AL_SOURCE_STATE) == AL_PAUSED) alSourcePlay(slot.source);
    // Only what is paused is started: playing a stopped source would begin it anew.
    if (SourceValue(_musicSource, AL_SOURCE_STATE) == AL_PAUSED) alSourcePlay(_musicSource);
}

// One chunk a frame at most, so that starting a piece costs no frame more than playing it.
void SoundDevice::FeedMusic() {
    if (!_music) return;
    const bool playing = SourceValue(_musicSource, AL_SOURCE_STATE) == AL_PLAYING;
    // Played buffers leave the queue before the source is started again below; one that ran dry
    // would otherwise repeat them from the start.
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
    // Nothing left to decode means the piece has ended, so this chunk comes from its beginning. It
    // follows the last one in the queue, and the music loops without a stop.
    if (!Decode(_music.get(), kMusicChunkFrames, buffer)) {
        stb_vorbis_seek_start(_music.get());
        Decode(_music.get(), kMusicChunkFrames, buffer);
    }
    alSourceQueueBuffers(_musicSource, 1, &buffer);
}

}  // namespace qv
