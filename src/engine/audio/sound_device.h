// The OpenAL device: a set of voices for one-shots, which are decoded whole, and one source for the music, which is
// decoded as it plays.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace qv {

class SoundDevice {
public:
    // Null when the machine has no sound.
    static std::unique_ptr<SoundDevice> Open();
    // Plays into memory instead of the speakers, at the rate of our sounds and in stereo; `Render` takes what it
    // played. Null where the library cannot do that.
    static std::unique_ptr<SoundDevice> OpenInMemory();
    ~SoundDevice();

    // Left and right interleaved. Only for a device opened in memory.
    std::vector<float> Render(int frames);

    void Preload(const std::string& file) { BufferOf(file); }
    // Ids count up. A free voice plays the sound, or else the one that started first; an id whose voice has been taken
    // over is ignored.
    void PlayVoice(int id, const std::string& file, float volume, float pitch);
    void SetVoiceVolume(int id, float volume);
    void StopVoice(int id);

    // The empty path stops it.
    void StartMusic(const std::string& file);
    void SetMusicVolume(float volume);
    // Holds every sound where it is, and lets it carry on.
    void Pause();
    void Resume();
    // Every frame. It also ends a pause, and restarts music that ran dry.
    void FeedMusic();

private:
    struct Slot {
        unsigned source = 0;
        int id = 0;
    };

    SoundDevice(std::shared_ptr<void> context, void* device);
    unsigned BufferOf(const std::string& file);
    // Null when the voice has been taken over.
    const Slot* SlotOf(int id) const;
    Slot& FreeOrOldestSlot();
    void QueueMusic(unsigned buffer);

    std::shared_ptr<void> _context;
    void* _device;
    std::array<Slot, 32> _voices;
    std::map<std::string, unsigned> _buffers;
    unsigned _musicSource = 0;
    std::array<unsigned, 8> _musicBuffers{};
    std::vector<unsigned> _freeMusicBuffers;
    std::shared_ptr<stb_vorbis> _music;
};

}  // namespace qv
