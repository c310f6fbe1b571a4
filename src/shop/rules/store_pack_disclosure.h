// What a store pack's details popup discloses, decided with no window: every reward the pack guarantees in the order
// shown, the panel and grid that suit their number, a progression pack's colours and the assurance line beneath.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"
#include "base/enum.h"

namespace qv {

struct ShopHeroProgressionFloor;
struct ShopItemData;

QV_ENUM(RewardEntryKind, Standard, HeroProgressionFloor, PlayerLevelFloor, MaxEnergyFloor, SkippedLevelRewards);

struct RewardEntry {
    // "Gems", "Gold", "Energy", an item or chest key, or a hero shard key; empty for the floors.
    std::string key;
    // The amount of a standard reward, the value of an account floor, 1 for the skipped rewards, 0 for a hero floor.
    int amount = 0;
    RewardEntryKind kind = RewardEntryKind::Standard;
    const ShopHeroProgressionFloor* heroFloor = nullptr;

    RewardEntry(RewardEntryKind kind, int amount, const ShopHeroProgressionFloor* heroFloor)
        : amount(amount), kind(kind), heroFloor(heroFloor) {}
    RewardEntry(std::string key, int amount) : key(std::move(key)), amount(amount) {}
};

struct PackVisualTheme {
    Color panel;
    Color banner;
    Color accent;
    Color glow;
};

namespace StorePackDisclosure {

// The panel for so many entries; a dense one scrolls its rewards above a fixed footer.
struct PanelLayout {
    float width = 0;
    float height = 0;
    float bannerWidth = 0;
    bool dense = false;
};

struct RewardGridLayout {
    int columns = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    float spacingX = 0;
    float spacingY = 0;
    // The grid's whole height: every row and the spacing between them.
    float Height(int entries) const;
};

inline constexpr float DensePanelWidth = 1280, DensePanelHeight = 760;
inline constexpr float ProgressionPanelWidth = 1220, ProgressionPanelHeight = 720;
inline constexpr float MidPackPanelWidth = 1280, MidPackPanelHeight = 720;
inline constexpr float StandardPanelWidth = 1100, StandardPanelHeight = 680;
inline constexpr float PreferredPanelScale = 1.25f;

// The four faction packs and the hyperdrive pack, which raise the account to floors.
bool IsProgressionPack(const ShopItemData* item);
// In the order shown; empty for no item. Blank keys and amounts below 1 are left out.
std::vector<RewardEntry> BuildRewardEntries(const ShopItemData* item);
// A progression pack's colours by its product; any other gets the default.
PackVisualTheme ThemeFor(const ShopItemData* item);
PanelLayout PanelLayoutFor(int entries, bool progression);
RewardGridLayout GridLayoutFor(int entries, bool progression);
// The text table's key of the line under the rewards.
std::string AssuranceKey(const ShopItemData* item);

}  // namespace StorePackDisclosure
}  // namespace qv
