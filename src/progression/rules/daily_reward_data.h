// The login reward tracks' content: one entry for each day of the 7-day and the 30-day track.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/enum.h"
#include "base/record.h"

namespace qv {

QV_ENUM(DailyRewardType, Gold, Gems, Energy, BronzeKey, SilverKey, GoldKey, ExpPotion, Token, Bomb, Star, IronOre,
        SteelIngot, MythrilShard, Stardust, RelicShardEpic, RelicShardLegendary, SkillTomeUncommon, SkillTomeRare,
        SkillTomeEpic, SkillTomeLegendary, RelicShardUncommon, RelicShardRare);

struct DailyRewardEntry {
    DailyRewardType type = DailyRewardType::Gold;
    int amount = 0;
    std::string iconOverride;
    bool isMilestone = false;

    QV_RECORD(type, amount, iconOverride, isMilestone)
};

// A reward as a claim freezes it: the kind's name, the inventory key of an item ("" for currencies and energy), the
// amount.
struct DescribedDailyReward {
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
};

struct DailyRewardData {
    std::vector<DailyRewardEntry> track7Days = std::vector<DailyRewardEntry>(7);
    std::vector<DailyRewardEntry> track30Days = std::vector<DailyRewardEntry>(30);
    std::string iconGold, iconGems, iconEnergy, iconBronzeKey, iconSilverKey, iconGoldKey, iconExpPotion, iconToken,
        iconBomb, iconStar;
    std::string iconIronOre, iconSteelIngot, iconMythrilShard, iconStardust, iconRelicShardEpic,
        iconRelicShardLegendary;

    // The inventory key of a kind that is an item; nothing for currencies, energy and the old kinds.
    static std::optional<std::string> TryGetItemCategory(DailyRewardType type);
    // Day n is element n - 1; an empty entry (Gold, 0) outside the track.
    DailyRewardEntry GetEntry(bool shortTrack, int day) const;
    // The icon shown for an entry: its own, the item's, or the kind's fallback; empty when none. `itemIcon` gives an
    // item's icon by its key.
    std::string GetIconFor(const DailyRewardEntry& entry, std::string (*itemIcon)(const std::string& key)) const;

    QV_RECORD(track7Days, track30Days, iconGold, iconGems, iconEnergy, iconBronzeKey, iconSilverKey, iconGoldKey,
              iconExpPotion, iconToken, iconBomb, iconStar, iconIronOre, iconSteelIngot, iconMythrilShard, iconStardust,
              iconRelicShardEpic, iconRelicShardLegendary)
};

// What a day pays online: nothing for an amount of 0 or less, nor for the old kinds that map to no item.
std::optional<DescribedDailyReward> DescribeDeterministicReward(const DailyRewardEntry& entry);

}  // namespace qv
