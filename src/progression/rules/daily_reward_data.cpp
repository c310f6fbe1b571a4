/*
 * Looks up the reward of a day, maps reward kinds to inventory keys, and picks the icon to show.
 * GetIconFor and DescribeDeterministicReward both rely on TryGetItemCategory to tell items from
 * the other kinds. A kind can therefore have an icon and still pay nothing: Bomb shows iconBomb
 * but has no key, so it cannot be described.
 */
#include "progression/rules/daily_reward_data.h"

namespace qv {

std::optional<std::string> DailyRewardData::TryGetItemCategory(DailyRewardType type) {
    using enum DailyRewardType;
    switch (type) {
        case IronOre: return "UpgradeIronOre";
        case SteelIngot: return "UpgradeSteelIngot";
        case MythrilShard: return "UpgradeMythrilShard";
        case Stardust: return "UpgradeStardust";
        // From here on the kind's own name is the key, without the "Upgrade" prefix of the four
        // above, so renaming one of these kinds changes its inventory key.
        case RelicShardEpic:
        case RelicShardLegendary:
        case SkillTomeUncommon:
        case SkillTomeRare:
        case SkillTomeEpic:
        case SkillTomeLegendary:
        case RelicShardUncommon:
        case RelicShardRare: return ToString(type);
        default: return std::nullopt;
    }
}

DailyRewardEntry DailyRewardData::GetEntry(bool shortTrack, int day) const {
    const std::vector<DailyRewardEntry>& track = shortTrack ? track7Days : track30Days;
    // Day 0, where a login track stands before its first day, also gets the empty entry, whose
    // amount of 0 DescribeDeterministicReward refuses.
    if (day < 1 || day > static_cast<int>(track.size())) return {};
    return track[day - 1];
}

std::string DailyRewardData::GetIconFor(const DailyRewardEntry& entry,
                                        std::string (*itemIcon)(const std::string& key)) const {
    if (!entry.iconOverride.empty()) return entry.iconOverride;
    if (const std::optional<std::string> category = TryGetItemCategory(entry.type); category && itemIcon) {
        // An empty icon from the lookup falls through to the switch, where item kinds reach the
        // default and end up with none.
        if (std::string icon = itemIcon(*category); !icon.empty()) return icon;
    }
    using enum DailyRewardType;
    switch (entry.type) {
        case Gold: return iconGold;
        case Gems: return iconGems;
        case Energy: return iconEnergy;
        case BronzeKey: return iconBronzeKey;
        case SilverKey: return iconSilverKey;
        case GoldKey: return iconGoldKey;
        case ExpPotion: return iconExpPotion;
        case Token: return iconToken;
        case Bomb: return iconBomb;
        case Star: return iconStar;
        default: return {};
    }
}

// A SteelIngot entry of 5 becomes type "SteelIngot", key "UpgradeSteelIngot", amount 5.
std::optional<DescribedDailyReward> DescribeDeterministicReward(const DailyRewardEntry& entry) {
    if (entry.amount <= 0) return std::nullopt;
    DescribedDailyReward reward{.rewardType = ToString(entry.type), .rewardAmount = entry.amount};
    // These three must return before the category lookup, which has no key for them and would turn
    // them into no reward.
    if (entry.type == DailyRewardType::Gold || entry.type == DailyRewardType::Gems ||
        entry.type == DailyRewardType::Energy)
        return reward;
    const std::optional<std::string> category = DailyRewardData::TryGetItemCategory(entry.type);
    if (!category) return std::nullopt;
    reward.rewardKey = *category;
    return reward;
}

}  // namespace qv
