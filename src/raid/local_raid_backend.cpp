/*
 * Runs the stored raid from start to cooldown and builds the status shown for it. Load reads the
 * raid, contribution and ledger records and writes its repairs back, so that status and start
 * decide on the same tidied data. Start replaces the raid and contribution records once unclaimed
 * earnings are set aside, and End moves the raid to cooldown. The status is filled in steps whose
 * order matters, because later steps overwrite earlier values. The async methods do their work
 * before they return and wrap a finished result in a task.
 */
#include "raid/local_raid_backend.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_schedule.h"
#include "raid/rules/raid_start_rules.h"

namespace qv {

namespace {

// Shared by the status view and the refusal in Start, so the player reads the same reason in both
// places.
constexpr const char* kHardLockedMessage = "Defeat Normal Duzezo once to unlock Hard for this guild.";

// A negative stored count reads as 0, so the unlock tests here and in Start see either no kills or
// a positive number.
int NormalKills() { return std::max(0, Prefs::GetInt(LocalRaidBackend::NORMAL_DUZEZO_KILLS_KEY)); }

const RaidBossDefinition* BossOf(const std::optional<RaidMetaRecord>& raid) {
    return raid ? RaidBossDatabase::GetById(raid->raidBossId) : nullptr;
}

// Fills the values that hold even when no raid is stored. It must run before FillStatusOfRaid,
// which replaces the contract version, and a non-empty combat revision, with those of the raid
// itself. With 0 kills the view carries the lock reason and message; from 1 kill on both keep
// their defaults.
void FillHardTier(RaidStatusView& view) {
    view.isLeader = true;
    view.raidTierContractVersion = RaidDifficultyContract::Version;
    view.raidTierCombatRevision = RaidDifficultyContract::HardCombatRevision;
    view.hardTierAvailable = true;
    view.normalDuzezoKills = NormalKills();
    view.hardTierUnlocked = view.normalDuzezoKills > 0;
    if (!view.hardTierUnlocked) {
        view.hardTierUnlockReason = "normal_duzezo_defeat_required";
        view.hardTierUnlockMessage = kHardLockedMessage;
    }
    view.guildMemberCount = 1;
}

}  // namespace

// Reads the stored records and repairs them on the way, so even a status query can write to the
// store. The result is a copy: a caller that changes it has to save the record again.
LocalRaidBackend::Loaded LocalRaidBackend::Load(int64_t now) {
    Loaded loaded;
    loaded.raid = LoadStoredRecord<RaidMetaRecord>(META_KEY);
    loaded.contribution = LoadStoredRecord<RaidContributionRecord>(CONTRIB_KEY);
    std::optional<LocalRaidPlayerLedger> ledger = LoadStoredRecord<LocalRaidPlayerLedger>(PLAYER_LEDGER_KEY);
    loaded.ledger = ledger.value_or(LocalRaidPlayerLedger{});
    // Normalize runs first, so the ledger is cleaned in either case. It is written back when
    // something changed or when none was stored yet, which creates the record on first use.
    if (loaded.ledger.Normalize(now) || !ledger) SaveStoredRecord(PLAYER_LEDGER_KEY, loaded.ledger);
    loaded.boss = BossOf(loaded.raid);
    // Rewards are computed from figures stored in the raid record, so a snapshot filled in here is
    // saved at once and later reads find the same figures.
    if (loaded.raid &&
        RaidRewards::EnsureRewardSnapshot(*loaded.raid, loaded.boss, GuildRewardBonuses::GetGoldBonusPercent()))
        SaveStoredRecord(META_KEY, *loaded.raid);
    return loaded;
}

RaidStatusView LocalRaidBackend::Status() {
    const int64_t now = Clock::UtcNow().Ticks();
    Loaded loaded = Load(now);
    RaidStatusView view;
    FillHardTier(view);
    view.raidParticipationPolicyVersion = RAID_PARTICIPATION_POLICY_VERSION;
    // A null raid is allowed here: eligibility then depends on the participation window alone, and
    // the player cannot be bound to a current cycle.
    const auto eligibility = loaded.ledger.EligibilityAt(loaded.raid ? &*loaded.raid : nullptr, now);
    view.raidParticipationEligible = eligibility.eligible;
    view.raidParticipationBoundToCurrentCycle = eligibility.boundToCurrentCycle;
    view.nextRaidEligibleAtUtcTicks = eligibility.nextEligibleUtcTicks;
    const std::vector<std::string> owned =
        GameServices::Player() ? RaidAttemptRules::OwnedHeroNames(*GameServices::Player()) : std::vector<std::string>{};
    const std::vector<std::string> used = UsedHeroes();
    // Counts owned heroes missing from the used list instead of subtracting the two sizes, because
    // the used list may name heroes the player does not own. With 7 owned and 5 of them used, the
    // maximum comes from 7 and the remaining attempts from 2.
    const auto unused = std::count_if(owned.begin(), owned.end(), [&](const std::string& name) {
        return std::find(used.begin(), used.end(), name) == used.end();
    });
    view.maxAttempts = RaidAttemptRules::AttemptsFor(static_cast<int>(owned.size()));
    view.myAttemptsRemaining = RaidAttemptRules::AttemptsFor(static_cast<int>(unused));
    // The attempts must be set before this call, since it zeroes them once the personal cap is
    // used up.
    if (loaded.raid) FillStatusOfRaid(view, loaded, now);
    // Comes after the hero count, so a player bound to another cycle sees 0 attempts however many
    // heroes are free.
    if (!view.raidParticipationEligible) view.myAttemptsRemaining = 0;
    FillPendingClaims(view);
    return view;
}

// Requires a stored raid, as it dereferences the optional without a test. The boss may be null and
// the contribution may be absent, in which case the damage counts as 0.
void LocalRaidBackend::FillStatusOfRaid(RaidStatusView& view, Loaded& loaded, int64_t now) {
    const RaidMetaRecord& raid = *loaded.raid;
    view.raidBossId = raid.raidBossId;
    // Any stored tier other than Hard is shown as Normal, and the contributor target follows the
    // tier chosen here.
    view.difficultyTier = raid.difficultyTier == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    view.targetContributorCount = view.difficultyTier == RaidDifficulty::Hard ? view.hardTargetContributorCount
                                                                              : view.normalTargetContributorCount;
    view.raidTierContractVersion = std::max(1, raid.raidTierContractVersion);
    // A raid stored without a combat revision keeps the one FillHardTier put in the view.
    if (!raid.raidTierCombatRevision.empty()) view.raidTierCombatRevision = raid.raidTierCombatRevision;
    view.maxPoolHP = raid.maxPoolHP;
    view.startedByName = raid.startedByName;
    view.startedAtUtcTicks = raid.startedAtUtcTicks;
    view.activeEndsUtcTicks = raid.activeEndsUtcTicks;
    view.cooldownEndsUtcTicks = raid.cooldownEndsUtcTicks;
    view.prepEndsUtcTicks = RaidSchedule::PrepEndsTicks(raid, loaded.boss);
    view.state = RaidSchedule::ResolveState(&raid, loaded.boss, now);
    // Assigns just the base part of the view, which copies the raid's whole cap policy and leaves
    // the other status fields alone.
    static_cast<RaidCapPolicy&>(view) = raid;
    view.personalDamageCap = RaidAttemptRules::PersonalCap(raid);
    view.rewardSnapshotAvailable = RaidRewards::HasValidRewardSnapshot(raid);
    static_cast<RaidRewardSnapshot&>(view) = raid;
    // These limits follow the snapshot copy so that they have the last word: a stored bonus of -5
    // is shown as 0, and a gold percentage of 45 as 30.
    view.killBonusGoldSnapshot = std::max(0, raid.killBonusGoldSnapshot);
    view.killBonusDuzororShardsSnapshot = std::max(0, raid.killBonusDuzororShardsSnapshot);
    view.killBonusFeaturedHeroShardsSnapshot = std::max(0, raid.killBonusFeaturedHeroShardsSnapshot);
    view.rewardGoldBonusPercent = std::clamp(raid.rewardGoldBonusPercent, 0, 30);
    const int64_t damage = loaded.contribution ? loaded.contribution->totalDamage : 0;
    if (loaded.contribution) {
        view.contributions = {*loaded.contribution};
        view.myContribution = loaded.contribution;
    }
    view.totalDamage = damage;
    view.myEarnedTiers = RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, damage);
    // Damage above the cap leaves 0, not a negative rest: a cap of 1000 with 1200 dealt gives 0,
    // and the next step then removes the remaining attempts.
    view.personalDamageRemaining = std::max<int64_t>(0, view.personalDamageCap - damage);
    if (view.personalDamageCap > 0 && view.personalDamageRemaining == 0) view.myAttemptsRemaining = 0;
}

