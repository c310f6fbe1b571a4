#include "figures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::baker {

std::vector<Entry> FigureEntries(const RigSource& rig, Params params, double scale, const std::string& file) {
    // A figure that faces left is mirrored, so it is lit from the other side to end up lit like everything else.
    params["sun"] = rig.facesLeft ? "-1" : "1";
    const auto entry = [&](const std::string& folder, const std::string& page) {
        SpriteSource sprite;
        sprite.svg = "characters/pages/" + page + ".svg";
        sprite.params = params;
        sprite.scale = page == "bust" ? 1 : scale;
        sprite.parts = page == "rig";
        if (sprite.parts) sprite.rig = rig;
        // Menus and battles show different pictures, so each kind gets atlas pages of its own.
        return Entry{folder + "/" + rig.figure, file + " (" + page + ")", std::move(sprite)};
    };
    return {entry("figure", "rig"), entry("portrait", "portrait"), entry("bust", "bust")};
}

std::string DescribeFigure(const RigSource& rig, const std::vector<PartMark>& parts,
                           const std::vector<Picture>& pictures) {
    auto list = nlohmann::ordered_json::array();
    for (const PartMark& part : parts) {
        const bool isDrawn = std::ranges::find(pictures, part.name, &Picture::part) != pictures.end();
        list.push_back({{"bone", part.name},
                        {"joint", {part.pivotX, -part.pivotY}},
                        {"sprite", isDrawn ? "figure/" + rig.figure + "/" + part.name : ""}});
    }
    return nlohmann::ordered_json{{"skeleton", "rigs/" + rig.skeleton}, {"facesLeft", rig.facesLeft}, {"parts", list}}
        .dump();
}

}  // namespace qv::baker
