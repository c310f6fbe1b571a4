/*
 * Renders a score to stereo samples by adding the layers of its notes into one growing mix and
 * then treating that mix as a whole. PlayLayer sends an Oscillator through a SweptFilter and an
 * envelope; Synthesise then applies the reverb, folds a loop's tail, sets the loudness, and trims
 * and fades a sound that plays once. The layers share one noise generator with a fixed seed, so
 * the random draws repeat from run to run, but changing one noisy layer alters the draws of those
 * after it.
 */
#include "synthesiser.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace qv::baker {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kSampleTime = 1.0 / kSampleRate;
constexpr float kSilence = 0.0005f;
constexpr double kCeiling = 0.89;
// Silence before a sound that plays once. The codec smears a sharp attack a little ahead of itself; with room for that
// the decoded sound rises from zero instead of starting on a step, which clicks.
constexpr size_t kLeadIn = 128;
// The last moment of a sound that plays once fades to zero, so that it cannot end on a step either.
constexpr size_t kFadeOut = 220;
// Pitch and cutoff move slowly, so they are worked out only this often.
constexpr size_t kControlInterval = 16;

size_t SampleAt(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

double White(std::minstd_rand& noise) { return static_cast<double>(noise()) / std::minstd_rand::max() * 2 - 1; }

class Oscillator {
public:
    Oscillator(Wave wave, double frequency, std::minstd_rand& noise) : _wave(wave), _noise(noise) {
        if (wave == Wave::Saw) _phase = std::abs(White(noise));
        if (wave != Wave::Pluck) return;
        // A string: one period of softened noise, which loses its highs each time round.
        const double period = kSampleRate / frequency;
        _string.resize(static_cast<size_t>(period + 1));
        // At 440 Hz the period is 100.23 samples, so the string gets 101 and the blend is 0.77.
        // NextOnString then delays by 101 - 0.77 samples, which is the period again.
        _blend = static_cast<double>(_string.size()) - period;
        double softened = 0, sum = 0;
        for (double& sample : _string) sum += sample = softened = 0.6 * softened + 0.8 * White(noise);
        // Blending neighbours leaves a constant offset untouched, so it would never die away
        // unless it were taken out here.
        for (double& sample : _string) sample -= sum / static_cast<double>(_string.size());
    }

    // A plucked string ignores this frequency: its pitch is fixed by the constructor, so glide and
    // vibrato do not reach it.
    double Next(double frequency) {
        const double step = frequency * kSampleTime;
        _phase += step - std::floor(_phase + step);
        switch (_wave) {
            case Wave::Sine: return std::sin(kTau * _phase);
            case Wave::Triangle: return 4 * std::abs(_phase - 0.5) - 1;
            case Wave::Saw: return Saw(_phase, step);
            case Wave::Square: return Saw(_phase, step) - Saw(std::fmod(_phase + 0.5, 1), step);
            case Wave::Noise: return White(_noise);
            case Wave::Pluck: return NextOnString();
        }
        return 0;
    }

private:
    // The jump is rounded off over one sample, which keeps high notes from aliasing.
    static double Saw(double phase, double step) {
        const double ramp = 2 * phase - 1;
        if (phase < step) return ramp + std::pow(1 - phase / step, 2);
        if (phase > 1 - step) return ramp - std::pow(1 - (1 - phase) / step, 2);
        return ramp;
    }

    // Blending with the next sample both damps the string and tunes it between whole samples.
    double NextOnString() {
        const size_t next = (_at + 1) % _string.size();
        const double sample = _string[_at];
        _string[_at] += (_string[next] - sample) * _blend;
        _at = next;
        return sample;
    }

    Wave _wave;
    std::minstd_rand& _noise;
    double _phase = 0;
    std::vector<double> _string;
    double _blend = 0;
    size_t _at = 0;
};

// A state-variable filter, which stays stable while its cutoff moves.
class SweptFilter {
public:
    explicit SweptFilter(const Layer& layer) : _layer(layer) {}

    void MoveTo(double time) {
        const double progress = std::min(1.0, time / _layer.sweepTime);
        // Moves by equal ratios in equal times: from 8000 to 500 Hz, half the sweep time gives
        // 2000.
        const double cutoff = _layer.cutoffFrom * std::pow(_layer.cutoffTo / _layer.cutoffFrom, progress);
        // The tangent runs to infinity at half the sample rate, so the cutoff stops at 0.45 of the
        // rate, 19845 Hz.
        _warped = std::tan(std::numbers::pi * std::min(cutoff * kSampleTime, 0.45));
    }

    double Next(double input) {
        if (_layer.filter == Filter::None) return input;
        const double damping = 1 / _layer.resonance;
        // Solves the feedback within the current sample instead of using the last output, which
        // keeps high cutoffs stable. MoveTo has to run first, since _warped starts at 0.
        const double band = (_band + _warped * (input - _low)) / (1 + _warped * (_warped + damping));
        const double low = _low + _warped * band;
        _band = 2 * band - _band;
        _low = 2 * low - _low;
        if (_layer.filter == Filter::Low) return low;
        return _layer.filter == Filter::Band ? damping * band : input - damping * band - low;
    }

private:
    const Layer& _layer;
    double _warped = 0;
    double _band = 0;
    double _low = 0;
};

// The result is in semitones. A glide of 12 starts an octave up and is down to 4.4 after
// glideTime; the vibrato swells in over 0.4 seconds.
double PitchOffset(const Layer& layer, double time) {
    const double vibrato = layer.vibrato * std::min(1.0, time / 0.4) * std::sin(kTau * 5.2 * time);
    return layer.glide * std::exp(-time / layer.glideTime) + vibrato;
}

void PlayLayer(const Note& note, const Layer& layer, std::minstd_rand& noise, Samples& mix) {
    const size_t first = SampleAt(note.start);
    const size_t count = SampleAt(note.length + layer.release);
    for (auto& channel : mix) channel.resize(std::max(channel.size(), first + count));
    // Keeps the summed power even across the stereo field: the centre gives 0.71 to each side, and
    // -1 gives the left channel alone.
    const double angle = (std::clamp(note.pan + layer.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
    const double left = std::cos(angle), right = std::sin(angle);
    const double fall = std::exp(-kSampleTime / layer.decay);

    Oscillator oscillator(layer.wave, note.frequency * layer.ratio, noise);
    SweptFilter filter(layer);
    double frequency = 0, aboveSustain = 1 - layer.sustain;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) * kSampleTime;
        if (i % kControlInterval == 0) {
            frequency = note.frequency * layer.ratio * std::exp2(PitchOffset(layer, time) / 12);
            filter.MoveTo(time);
        }
        if (time > layer.attack) aboveSustain *= fall;
        const double fadeOut = 1 - std::max(0.0, time - note.length) / layer.release;
        // With an attack of 0 the first sample divides 0 by 0; std::min then returns its first
        // argument, so the order of the two matters.
        const double level = std::min(1.0, time / layer.attack) * (layer.sustain + aboveSustain) * fadeOut * fadeOut;
        const double sample = filter.Next(oscillator.Next(frequency)) * level * layer.gain * note.gain;
        mix[0][first + i] += static_cast<float>(sample * left);
        mix[1][first + i] += static_cast<float>(sample * right);
    }
}

// Parallel echoes that darken as they fade, then all-pass stages that smear them. `spread` detunes the two channels.
void AddReverb(std::vector<float>& channel, const Score& score, size_t spread) {
    channel.resize(channel.size() + SampleAt(score.reverbSeconds));
    std::vector<float> wet(channel.size());
    for (const size_t base : {1231, 1361, 1487, 1613, 1741, 1873, 1999, 2131}) {
        std::vector<float> echo(base + spread);
        const double trips = score.reverbSeconds * kSampleRate / static_cast<double>(echo.size());
        // Makes an echo drop to a thousandth, 60 dB, after reverbSeconds: in 2 seconds the
        // 1231-sample line makes 71.6 trips and so feeds back 0.908.
        const auto feedback = static_cast<float>(std::pow(0.001, 1 / trips));
        float darkened = 0;
        for (size_t i = 0; i < channel.size(); ++i) {
            float& slot = echo[i % echo.size()];
            wet[i] += slot * 0.2f;
            darkened += (slot - darkened) * 0.6f;
            slot = channel[i] + darkened * feedback + 1e-12f;  // the offset keeps clear of slow subnormal numbers
        }
    }
    for (const size_t base : {571, 433, 337, 229}) {
        std::vector<float> stage(base + spread);
        for (size_t i = 0; i < wet.size(); ++i) {
            const float delayed = stage[i % stage.size()];
            const float stored = stage[i % stage.size()] = wet[i] + 0.5f * delayed;
            wet[i] = delayed - 0.5f * stored;
        }
    }
    for (size_t i = 0; i < channel.size(); ++i) channel[i] += wet[i] * static_cast<float>(score.reverbMix);
}

// The remainder lets a tail longer than the loop wrap several times: with a length of 100, sample
// 250 lands on 50. A shorter channel is padded with silence.
void FoldIntoLoop(std::vector<float>& channel, size_t length) {
    for (size_t i = length; i < channel.size(); ++i) channel[i % length] += channel[i];
    channel.resize(length);
}

// Each step adds the newest sample's energy and drops the one leaving the window. A sound shorter
// than the window is still divided by all of it, so it measures quieter.
double LoudestRms(const Samples& mix, size_t window) {
    const auto energy = [&](size_t i) { return (double{mix[0][i]} * mix[0][i] + double{mix[1][i]} * mix[1][i]) / 2; };
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < mix[0].size(); ++i) {
        sum += energy(i) - (i >= window ? energy(i - window) : 0);
        loudest = std::max(loudest, sum);
    }
    return std::sqrt(loudest / static_cast<double>(window));
}

