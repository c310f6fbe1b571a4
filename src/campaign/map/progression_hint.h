// The line of advice under the stage map: what the chapter's next stage asks of the squad.
#pragma once

#include <optional>
#include <string>

#include "base/color.h"

namespace qv {

struct ChapterData;

struct ProgressionHint {
    // One of the fixed guides for the campaign's first walls, with what analytics is told about it.
    struct Guide {
        std::string id;
        int chapter = 0;
        int stage = 0;
        int playerPower = 0;
        int recommendedPower = 0;
        bool underpowered = false;
    };

    std::string text;
    Color textColor;
    Color background;
    std::optional<Guide> guide = {};

    // For the current player and the selected tier.
    static ProgressionHint For(const ChapterData& chapter);
    // Once for each device, player and guide.
    static void TrackGuidanceShownOnce(const Guide& guide);
};

}  // namespace qv
