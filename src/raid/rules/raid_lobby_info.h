// What the lobby's GUILD DAMAGE and REWARD TIERS popups list: the guild's ranking and the raid's tiers with what each
// pays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/color.h"
#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_records.h"

namespace qv::RaidLobbyInfo {

inline constexpr int kMaxDamageRows = 30;
inline constexpr const char* kUpdating = "UPDATING...";
inline constexpr const char* kOfflineLastKnown = "OFFLINE - SHOWING LAST KNOWN";
inline constexpr const char* kCouldNotLoad = "COULD NOT LOAD RAID STATUS - CLOSE AND TRY AGAIN";

struct DamageRow {
    int rank = 0;
    std::string name;
    int64_t damage = 0;
    bool mine = false;
};

// The line that stands in for an empty ranking; empty when there are rows to show.
std::string DamagePlaceholder(const RaidStatusView* status);
// The strongest first, at most thirty.
std::vector<DamageRow> DamageRows(const RaidStatusView& status);

// The player's own damage in a raid under way; 0 while idle.
int64_t DamageForDisplay(const RaidStatusView* status);
// The raid's reward snapshot while one is under way, else the boss's tiers for the tier shown.
std::vector<RaidRewardTier> RewardTiersFor(const RaidStatusView* status, const RaidBossDefinition* boss,
                                           RaidDifficulty selected);

// The lobby's state line: what the raid is doing, its countdown, and whether this account may take part.
std::string StateText(const RaidStatusView& status, int64_t nowTicks);

// When the state line's countdown runs out, so that the lobby reads the status again; 0 when nothing is counted down.
int64_t CountdownTargetTicks(const RaidStatusView* status);

// ATTACK's label for the reason that blocks it, or "ATTACK".
std::string AttackButtonLabel(const RaidStatusView* status, const std::string& reason, int64_t nowTicks);
// The tiers the player has earned: the server's count while a raid with a reward snapshot runs, else those that the
// player's damage reaches.
int EarnedTiers(const RaidStatusView& status, const std::vector<RaidRewardTier>& tiers);
struct ClaimAction {
    bool shown = false;
    bool enabled = false;
};
// CLAIM REWARDS for the status; a claim under way keeps it shown.
ClaimAction ClaimActionFor(const RaidStatusView& status, const std::vector<RaidRewardTier>& tiers, bool claiming);

// The progress card: the player's damage, tiers, parties and cap, the next tier, and a note on what holds them back.
struct ProgressInputs {
    const RaidStatusView* status = nullptr;
    const RaidBossDefinition* boss = nullptr;
    RaidDifficulty selected = RaidDifficulty::Normal;
    bool quarantined = false;
    bool pending = false;
    int64_t nowTicks = 0;
};
std::string ProgressText(const ProgressInputs& in);
// "\nNext: Ember (150K)  ->  1x Duzoror", "\nAll tiers unlocked!", or nothing for no tiers.
std::string NextTierHint(const std::vector<RaidRewardTier>& tiers, int64_t damage);
std::string TierHeroShardSummary(const RaidRewardTier& tier);

// The shared pool's bar: "1.2M / 1.5M   (80%)", empty without a pool; red when empty through amber to green when full.
std::string HpBarText(int64_t remaining, int64_t full);
Color HpBarColor(float fraction);

enum class ChipKind { Gold, Item, DuzororShards, HeroShards };
struct RewardChip {
    ChipKind kind = ChipKind::Gold;
    ItemCategory category = ItemCategory::RelicShardEpic;
    std::string heroId;
    std::string amount;
};
// Gold always comes first, even when it is 0.
std::vector<RewardChip> ChipsOf(const RaidRewardTier& tier);
std::string ThresholdLine(const RaidRewardTier& tier);

}  // namespace qv::RaidLobbyInfo
