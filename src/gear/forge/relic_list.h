// Which heroes the relic forge lists, with which relic, and in what order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/profile/profile_records.h"

namespace qv {

struct HeroData;
struct PlayerProfile;

namespace Forge {

// In the order of the tabs.
enum class SortMode { All, Rarity, Level };

struct HeroRelicRow {
    std::string heroId;
    const HeroData* data = nullptr;
    std::optional<OwnedGearData> relic;
    int heroLevel = 1;
    int heroStars = 1;
};

std::optional<OwnedGearData> FindOwnedRelic(const PlayerProfile& profile, const HeroData& hero);
// Every owned hero that has a definition, with or without a relic.
std::vector<HeroRelicRow> CollectRelicRows(const PlayerProfile& profile, SortMode mode);
// "3 / 24": the relics among the rows, out of all there are.
std::string RelicCountText(const std::vector<HeroRelicRow>& rows);

}  // namespace Forge
}  // namespace qv
