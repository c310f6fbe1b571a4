// The offline raid's attempts: who may fight, what an attempt may deal, and what it adds to the player's total.
#include <algorithm>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/random.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_context.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_schedule.h"

namespace qv {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// With no player loaded the list is empty, so a party naming heroes cannot pass the ownership
// check.
std::vector<std::string> OwnedNames() {
    const auto player = GameServices::Player();
    return player ? RaidAttemptRules::OwnedHeroNames(*player) : std::vector<std::string>{};
}

RaidContributionRecord LocalContribution(const std::optional<RaidContributionRecord>& stored) {
    return stored.value_or(RaidContributionRecord{.playerId = "local"});
}

// Takes the ticket by value and changes only the result fields, so a refusal still carries the
// tier and eligibility the caller filled in.
RaidAttemptTicket Refused(RaidAttemptTicket ticket, RaidErrorCode error, std::string message) {
    ticket.success = false;
    ticket.error = error;
    ticket.message = std::move(message);
    return ticket;
}

}  // namespace

// Merges two sources: heroes listed in the contribution are used up for as long as that raid is
// stored, while ledger locks run out by time and can reach across raids. A hero found in both
// appears once.
std::vector<std::string> LocalRaidBackend::UsedHeroes() {
    std::vector<std::string> used;
    if (auto contribution = LoadStoredRecord<RaidContributionRecord>(CONTRIB_KEY)) {
        for (const std::string& name : contribution->heroIdsUsed) {
            if (!name.empty() && !Contains(used, name)) used.push_back(name);
        }
    }
    LocalRaidPlayerLedger ledger =
        LoadStoredRecord<LocalRaidPlayerLedger>(PLAYER_LEDGER_KEY).value_or(LocalRaidPlayerLedger{});
    // Cleans only this local copy so that expired locks do not count. Nothing is saved here; Load
    // does the writing.
    ledger.Normalize(Clock::UtcNow().Ticks());
    for (const LocalRaidHeroLock& lock : ledger.heroLocks) {
        if (!Contains(used, lock.heroName)) used.push_back(lock.heroName);
    }
    return used;
}

// Describes the raid and the player's eligibility without granting anything. Begin calls it twice,
// since the answer changes once the party is reserved.
RaidAttemptTicket LocalRaidBackend::TicketFrom(const Loaded& loaded, int64_t now) const {
    RaidAttemptTicket ticket;
    if (loaded.raid) {
        ticket.difficultyTier = loaded.raid->difficultyTier;
        ticket.raidTierContractVersion = loaded.raid->raidTierContractVersion;
        ticket.raidTierCombatRevision = loaded.raid->raidTierCombatRevision;
    }
    const auto eligibility = loaded.ledger.EligibilityAt(loaded.raid ? &*loaded.raid : nullptr, now);
    ticket.raidParticipationPolicyVersion = RAID_PARTICIPATION_POLICY_VERSION;
    ticket.raidParticipationEligible = eligibility.eligible;
    ticket.raidParticipationBoundToCurrentCycle = eligibility.boundToCurrentCycle;
    ticket.nextRaidEligibleAtUtcTicks = eligibility.nextEligibleUtcTicks;
    return ticket;
}

// Returns the reason to refuse, or no value when the party may fight. It only reads its arguments,
// so the caller must pass lists that are up to date.
std::optional<std::string> LocalRaidBackend::PartyRefusal(const std::vector<std::string>& party,
                                                          const std::vector<std::string>& owned,
                                                          const std::vector<std::string>& used) const {
    const auto unused =
        std::count_if(owned.begin(), owned.end(), [&](const auto& name) { return !Contains(used, name); });
    // A party must be as large as possible: the maximum size, or all unused heroes when fewer are
    // left. With 2 unused heroes exactly 2 must be chosen, so a player cannot stretch a roster
    // over more attempts by sending smaller parties.
    const int wanted = static_cast<int>(std::min<int64_t>(RaidAttemptRules::MAX_PARTY_SIZE, unused));
    const auto canonical = RaidAttemptRules::CanonicalParty(party);
    // A party without a canonical form and one of the wrong size get the same answer, which tells
    // the player how many heroes to select.
    if (!canonical || static_cast<int>(canonical->size()) != wanted) {
        if (unused == 0) return "All owned heroes have already fought in this raid";
        return "Select " + std::to_string(wanted) + (wanted == 1 ? " unused hero" : " unused heroes") +
               " for this raid party";
    }
    // The size already fits here, so what remains is to find the first hero that is not owned or
    // has already fought.
    for (const std::string& name : *canonical) {
        if (!Contains(owned, name)) return name + " is not owned";
        if (Contains(used, name)) return name + " is locked for this raid";
    }
    return std::nullopt;
}