RaidOpResult LocalRaidBackend::Start(const std::string& raidBossId, RaidDifficulty difficulty, bool confirmHardStart) {
    const int64_t now = Clock::UtcNow().Ticks();
    const bool hard = difficulty == RaidDifficulty::Hard;
    // Both Hard checks come before Load, so these two refusals leave the store untouched and the
    // caller can ask again with the confirmation set.
    if (hard && NormalKills() < 1) return RaidOpResult::Fail(RaidErrorCode::HardTierLocked, kHardLockedMessage);
    if (hard && !confirmHardStart)
        return RaidOpResult::Fail(RaidErrorCode::HardStartConfirmationRequired,
                                  "Confirm Hard Duzezo before committing the guild to its 72-hour raid cadence.");
    Loaded loaded = Load(now);
    const RaidState state = RaidSchedule::ResolveState(loaded.raid ? &*loaded.raid : nullptr, loaded.boss, now);
    if (state == RaidState::Preparing || state == RaidState::Active)
        return RaidOpResult::Fail(RaidErrorCode::RaidAlreadyActive, "A raid is already running");
    // The bypass is read from the boss of the stored raid, not from the boss requested for the new
    // one.
    if (state == RaidState::Cooldown && !(loaded.boss && loaded.boss->testBypassTimers))
        return RaidOpResult::Fail(RaidErrorCode::InCooldown, "The raid is still on cooldown");
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(raidBossId);
    // An unknown id falls back to the default boss; the start fails only if there is no default
    // either.
    if (!boss) boss = RaidBossDatabase::Default();
    if (!boss) return RaidOpResult::Fail(RaidErrorCode::Unknown, "Raid boss definition not found");
    // Must run before the two saves below, which overwrite the records that prove what the player
    // earned.
    KeepUnclaimedRewards(loaded);

    const auto player = GameServices::Player();
    const RaidMetaRecord raid =
        RaidStartRules::NewRaid({.boss = boss,
                                 .tier = hard ? RaidDifficulty::Hard : RaidDifficulty::Normal,
                                 .startedByName = player && !player->displayName.empty() ? player->displayName : "You",
                                 .capPolicySource = "local-raid-asset-snapshot",
                                 .guildGoldBonusPercent = GuildRewardBonuses::GetGoldBonusPercent(),
                                 .now = now});
    SaveStoredRecord(META_KEY, raid);
    // A fresh contribution starts the damage, claims and list of used heroes anew. Hero locks live
    // in the ledger and are not cleared, so a hero can stay locked into the new raid.
    SaveStoredRecord(CONTRIB_KEY, RaidContributionRecord{.playerId = "local", .playerName = raid.startedByName});
    // Drops any open attempt, so a ticket issued in the previous raid cannot add damage to this
    // one.
    _activeAttemptTicket.clear();
    _activeAttemptDamageCap = 0;
    return RaidOpResult::Ok(hard ? "Hard raid started" : "Raid started");
}

