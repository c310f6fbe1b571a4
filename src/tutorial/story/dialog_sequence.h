// The definitions of story scenes: who speaks, what they say, and the frame it is shown in. Art is catalogue keys.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"
#include "base/data_assets.h"

namespace qv {

QV_ENUM(PortraitSide, Left, Right, Center);  // Center stands on the left

struct DialogCharacter {
    std::string characterId;
    std::string displayName;
    std::string portrait;
    Color namePlateTint = kWhite;
    bool isNarrator = false;
    bool facesRight = true;
    QV_RECORD(characterId, displayName, portrait, namePlateTint, isNarrator, facesRight)
};

struct DialogLine {
    const DialogCharacter* speaker = nullptr;
    std::string text;
    PortraitSide portraitSide = PortraitSide::Left;
    float autoAdvanceSeconds = 0;  // 0 waits for a tap
    QV_RECORD(speaker, text, portraitSide, autoAdvanceSeconds)
};

struct DialogSequence {
    std::string sequenceId;
    std::string backgroundImage;
    Color backgroundTint = {0.55f, 0.55f, 0.55f, 1};
    std::vector<DialogLine> lines;
    bool skippable = true;
    bool markAsSeenOnComplete = true;
    QV_RECORD(sequenceId, backgroundImage, backgroundTint, lines, skippable, markAsSeenOnComplete)
};

struct DialogUIStyle {
    std::string dialogBoxBg;
    std::string dialogBoxBorder;
    std::string namePlateRibbon;
    QV_RECORD(dialogBoxBg, dialogBoxBorder, namePlateRibbon)

    // Null when the game has none.
    static const DialogUIStyle* Load() { return DataAssets::Load<DialogUIStyle>("UI/DialogUIStyle"); }
};

}  // namespace qv
