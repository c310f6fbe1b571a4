/*
 * Holds the table of tiered achievement series, turns it into missions and chooses which of them a
 * player sees. Extend uses each series' existing first mission as a template, rewrites it and adds
 * the tiers that are missing, each linked to the one before. GetVisibleAchievements later sorts
 * the achievements with Compare, groups them by series and shows at most one tier of each, based
 * on the profile's claims and progress entries. It relies on the series fields that Extend filled
 * in.
 */
#include "progression/rules/achievement_tier_catalog.h"

#include <algorithm>
#include <climits>
#include <map>

#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"

namespace qv::AchievementTierCatalog {
namespace {

// A bonus exists only if its amount is above zero, so the default bonus type means nothing by
// itself. In the second pathfinder tier the empty braces skip the item key, and the bonus is 25
// Gem.
TierSpec Tier(std::string id, int goal, MissionRewardType type, int amount, std::string key = {},
              MissionRewardType bonusType = MissionRewardType::Item, int bonusAmount = 0, std::string bonusKey = {}) {
    return {.missionId = std::move(id),
            .goalAmount = goal,
            .rewardType = type,
            .rewardAmount = amount,
            .rewardItemKey = std::move(key),
            .hasBonusReward = bonusAmount > 0,
            .bonusRewardType = bonusType,
            .bonusRewardAmount = bonusAmount,
            .bonusRewardItemKey = std::move(bonusKey)};
}

// The first tier of each series must name a mission that is already loaded, because Extend takes
// the title, event and icon from it. Tiers are listed from lowest to highest, since their position
// gives both the tier number and the required predecessor.
std::vector<SeriesSpec> BuildSeries() {
    using enum MissionRewardType;
    return {
        {"pathfinder",
         10,
         {Tier("Mission_Achv_ClearStages50", 50, Gold, 5'000), Tier("Achv_Path_T2", 250, Gold, 20'000, {}, Gem, 25),
          Tier("Achv_Path_T3", 1'000, Gold, 60'000, {}, Gem, 50),
          Tier("Achv_Path_T4", 3'000, Gold, 150'000, {}, Gem, 100),
          Tier("Achv_Path_T5", 10'000, Gold, 400'000, {}, Gem, 250)}},
        {"gold_hoarder",
         20,
         {Tier("Mission_Achv_GoldMillion", 1'000'000, Gem, 200), Tier("Achv_Gold_T2", 5'000'000, Gem, 300),
          Tier("Achv_Gold_T3", 20'000'000, Gem, 500), Tier("Achv_Gold_T4", 75'000'000, Gem, 800),
          Tier("Achv_Gold_T5", 250'000'000, Gem, 1'200)}},
        {"heroic_trainer",
         30,
         {Tier("Mission_Achv_LevelUp100", 100, Gem, 50),
          Tier("Achv_Train_T2", 300, Gem, 100, {}, Item, 1, "SkillTomeRare"),
          Tier("Achv_Train_T3", 750, Gem, 200, {}, Item, 1, "SkillTomeEpic"),
          Tier("Achv_Train_T4", 1'500, Gem, 350, {}, Item, 2, "SkillTomeEpic"),
          Tier("Achv_Train_T5", 2'500, Gem, 600, {}, Item, 1, "SkillTomeLegendary")}},
        {"master_smith",
         40,
         {Tier("Mission_Achv_UpgradeGear20", 20, Item, 10, "UpgradeMythrilShard"),
          Tier("Achv_Smith_T2", 100, Item, 20, "UpgradeMythrilShard", Item, 2, "UpgradeStardust"),
          Tier("Achv_Smith_T3", 300, Item, 50, "UpgradeMythrilShard", Item, 5, "UpgradeStardust"),
          Tier("Achv_Smith_T4", 750, Item, 100, "UpgradeMythrilShard", Item, 10, "UpgradeStardust"),
          Tier("Achv_Smith_T5", 1'500, Item, 200, "UpgradeMythrilShard", Item, 20, "UpgradeStardust")}},
        {"battle_veteran",
         50,
         {Tier("Mission_Achv_WinBattles100", 100, Gem, 100),
          Tier("Achv_Wins_T2", 500, Gem, 175, {}, Item, 1, "OrrerySigil"),
          Tier("Achv_Wins_T3", 2'000, Gem, 350, {}, Item, 2, "OrrerySigil"),
          Tier("Achv_Wins_T4", 5'000, Gem, 650, {}, Item, 3, "OrrerySigil"),
          Tier("Achv_Wins_T5", 10'000, Gem, 1'000, {}, Item, 5, "OrrerySigil")}},
    };
}

// Achievements without a series come after all those with a lower sort order.
int SeriesOrderOf(const MissionData& mission) {
    return mission.achievementSeriesId.empty() ? INT_MAX : mission.achievementSortOrder;
}

}  // namespace

// Built on the first call and kept until the program ends, so references into the table stay
// valid.
const std::vector<SeriesSpec>& Series() {
    static const std::vector<SeriesSpec> series = BuildSeries();
    return series;
}

// Existing missions are updated in place and missing ones are appended. Running it again on the
// same list adds no duplicates, because the tiers are then found by id.
void Extend(std::vector<std::unique_ptr<MissionData>>& missions) {
    std::map<std::string, MissionData*, std::less<>> byId;
    for (const auto& mission : missions) {
        // If an id occurs twice, the first mission wins. The raw pointers survive the list's
        // growth below, because the list moves its owning pointers and not the missions.
        if (mission && !mission->missionId.empty()) byId.try_emplace(mission->missionId, mission.get());
    }
    for (const SeriesSpec& series : Series()) {
        const auto found = byId.find(series.tiers[0].missionId);
        if (found == byId.end()) {
            Log::Warning("[Achievements] Missing tier-one mission asset: {}", series.tiers[0].missionId);
            // Without a template the whole series is passed over, and any higher tiers already in
            // the list stay as they were.
            continue;
        }
        // This must be a copy: the first pass of the loop rewrites this very mission, and later
        // tiers still need its original reward type and icon.
        const MissionData templ = *found->second;
        for (int index = 0; index < static_cast<int>(series.tiers.size()); ++index) {
            const TierSpec& tier = series.tiers[index];
            // An unknown id gets a null entry. As this is a reference, assigning the new mission
            // below also records it in the map.
            MissionData*& mission = byId[tier.missionId];
            if (!mission) {
                auto made = std::make_unique<MissionData>(MissionData{.missionId = tier.missionId,
                                                                      .title = templ.title,
                                                                      .type = MissionType::Achievement,
                                                                      .trackEvent = templ.trackEvent,
                                                                      .icon = templ.icon});
                mission = made.get();
                missions.push_back(std::move(made));
            }
            ConfigureMission(*mission, templ, series, tier, index);
        }
    }
}

void ConfigureMission(MissionData& mission, const MissionData& templ, const SeriesSpec& series, const TierSpec& tier,
                      int tierIndex) {
    mission.missionId = tier.missionId;
    mission.title = templ.title;
    mission.trackEvent = templ.trackEvent;
    mission.icon = templ.icon;
    mission.description = BuildDescription(series.seriesId, tier.goalAmount);
    mission.type = MissionType::Achievement;
    mission.goalAmount = tier.goalAmount;
    mission.achievementSeriesId = series.seriesId;
    // Tier numbers start at 1 while the index starts at 0. Index 2 becomes tier 3 and requires the
    // tier at index 1; index 0 requires nothing.
    mission.achievementTier = tierIndex + 1;
    mission.achievementTierCount = static_cast<int>(series.tiers.size());
    mission.achievementSortOrder = series.sortOrder;
    mission.requiredAchievementMissionId = tierIndex > 0 ? series.tiers[tierIndex - 1].missionId : std::string();
    // The template's icon fits only the same type of reward. For another type it is cleared, so
    // that a Gem reward doesn't carry a Gold icon.
    mission.rewardIcon = tier.rewardType == templ.rewardType ? templ.rewardIcon : std::string();
    mission.rewardType = tier.rewardType;
    mission.rewardAmount = tier.rewardAmount;
    mission.rewardItemKey = tier.rewardItemKey;
    mission.hasBonusReward = tier.hasBonusReward;
    mission.bonusRewardType = tier.bonusRewardType;
    mission.bonusRewardAmount = tier.bonusRewardAmount;
    mission.bonusRewardItemKey = tier.bonusRewardItemKey;
    mission.bonusRewardIcon.clear();
}

// "pathfinder" with a goal of 50 gives "Clear 50 stages". A series id not listed here yields the
// bare number, so a new series needs its own line.
std::string BuildDescription(std::string_view seriesId, int goalAmount) {
    const std::string goal = Grouped(goalAmount);
    if (seriesId == "pathfinder") return "Clear " + goal + " stages";
    if (seriesId == "gold_hoarder") return "Earn a total of " + goal + " Gold";
    if (seriesId == "heroic_trainer") return "Level up heroes " + goal + " times";
    if (seriesId == "master_smith") return "Upgrade gear " + goal + " times";
    if (seriesId == "battle_veteran") return "Win " + goal + " battles total";
    return goal;
}

// Orders daily missions first, then achievements by series and tier, with the mission id as the
// last tie-break. Null pointers go to the end, and an element never precedes itself, as sorting
// requires.
bool Compare(const MissionData* left, const MissionData* right) {
    if (left == right) return false;
    if (!left || !right) return left != nullptr;
    if (left->type != right->type) return left->type == MissionType::Daily;
    if (left->type == MissionType::Achievement) {
        if (SeriesOrderOf(*left) != SeriesOrderOf(*right)) return SeriesOrderOf(*left) < SeriesOrderOf(*right);
        // A tier number below 1 counts as 1, so a mission without one ranks with the first tiers.
        const int leftTier = std::max(1, left->achievementTier), rightTier = std::max(1, right->achievementTier);
        if (leftTier != rightTier) return leftTier < rightTier;
    }
    return left->missionId < right->missionId;
}

// Asks only whether an entry exists, not how far the mission has got.
bool HasMissionProgressEntry(const PlayerProfile* profile, std::string_view missionId) {
    if (!profile || missionId.empty()) return false;
    return std::ranges::any_of(profile->missionProgress,
                               [&](const MissionProgress& entry) { return entry.missionId == missionId; });
}

namespace {

// The tier a series shows, or null when it shows none.
const MissionData* VisibleTierOf(const std::vector<const MissionData*>& tiers, const PlayerProfile* profile,
                                 bool allowClientOnlyTiers) {
    // Walks the tiers in ascending order and returns the first unclaimed one whose predecessor is
    // claimed. With tier 1 claimed and tier 2 open, it returns tier 2. Without a profile nothing
    // counts as claimed, so tier 1 is shown.
    const MissionData* lastClaimed = nullptr;
    for (const MissionData* tier : tiers) {
        // From tier 2 on, the profile must hold a progress entry unless client-only tiers are
        // allowed. If it is missing, the series shows nothing, even when the tiers before it are
        // claimed.
        if (tier->achievementTier >= 2 && !allowClientOnlyTiers && !HasMissionProgressEntry(profile, tier->missionId))
            return nullptr;
        const bool required = !tier->requiredAchievementMissionId.empty();
        if (required && (!profile || !profile->IsMissionClaimed(tier->requiredAchievementMissionId))) break;
        if (!profile || !profile->IsMissionClaimed(tier->missionId)) return tier;
        lastClaimed = tier;
    }
    // A finished series keeps showing its last tier: with tier 5 of 5 claimed, that one is
    // returned. If the claimed tiers stop short of the count, nothing is shown.
    if (lastClaimed && std::max(1, lastClaimed->achievementTier) >= std::max(1, lastClaimed->achievementTierCount))
        return lastClaimed;
    return nullptr;
}

}  // namespace

std::vector<const MissionData*> GetVisibleAchievements(const std::vector<const MissionData*>& missions,
                                                       const PlayerProfile* profile, bool allowClientOnlyTiers) {
    std::vector<const MissionData*> achievements;
    for (const MissionData* mission : missions) {
        if (mission && mission->type == MissionType::Achievement) achievements.push_back(mission);
    }
    // The sort does two jobs: it puts the groups in series order and gives VisibleTierOf its tiers
    // from lowest to highest.
    std::ranges::sort(achievements, Compare);
    // A vector of pairs keeps the groups in the order they are first met; a map would reorder them
    // by key.
    std::vector<std::pair<std::string, std::vector<const MissionData*>>> groups;
    for (const MissionData* mission : achievements) {
        // An achievement without a series gets a key made from its own id, so unrelated ones don't
        // end up in one group.
        const std::string key =
            mission->achievementSeriesId.empty() ? "legacy:" + mission->missionId : mission->achievementSeriesId;
        auto group = std::ranges::find(groups, key, &decltype(groups)::value_type::first);
        if (group == groups.end()) group = groups.insert(groups.end(), {key, {}});
        group->second.push_back(mission);
    }
    std::vector<const MissionData*> visible;
    for (const auto& [key, tiers] : groups) {
        if (key.starts_with("legacy:")) {
            // These are shown whether claimed or not, and missions that share an id appear once.
            visible.push_back(tiers.front());
        } else if (const MissionData* tier = VisibleTierOf(tiers, profile, allowClientOnlyTiers)) {
            visible.push_back(tier);
        }
    }
    return visible;
}

}  // namespace qv::AchievementTierCatalog