// Ends the raid early without touching the contribution, so its earnings can still be claimed. The
// cooldown is counted from now; if the boss is unknown or bypasses timers, the stored cooldown end
// stays as it was.
RaidOpResult LocalRaidBackend::End() {
    std::optional<RaidMetaRecord> raid = LoadStoredRecord<RaidMetaRecord>(META_KEY);
    if (!raid) return RaidOpResult::Fail(RaidErrorCode::NoActiveRaid);
    raid->state = static_cast<int>(RaidState::Cooldown);
    const RaidBossDefinition* boss = RaidBossDatabase::GetById(raid->raidBossId);
    if (boss && !boss->testBypassTimers)
        raid->cooldownEndsUtcTicks = Clock::UtcNow().Ticks() + RaidSchedule::SecondsToTicks(boss->CooldownSeconds());
    SaveStoredRecord(META_KEY, *raid);
    return RaidOpResult::Ok("Raid ended");
}

Task<std::shared_ptr<RaidStatusView>> LocalRaidBackend::GetStatusAsync() {
    return FromResult(std::make_shared<RaidStatusView>(Status()));
}
Task<RaidOpResult> LocalRaidBackend::StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty, bool confirm) {
    return FromResult(Start(raidBossId, difficulty, confirm));
}
Task<RaidAttemptTicket> LocalRaidBackend::BeginAttemptAsync(std::vector<std::string> selectedHeroIds) {
    return FromResult(Begin(selectedHeroIds));
}
// The hero list is ignored because Begin has already recorded and locked the party.
Task<RaidAttemptOutcome> LocalRaidBackend::SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string>) {
    return FromResult(Submit(damageDealt));
}
Task<std::vector<std::string>> LocalRaidBackend::GetUsedHeroIdsAsync() { return FromResult(UsedHeroes()); }
Task<RaidClaimResult> LocalRaidBackend::ClaimRewardsAsync(const RaidBossDefinition* boss) {
    return FromResult(Claim(boss));
}
Task<RaidOpResult> LocalRaidBackend::EndRaidAsync() { return FromResult(End()); }

}  // namespace qv