// Grants an attempt in a fixed order: raid state, eligibility, personal cap, party, then the
// reservation. Nothing is charged until all the checks pass. From then on the heroes and the
// attempt are spent, whether or not damage is ever submitted.
RaidAttemptTicket LocalRaidBackend::Begin(const std::vector<std::string>& selectedHeroIds) {
    const int64_t now = Clock::UtcNow().Ticks();
    Loaded loaded = Load(now);
    RaidAttemptTicket answer = TicketFrom(loaded, now);
    if (!loaded.raid || RaidSchedule::ResolveState(&*loaded.raid, loaded.boss, now) != RaidState::Active)
        return Refused(answer, RaidErrorCode::NoActiveRaid, "No active raid");
    if (!answer.raidParticipationEligible)
        return Refused(answer, RaidErrorCode::RaidParticipationCooldown,
                       "This account is committed to another guild raid for the 72-hour raid cadence");
    const RaidMetaRecord& raid = *loaded.raid;
    RaidContributionRecord contribution = LocalContribution(loaded.contribution);
    const int64_t personalCap = RaidAttemptRules::PersonalCap(raid);
    // With a cap of 1000 and 400 dealt, 600 are left; a total above the cap also counts as 0 left.
    const int64_t personalLeft = std::max<int64_t>(0, personalCap - contribution.totalDamage);
    if (personalLeft == 0) {
        answer.personalDamageCap = personalCap;
        return Refused(answer, RaidErrorCode::PersonalDamageCapReached,
                       "Your personal raid damage cap has been reached");
    }
    const std::vector<std::string> owned = OwnedNames();
    const std::vector<std::string> used = UsedHeroes();
    if (auto refusal = PartyRefusal(selectedHeroIds, owned, used))
        return Refused(answer, RaidErrorCode::Success, *refusal);
    // PartyRefusal has turned away parties without a canonical form, so the optional holds a value
    // here.
    const std::vector<std::string> party = *RaidAttemptRules::CanonicalParty(selectedHeroIds);

    const auto player = GameServices::Player();
    const int64_t power = player ? RaidAttemptRules::ComputeTrustedPartyPower(*player, party) : 1;
    const int64_t cap = RaidAttemptRules::AttemptDamageCap(raid, power);
    // The player is the only contributor, so the pool is reduced by this one total.
    const int64_t remainingPool = std::max<int64_t>(0, raid.maxPoolHP - contribution.totalDamage);
    const std::string ticket = "local_raid_" + Guid::New();
    // Changes the ledger in memory and may throw, so it stands before the first save: a failed
    // reservation leaves the stored records as they were.
    loaded.ledger.Reserve(raid, party, ticket, now);
    // Groups the ledger and contribution saves, so that hero locks and the attempt count are
    // stored together.
    Prefs::Batch batch;
    contribution.heroIdsUsed.insert(contribution.heroIdsUsed.end(), party.begin(), party.end());
    contribution.attempts += 1;
    contribution.lastUpdatedUtc = Clock::UtcNow().ToIso();
    SaveStoredRecord(PLAYER_LEDGER_KEY, loaded.ledger);
    SaveStoredRecord(CONTRIB_KEY, contribution);
    // Replaces any earlier open ticket, so only the latest attempt can be submitted. The cap is
    // kept here because Submit must not depend on a limit handed back by the caller.
    _activeAttemptTicket = ticket;
    _activeAttemptDamageCap = cap;

    const auto unused =
        std::count_if(owned.begin(), owned.end(), [&](const auto& name) { return !Contains(used, name); });
    // Built again after the reservation, so the granted ticket shows the window that Reserve may
    // just have opened.
    RaidAttemptTicket granted = TicketFrom(loaded, now);
    granted.success = true;
    granted.ticket = ticket;
    granted.damageCap = granted.dynamicDamageCap = cap;
    granted.partyPower = power;
    granted.remainingPoolHP = granted.startRemainingPoolHP = remainingPool;
    // A pool below 1 would make the division meaningless and gives 0. With 250 left of 1000 the
    // fraction is 0.25.
    granted.startPoolFraction = raid.maxPoolHP < 1 ? 0 : static_cast<double>(remainingPool) / raid.maxPoolHP;
    // The used list was read before the reservation, so this party is still counted as unused and
    // has to be subtracted: 8 unused heroes and a party of 3 leave 5 to count attempts from.
    granted.attemptsRemaining =
        RaidAttemptRules::AttemptsFor(static_cast<int>(std::max<int64_t>(0, unused - party.size())));
    static_cast<RaidCapPolicy&>(granted) = raid;
    granted.personalDamageCap = personalCap;
    // The amount left before this attempt, as no damage has been dealt yet.
    granted.personalDamageRemaining = personalLeft;
    return granted;
}