void SetLoudness(Samples& mix, const Score& score) {
    const double rms = LoudestRms(mix, SampleAt(score.loopSeconds > 0 ? 3 : 0.1));
    if (rms == 0) throw std::runtime_error("the score is silent");
    // Loudness is in decibels relative to an amplitude of 1: -20 asks for an RMS of 0.1.
    const double gain = std::pow(10, score.loudness / 20) / rms;
    // Quiet samples pass almost unchanged while loud ones bend towards the ceiling: 0.1 stays
    // about 0.1, and 2 becomes 0.87.
    for (auto& channel : mix)
        for (float& sample : channel) sample = static_cast<float>(kCeiling * std::tanh(sample * gain / kCeiling));
}

// Needs a sample that reaches kSilence in one of the channels, since only that stops the loop.
// Both are cut together to stay equally long.
void TrimSilence(Samples& mix) {
    while (std::max(std::abs(mix[0].back()), std::abs(mix[1].back())) < kSilence)
        for (auto& channel : mix) channel.pop_back();
}

void SmoothEnds(std::vector<float>& channel) {
    const size_t fade = std::min(kFadeOut, channel.size());
    for (size_t i = 1; i <= fade; ++i) channel[channel.size() - i] *= static_cast<float>(i - 1) / fade;
    channel.insert(channel.begin(), kLeadIn, 0.0f);
}

}  // namespace

Samples Synthesise(const Score& score) {
    Samples mix;
    std::minstd_rand noise;
    for (const Note& note : score.notes)
        for (const Layer& layer : note.layers) PlayLayer(note, layer, noise, mix);
    for (size_t side = 0; side < mix.size(); ++side) {
        // The right channel's delay lines are 29 samples longer, which makes the two tails differ.
        // The reverb precedes the fold so that its tail wraps round too.
        if (score.reverbMix > 0) AddReverb(mix[side], score, side * 29);
        if (score.loopSeconds > 0) FoldIntoLoop(mix[side], SampleAt(score.loopSeconds));
    }
    // Comes before the trimming because kSilence is compared with the final level.
    SetLoudness(mix, score);
    if (score.loopSeconds > 0) return mix;
    TrimSilence(mix);
    for (auto& channel : mix) SmoothEnds(channel);
    return mix;
}

}  // namespace qv::baker
