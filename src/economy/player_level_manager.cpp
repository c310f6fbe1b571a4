/*
 * Turns XP into levels on the current player's profile and tells the rest of the game about it. XP
 * counted on the device runs through ProcessXp, which adds the amount, lets PlayerLevelRules work
 * out the levels, then raises events and saves as its Processing flags say. A server snapshot
 * skips that calculation: the profile is overwritten, compared with its earlier values, and the
 * differences are announced. Both paths share the three events at the end of the file, where the
 * popup queue listens for finished batches.
 */
#include "economy/player_level_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/battle_records.h"
#include "economy/energy_manager.h"

namespace qv::PlayerLevelManager {
namespace {

// How the callers of ProcessXp differ: AddXp and ProcessPendingLevelUps set both flags, while
// AddProjectedXp clears `confirmed` and leaves `notify` to its caller.
struct Processing {
    std::string_view label;
    bool confirmed;  // saved and reported, where projected XP is neither
    bool notify;
};

// Stands in for a level without a reward, so that its analytics event carries the same fields as
// any other.
PlayerLevelReward EmptyReward(int level) { return {.level = level, .maxEnergyIncrease = 0, .fullRefill = false}; }

// `xpAwarded` is the amount of the whole call, not the share of this level. If 500 XP brings two
// levels, both events say 500, so adding them up would count it twice; pending level-ups report 0.
void TrackLevelUp(const PlayerLevelReward& reward, int64_t xpAwarded) {
    AnalyticsTracker::Track("player_level_up", {{"new_level", reward.level},
                                                {"xp_awarded", xpAwarded},
                                                {"reward_gold", reward.gold},
                                                {"reward_gems", reward.gems},
                                                {"max_energy_increase", reward.maxEnergyIncrease},
                                                {"reward_item_key", reward.itemKey},
                                                {"reward_item_amount", reward.itemAmount}});
}

PlayerLevelUpSummary GainLevels(PlayerProfile& profile, const PlayerLevelData& data, int64_t xpAwarded,
                                const Processing& how) {
    // The callback runs inside the rules' own loop, so OnLeveledUp subscribers are called before
    // ProcessXp raises OnXpChanged and before it saves. The two flags are independent: a silent
    // run could still be tracked.
    return PlayerLevelRules::GainLevels(profile, data, Clock::UtcNow(),
                                        [&](int level, const PlayerLevelReward* reward) {
                                            if (how.confirmed)
                                                TrackLevelUp(reward ? *reward : EmptyReward(level), xpAwarded);
                                            if (how.notify) OnLeveledUp().Raise(level, reward);
                                        });
}

// An amount of 0 means "add nothing, but take the levels that the stored XP already pays for".
// Every early return comes before the XP is touched, so a missing player or missing level data
// leaves the profile as it was.
void ProcessXp(int64_t amount, const Processing& how) {
    const auto profile = GameServices::Player();
    if (!profile) {
        if (amount > 0) Log::Warning("[PlayerLevelManager] No CurrentPlayer - XP not awarded");
        return;
    }
    const PlayerLevelData* data = PlayerLevelDatabase::GetActive();
    if (!data) {
        Log::Error("[PlayerLevelManager] No PlayerLevelData! Singleton AND Resources fallback both failed. Asset must "
                   "exist at Assets/Resources/PlayerLevel/.");
        return;
    }
    // At the top level further XP is dropped, not stored.
    if (profile->playerLevel >= data->maxLevel) return;

    if (amount > 0) {
        Log::Info("[PlayerLevelManager] AddXp({}) | before: Lv{} xp={}", amount, profile->playerLevel,
                  profile->experience);
        // Adds no more than still fits into 64 bits: with 10 left below the maximum, an award of
        // 50 adds 10. Negative stored XP counts as 0 here, because adding a positive amount to it
        // cannot overflow.
        profile->experience +=
            std::min(amount, std::numeric_limits<int64_t>::max() - std::max<int64_t>(0, profile->experience));
    }
    const PlayerLevelUpSummary summary = GainLevels(*profile, *data, amount, how);
    // A pending run that gained nothing ends here, without events or a save.
    if (amount == 0 && summary.LevelsGained() == 0) return;

    if (how.notify) {
        OnXpChanged().Raise();
        if (summary.LevelsGained() > 0) OnLevelUpBatchCompleted().Raise(summary);
    }
    // Saving comes after the levels are gained and the events are raised, so the profile is
    // written once per run, however many levels it brought.
    if (how.confirmed) GameServices::SavePlayer();
    Log::Info("[PlayerLevelManager] {} DONE | after: Lv{} xp={} levelsGained={}", how.label, profile->playerLevel,
              profile->experience, summary.LevelsGained());
}

// The snapshot already holds the reward's effect; this only tells of it.
void AnnounceServerLevelUp(const PlayerProfile& profile, int previousLevel, const ServerLevelRewardSummary& server) {
    // Negative numbers from the server are reported as 0. The reward covers the whole jump: going
    // from level 10 to 13 gives one analytics event and one OnLeveledUp with 13, where the device
    // path reports each level.
    const PlayerLevelReward reward{.level = profile.playerLevel,
                                   .gold = std::max(0, server.gold),
                                   .gems = std::max(0, server.gems),
                                   .maxEnergyIncrease = std::max(0, server.maxEnergyIncrease),
                                   .fullRefill = server.fullRefill,
                                   .itemKey = server.itemKey,
                                   .itemAmount = std::max(0, server.itemAmount)};
    const PlayerLevelUpSummary summary{previousLevel, profile.playerLevel, reward};
    // The curve version is the server's if it is at least 1, otherwise the profile's, but never
    // below 1: server 0 and profile 2 give 2, and 0 with 0 gives 1.
    AnalyticsTracker::Track(
        "player_level_up_batch",
        {{"previous_level", previousLevel},
         {"new_level", summary.newLevel},
         {"levels_gained", summary.LevelsGained()},
         {"server_authoritative", true},
         {"reward_gems", reward.gems},
         {"reward_gold", reward.gold},
         {"reward_energy", reward.maxEnergyIncrease},
         {"reward_full_refill", reward.fullRefill},
         {"reward_items", reward.HasItem() ? fmt::format("{}:{}", reward.itemKey, reward.itemAmount) : ""},
         {"reward_item_key", reward.itemKey},
         {"reward_item_amount", reward.itemAmount},
         {"xp_curve_version", server.xpCurveVersion >= 1 ? server.xpCurveVersion : std::max(1, profile.xpCurveVersion)},
         {"xp_source", server.xpSource},
         {"first_level_60", server.firstLevel60},
         {"first_level_120", server.firstLevel120},
         {"account_age_days", std::max(0, server.accountAgeDays)},
         {"account_age_basis", server.accountAgeBasis}});
    OnLeveledUp().Raise(summary.newLevel, &reward);
    OnLevelUpBatchCompleted().Raise(summary);
}

}  // namespace

void AddXp(int64_t amount) {
    // Zero has to stop here, since ProcessXp would take it as a request for pending level-ups.
    if (amount <= 0) {
        Log::Info("[PlayerLevelManager] AddXp called with amount={} - ignored", amount);
        return;
    }
    ProcessXp(amount, {.label = "AddXp", .confirmed = true, .notify = true});
}

void AddProjectedXp(int64_t amount, bool notify) {
    if (amount > 0) ProcessXp(amount, {.label = "AddProjectedXp", .confirmed = false, .notify = notify});
}

void ProcessPendingLevelUps() { ProcessXp(0, {.label = "ProcessPendingLevelUps", .confirmed = true, .notify = true}); }

// Neither saves nor raises events; a caller that gets true has a changed profile to deal with.
// False means either that the curve is current or that the level data is missing. In the second
// case the old version number stays, so a later call can still convert.
bool EnsureCurrentXpCurve(PlayerProfile& profile) {
    constexpr int kCurrent = PlayerLevelData::CurrentCurveVersion;
    if (PlayerLevelData::NormalizeCurveVersion(profile.xpCurveVersion) == kCurrent) return false;
    const PlayerLevelData* data = PlayerLevelDatabase::GetActive();
    if (!data) return false;
    // Convert before the version is overwritten, because the conversion needs the old number as
    // its starting point.
    profile.experience =
        data->ConvertXpPreservingProgress(profile.playerLevel, profile.experience, profile.xpCurveVersion, kCurrent);
    profile.xpCurveVersion = kCurrent;
    return true;
}

void ApplyAuthoritativeSnapshot(const TrustedProfileSnapshot& snapshot,
                                const std::optional<ServerLevelRewardSummary>& rewardSummary) {
    const auto profile = GameServices::Player();
    if (!profile || !snapshot.success) return;

    // Both lambdas return copies of the values, so what is taken before the snapshot does not
    // change along with the profile. A new curve version alone also counts as an XP change.
    const auto xp = [&] { return std::tuple(profile->playerLevel, profile->experience, profile->xpCurveVersion); };
    const auto energy = [&] { return std::pair(profile->energy, profile->maxEnergy); };
    const int previousLevel = profile->playerLevel;
    const auto previousXp = xp();
    const auto previousEnergy = energy();
    profile->ApplyTrustedSnapshot(snapshot);

    if (xp() != previousXp) OnXpChanged().Raise();
    if (energy() != previousEnergy) EnergyManager::NotifyAuthoritativeChanged();
    // A level that stays or drops is taken over without an announcement. Without a reward summary,
    // a default one is announced.
    if (profile->playerLevel > previousLevel) {
        AnnounceServerLevelUp(*profile, previousLevel, rewardSummary.value_or(ServerLevelRewardSummary{}));
    }
}

int64_t GetCurrentLevelXpFraction(float fraction) {
    const auto profile = GameServices::Player();
    const PlayerLevelData* data = profile && fraction > 0 ? PlayerLevelDatabase::GetActive() : nullptr;
    const std::optional<int64_t> need = data ? PlayerLevelRules::XpNeeded(*data, *profile) : std::nullopt;
    if (!need) return 0;
    // Rounds up: 250 XP at 0.25 is 62.5 and gives 63. Once the rules name a need, the result is at
    // least 1; 0 is kept for a fraction that is not positive, or a missing player, level data or
    // need.
    return std::max<int64_t>(1, RoundToInt64(std::ceil(static_cast<float>(*need) * fraction)));
}

// A static inside the function is built on first use, so subscribers may register during start-up
// in any order. The other two events work the same way.
Event<int, const PlayerLevelReward*>& OnLeveledUp() {
    static Event<int, const PlayerLevelReward*> event;
    return event;
}

Event<const PlayerLevelUpSummary&>& OnLevelUpBatchCompleted() {
    static Event<const PlayerLevelUpSummary&> event;
    return event;
}

// Raised after OnLeveledUp for device XP but before it for a snapshot. The batch event follows
// both on either path.
Event<>& OnXpChanged() {
    static Event<> event;
    return event;
}

}  // namespace qv::PlayerLevelManager