// Adds the accepted part of the reported damage to the player's total and closes the ticket. The
// raid is resolved again, so an attempt begun in time is still refused if the raid is no longer
// active at submission.
RaidAttemptOutcome LocalRaidBackend::Submit(int64_t damageDealt) {
    const int64_t now = Clock::UtcNow().Ticks();
    Loaded loaded = Load(now);
    RaidAttemptOutcome outcome;
    if (!loaded.raid || RaidSchedule::ResolveState(&*loaded.raid, loaded.boss, now) != RaidState::Active) {
        outcome.message = "No active raid to attack";
        outcome.failureDisposition = RaidSubmitFailureDisposition::Terminal;
        return outcome;
    }
    RaidMetaRecord& raid = *loaded.raid;
    RaidContributionRecord contribution = LocalContribution(loaded.contribution);
    // The open ticket must exist and match the one in the raid context. It is cleared below, so
    // submitting the same attempt twice ends here the second time.
    if (_activeAttemptTicket.empty() || RaidContext::AttemptTicket() != _activeAttemptTicket) {
        outcome.message = "Raid attempt ticket is invalid or already submitted";
        outcome.failureDisposition = RaidSubmitFailureDisposition::Terminal;
        return outcome;
    }
    Prefs::Batch batch;
    const int64_t before = contribution.totalDamage;
    // The reported figure is not added directly: the attempt cap from Begin and the total so far
    // go in as limits, and only the accepted damage counts.
    const auto accepted = RaidAttemptRules::AcceptDamage(raid, damageDealt, _activeAttemptDamageCap, before);
    contribution.totalDamage += accepted.damage;
    contribution.lastUpdatedUtc = Clock::UtcNow().ToIso();
    SaveStoredRecord(CONTRIB_KEY, contribution);
    _activeAttemptTicket.clear();
    _activeAttemptDamageCap = 0;

    const int64_t personalCap = RaidAttemptRules::PersonalCap(raid);
    outcome.success = true;
    outcome.damageDealt = accepted.damage;
    outcome.newPersonalTotal = contribution.totalDamage;
    outcome.newRemainingHP = std::max<int64_t>(0, raid.maxPoolHP - contribution.totalDamage);
    outcome.bossDefeated = contribution.totalDamage >= raid.maxPoolHP;
    // Only tiers gained by this attempt: if the old total unlocked 2 and the new one unlocks 5,
    // the result is 3.
    outcome.newTiersUnlocked = RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, contribution.totalDamage) -
                               RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, before);
    static_cast<RaidCapPolicy&>(outcome) = raid;
    outcome.personalDamageCap = personalCap;
    outcome.personalDamageBefore = before;
    outcome.personalDamageRemainingBefore = accepted.remainingBefore;
    outcome.personalDamageRemaining = std::max<int64_t>(0, personalCap - contribution.totalDamage);
    outcome.personalCapClipped = accepted.personalCapClipped;
    // RecordKill sets the state to Cooldown, so this test keeps one raid from being counted as a
    // second kill.
    if (outcome.bossDefeated && raid.state != static_cast<int>(RaidState::Cooldown)) RecordKill(raid, outcome);
    return outcome;
}

// Runs inside the batch opened by Submit, so the kill count and raid state are stored along with
// the damage.
void LocalRaidBackend::RecordKill(RaidMetaRecord& raid, RaidAttemptOutcome& outcome) {
    // This counter is what unlocks Hard, so only Normal raids raise it. A negative stored value
    // restarts from 0 and becomes 1.
    if (raid.difficultyTier == RaidDifficulty::Normal)
        Prefs::SetInt(NORMAL_DUZEZO_KILLS_KEY, std::max(0, Prefs::GetInt(NORMAL_DUZEZO_KILLS_KEY)) + 1);
    // The flag is saved with the raid, so the guild XP is reported for one submission only.
    if (!raid.guildXpGranted && raid.guildXpReward > 0) {
        outcome.guildXpAwarded = raid.guildXpReward;
        raid.guildXpGranted = true;
    }
    // Only the state moves; the stored cooldown end is left alone, unlike in End.
    raid.state = static_cast<int>(RaidState::Cooldown);
    SaveStoredRecord(META_KEY, raid);
}

}  // namespace qv
