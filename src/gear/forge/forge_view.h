// The widgets that the relic forge builds over its scene. Two generations of the layout exist; each fills the same
// ForgeView, so that one screen and one refresh serve both.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/ui/widget.h"

namespace qv {

class UpgradeSceneController;
struct OwnedGearData;
struct PlayerProfile;

namespace Forge {

struct HeroRelicRow;

inline constexpr std::array kSortTabs{"ALL", "RARITY", "LEVEL"};

struct ReferenceCostChip {
    Widget root, icon, label, value;
};

struct StatRow {
    Widget root, icon, label, value, arrow, nextValue;
};

struct ArtifactSlot {
    Widget root, border, glow, focus, icon, plus, levelText, hintText;
};

struct ArtifactRow {
    Widget root, icon, edge, iconChip, label, value;
};

struct ActionButton {
    Widget root, text;
    Sprite face = {};  // its live face
};

struct ForgeView {
    UpgradeSceneController& screen;
    bool forgeFinalLayoutActive = false;

    // The frame
    Widget canvas = {}, safeRoot = {}, leftPanel = {}, rightPanel = {}, chromeRoot = {}, sharedTopBar = {};
    Widget relicCountText = {};
    std::array<Widget, kSortTabs.size()> tabs = {};
    Ref<ScrollView> relicScroll = {};
    std::map<std::string, Widget> rowGlows = {};  // by hero id

    // The detail panel
    Widget premiumRoot = {};
    Widget relicArt = {}, relicAura = {}, ownerText = {}, captionNameText = {};
    Widget nameText = {}, rarityPill = {}, rarityText = {}, levelText = {}, nextLevelText = {}, levelFill = {};
    std::array<StatRow, 2> statRows = {};
    ArtifactSlot accessorySlot = {};
    ArtifactRow artifactRow = {};

    // The forge bar
    Widget forgeBar = {}, costHint = {};
    std::array<ReferenceCostChip, 4> materialChips = {};
    ReferenceCostChip goldChip = {};
    ActionButton maxButton = {}, upgradeButton = {};
};

// One generation of the layout. Every step is safe to repeat.
struct ForgeLayout {
    void (*ensureFrame)(ForgeView&);
    void (*applyTabVisuals)(ForgeView&);
    void (*ensureRelicListLayout)(const Widget& content);
    void (*buildRelicRow)(ForgeView&, const HeroRelicRow&);
    void (*ensurePremiumPanel)(ForgeView&);
    void (*refreshPremiumPanel)(ForgeView&, const PlayerProfile&, const OwnedGearData& relic);
};

}  // namespace Forge
}  // namespace qv
