// The two kinds of limited progress event, with the names, text keys and art that present them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/color.h"
#include "base/enum.h"

namespace qv {

QV_ENUM(LimitedProgressEventKind, Expedition, Ascension);

struct LimitedProgressEventPresentation {
    LimitedProgressEventKind kind;
    std::string wireKind;
    std::string eventIdPrefix;
    std::string titleKey;
    std::string rowSubtitleKey;
    std::string instructionKey;
    std::string loreKey;
    std::string rulesKey;
    std::string scoreLabelKey;
    std::string iconPath;
    Color accent;
};

class LimitedProgressEventCatalog {
public:
    static constexpr int MaxMilestoneCount = 7;
    // Bit i of a mask stands for milestone i, counted from 0.
    static constexpr int kAllMilestonesMask = (1 << MaxMilestoneCount) - 1;
    static constexpr const char* ExpeditionIconPath =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/"
        "icon_scroll_map.png";
    static constexpr const char* AscensionIconPath =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/"
        "icon_equip_helmet_1.png";

    // An unknown kind is presented as the expedition.
    static const LimitedProgressEventPresentation& Get(LimitedProgressEventKind kind);
    static const LimitedProgressEventPresentation& Get(std::string_view wireKind);
    static std::optional<LimitedProgressEventKind> TryParseKind(std::string_view wireKind);
    static bool IsValidMask(int mask) { return mask >= 1 && mask <= kAllMilestonesMask; }
};

}  // namespace qv
