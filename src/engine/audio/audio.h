// Sound by catalogue key: overlapping one-shots and one looping piece of music. Without a sound device, as in tests
// and scripted runs, everything works and nothing is heard.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {

// A one-shot that was started. It may have ended since.
struct Voice {
    int id = 0;

    void SetVolume(float volume) const;
    void Stop() const;
};

class Audio {
public:
    struct Played {
        std::string key;
        float volume;
        float pitch;
    };

    // The device is opened at the first sound. That there is none is not an error.
    static void UseSoundDevice();

    // When every voice is busy, the oldest one is taken.
    static Voice Play(const std::string& key, float volume = 1, float pitch = 1);
    // Decodes the sound now, so that its first playing does not stall a frame.
    static void Preload(const std::string& key);
    static Event<Played>& OnPlayed();

    // The piece that is playing carries on untouched; the empty key stops it.
    static void PlayMusic(const std::string& key);
    static const std::string& Music();
    static void SetMusicVolume(float volume);
    static float MusicVolume();
};

}  // namespace qv
