// A sound as we write it: tracks of notes, played by instruments made of filtered oscillators.
// assets/audio/README.md describes the format.
#pragma once

#include <string>
#include <vector>

namespace qv::baker {

enum class Wave { Sine, Triangle, Saw, Square, Noise, Pluck };
enum class Filter { None, Low, Band, High };

// Times are seconds.
struct Layer {
    Wave wave = Wave::Sine;
    double ratio = 1;  // of the note's frequency
    double gain = 1;
    double pan = 0;
    double attack = 0.004;
    double decay = 0.3;  // the time constant of the fall to `sustain`
    double sustain = 0;
    double release = 0.1;
    double glide = 0;  // semitones away from the note at its start
    double glideTime = 0.05;
    double vibrato = 0;  // semitones
    Filter filter = Filter::None;
    double cutoffFrom = 1000;
    double cutoffTo = 1000;
    double sweepTime = 0.2;
    double resonance = 0.7;
};

struct Note {
    std::vector<Layer> layers;
    double start = 0;
    double length = 0;
    double frequency = 0;
    double gain = 1;
    double pan = 0;
};

struct Score {
    std::vector<Note> notes;
    double loopSeconds = 0;  // 0 for a sound that plays once
    double reverbMix = 0;
    double reverbSeconds = 1;
    double loudness = -16;  // decibels below full scale, over the loudest stretch
};

// Throws on anything malformed.
Score ParseScore(const std::string& scoreText, const std::string& instrumentsText);

}  // namespace qv::baker
