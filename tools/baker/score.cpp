/*
 * Turns a score in JSON into a flat list of notes with times in seconds. ParseScore merges the
 * instruments and sets the tempo, and AddTrack walks the words of a track, moving a clock forward
 * and adding a note for each pitch. ParseLayer and FrequencyOf translate the instruments and
 * pitches it meets.
 */
#include "score.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace qv::baker {
namespace {

using Json = nlohmann::json;

const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},   {"triangle", Wave::Triangle},
                                            {"saw", Wave::Saw},     {"square", Wave::Square},
                                            {"noise", Wave::Noise}, {"pluck", Wave::Pluck}};
const std::map<std::string, Filter> kFilters = {{"low", Filter::Low}, {"band", Filter::Band}, {"high", Filter::High}};
// Pointers to members let ParseLayer set a number by its name in the JSON; a new numeric field
// needs an entry here.
const std::map<std::string, double Layer::*> kNumbers = {
    {"ratio", &Layer::ratio},     {"gain", &Layer::gain},           {"pan", &Layer::pan},
    {"attack", &Layer::attack},   {"decay", &Layer::decay},         {"sustain", &Layer::sustain},
    {"release", &Layer::release}, {"glide", &Layer::glide},         {"glideTime", &Layer::glideTime},
    {"vibrato", &Layer::vibrato}, {"sweepTime", &Layer::sweepTime}, {"resonance", &Layer::resonance}};

Layer ParseLayer(const Json& fields) {
    Layer layer;
    for (const auto& [name, value] : fields.items()) {
        // An unknown wave matches none of the branches and ends in the error below.
        if (name == "wave" && kWaves.contains(value)) {
            layer.wave = kWaves.at(value);
        } else if (kFilters.contains(name)) {
            // The filter's name is the key and its cutoff the value: 800 stays put, while [2000,
            // 400] sweeps from the first to the second.
            layer.filter = kFilters.at(name);
            layer.cutoffFrom = value.is_array() ? value.at(0) : value;
            layer.cutoffTo = value.is_array() ? value.at(1) : value;
        } else if (kNumbers.contains(name)) {
            layer.*kNumbers.at(name) = value;
        } else {
            throw std::runtime_error("a layer cannot have \"" + name + "\": " + value.dump());
        }
    }
    return layer;
}

// "A4", "F#3", "Bb2"
double FrequencyOf(const std::string& pitch, int transpose) {
    // The position in the string is the semitone above C: D is 2, F is 5, A is 9.
    const size_t step = std::string_view("C D EF G A B").find(pitch.at(0));
    if (step == std::string_view::npos || pitch.size() < 2) throw std::runtime_error("\"" + pitch + "\" is no pitch");
    const int accidental = pitch[1] == '#' ? 1 : (pitch[1] == 'b' ? -1 : 0);
    // The octave is the last character, a single digit. A4 is 9 + 48 = 57 and so 440 Hz; F#3 is 5
    // + 1 + 36 = 42, about 185 Hz.
    const int semitone = static_cast<int>(step) + accidental + 12 * (pitch.back() - '0') + transpose;
    return 440 * std::exp2((semitone - 57) / 12.0);
}

// Notes may be one string or a list of them. The blank after each keeps the last word of one from
// running into the next.
std::string JoinedNotes(const Json& track) {
    std::string line;
    const Json& notes = track.at("notes");
    for (const Json& part : notes.is_array() ? notes : Json::array({notes})) line += part.get<std::string>() + " ";
    std::string all;
    for (int i = 0; i < track.value("repeat", 1); ++i) all += line;
    return all;
}

void AddTrack(const Json& track, const Json& instruments, double secondsPerBeat, Score& score) {
    // One note serves as the pattern for the track: layers and pan stay, the rest is overwritten
    // before each copy is added.
    Note note{.pan = track.value("pan", 0.0)};
    for (const Json& layer : instruments.at(track.at("instrument").get<std::string>()))
        note.layers.push_back(ParseLayer(layer));

    note.start = track.value("start", 0.0) * secondsPerBeat;
    std::istringstream words(JoinedNotes(track));
    for (std::string word; words >> word;) {
        if (word == "|") continue;
        const bool accented = word.ends_with('!');
        const size_t colon = word.find(':');
        // Beats follow the colon, or else the track's step counts. The number ends before an
        // accent, so "C4:2!" has 2 beats.
        const double beats = colon == std::string::npos ? track.value("step", 1.0) : std::stod(word.substr(colon + 1));
        // Hold changes how long a note sounds but not when the next begins: at tempo 120, 2 beats
        // with a hold of 0.5 sound for 0.5 s and take 1 s.
        note.length = beats * secondsPerBeat * track.value("hold", 1.0);
        note.gain = track.value("gain", 1.0) * (accented ? 1.6 : 1);
        std::istringstream chord(word.substr(0, word.find_first_of(":!")));
        // "C4+E4" adds two notes with the same start, and "-" adds none, though its beats still
        // pass.
        for (std::string pitch; std::getline(chord, pitch, '+') && pitch != "-";) {
            note.frequency = FrequencyOf(pitch, track.value("transpose", 0));
            score.notes.push_back(note);
        }
        note.start += beats * secondsPerBeat;
    }
    // The small allowance absorbs rounding from adding up many beats.
    if (score.loopSeconds > 0 && note.start > score.loopSeconds + 1e-6)
        throw std::runtime_error("a track of " + track.at("instrument").dump() + " is longer than the loop");
}

}  // namespace

Score ParseScore(const std::string& scoreText, const std::string& instrumentsText) {
    const Json json = Json::parse(scoreText);
    Json instruments = Json::parse(instrumentsText);
    // An instrument in the score replaces the shared one of the same name as a whole.
    instruments.update(json.value("instruments", Json::object()));

    // Without a tempo a beat is one second. The loop is given in beats too: 16 at tempo 120 make 8
    // s.
    const double secondsPerBeat = 60 / json.value("tempo", 60.0);
    Score score;
    score.loopSeconds = json.value("loop", 0.0) * secondsPerBeat;
    score.reverbMix = json.value("reverb", score.reverbMix);
    score.reverbSeconds = json.value("room", score.reverbSeconds);
    score.loudness = json.value("loudness", score.loudness);
    for (const Json& track : json.at("tracks")) AddTrack(track, instruments, secondsPerBeat, score);
    return score;
}

}  // namespace qv::baker
