// The catalogue's sources (assets/catalogue/*.json) read into one list of keys. assets/README.md describes the
// format.
#pragma once

#include "files.h"

#include <array>
#include <map>
#include <optional>
#include <variant>

namespace qv::baker {

using Params = std::map<std::string, std::string>;

struct RigSource {
    std::string figure;
    std::string skeleton;  // a file of assets/data/rigs/
    bool facesLeft = false;
    std::string description;  // below data/figures/, where the game finds the rig
};

struct SpriteSource {
    std::string svg;  // below assets/art/
    Params params;
    double scale = 1;                           // pixels per canvas unit
    std::optional<std::array<double, 4>> view;  // x, y, width, height of the drawing to show
    std::optional<std::array<double, 2>> size;  // in canvas units; the view's when absent
    std::array<double, 4> border{};             // left, bottom, right, top in canvas units
    std::array<double, 2> pivot{0.5, 0.5};
    bool parts = false;            // each element with the id "part-NAME" becomes the sprite KEY/NAME
    bool alone = false;            // a texture of its own, for tiling and raw images
    std::optional<RigSource> rig;  // of a figure's parts
};

// A file that the game reads as it is.
struct FileSource {
    std::string kind;    // "font" or "text"
    std::string path;    // from the project's root
    std::string bold;    // a font's second file
    std::string digits;  // a font whose digits the font takes in place of its own
};

struct SoundSource {
    std::string score;  // below assets/audio/
};

struct Alias {
    std::string target;
};

struct Entry {
    std::string key;
    std::string file;  // the catalogue file; its sprites share atlas pages
    std::variant<SpriteSource, FileSource, SoundSource, Alias> source;
};

// In the order of the files and of their entries. Throws, naming file and key, on anything malformed.
std::vector<Entry> ReadCatalogue(const fs::path& folder);

// A flat JSON object of texts, such as the palette.
Params ReadParams(const fs::path& file);

}  // namespace qv::baker
