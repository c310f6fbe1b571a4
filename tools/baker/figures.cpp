#include "figures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::baker {
namespace {

// The side of a portrait in canvas units (characters/pages/portrait.svg).
constexpr double kPortraitSide = 512;

}  // namespace

std::vector<Entry> FigureEntries(const RigSource& rig, Params params, double scale, const std::string& file,
                                 const SmallerBakes& smaller) {
    // A figure that faces left is mirrored, so it is lit from the other side to end up lit like everything else.
    params["sun"] = rig.facesLeft ? "-1" : "1";
    const auto entry = [&](const std::string& folder, const std::string& page, double pageScale) {
        SpriteSource sprite;
        sprite.svg = "characters/pages/" + page + ".svg";
        sprite.params = params;
        sprite.scale = pageScale;
        sprite.parts = page == "rig";
        if (sprite.parts) sprite.rig = rig;
        // Menus and battles show different pictures, so each kind gets atlas pages of its own, and a rig's parts
        // share theirs with no other figure's, which a screen would load for one stray part.
        const std::string pages = sprite.parts ? folder + " " + rig.figure : folder;
        return Entry{folder + "/" + rig.figure, file + " (" + pages + ")", std::move(sprite)};
    };
    std::vector<Entry> entries = {entry("figure", "rig", scale), entry("portrait", "portrait", scale),
                                  entry("bust", "bust", 1)};
    std::get<SpriteSource>(entries.front().source).rig->description = rig.figure;
    if (smaller.thumbnail) {
        entries.push_back(entry("thumb", "portrait", *smaller.thumbnail / kPortraitSide));
        std::get<SpriteSource>(entries.back().source).alone = true;
    }
    if (smaller.smallRig) {
        entries.push_back(entry("figure_small", "rig", *smaller.smallRig));
        std::get<SpriteSource>(entries.back().source).rig->description = "small/" + rig.figure;
    }
    return entries;
}

std::string DescribeFigure(const std::string& key, const RigSource& rig, const std::vector<PartMark>& parts,
                           const std::vector<Picture>& pictures) {
    auto list = nlohmann::ordered_json::array();
    for (const PartMark& part : parts) {
        const bool isDrawn = std::ranges::find(pictures, part.name, &Picture::part) != pictures.end();
        list.push_back({{"bone", part.name},
                        {"joint", {part.pivotX, -part.pivotY}},
                        {"sprite", isDrawn ? key + "/" + part.name : ""}});
    }
    return nlohmann::ordered_json{{"skeleton", "rigs/" + rig.skeleton}, {"facesLeft", rig.facesLeft}, {"parts", list}}
        .dump();
}

}  // namespace qv::baker
