// A member's attempt on the guild's raid: the party and its power as the service knows them, the ticket that binds
// the attempt, and the damage that it adds to the shared pool, within its caps. The damage is the service's own: it
// plays the fight again from the seed, the party and the pool that the begin froze and the game's commands, and a
// figure that its run does not reach is refused.
#include <algorithm>

#include "base/format.h"
#include "base/random.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_rules.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "service/functions/fight_verdicts.h"
#include "service/functions/frozen_fights.h"
#include "service/functions/mission_progress.h"
#include "service/functions/raid_answers.h"
#include "service/functions/trusted_snapshot.h"
#include "service/functions/verdict_tally.h"
#include "service/social/guilds.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// An attempt is a battle of at most the boss's turn limit; one left open longer is closed with nothing.
constexpr int64_t kAttemptLifeTicks = 30LL * 60 * 10'000'000;
// 2,592,000,000,000 ticks at 10,000,000 a second are 259,200 seconds, the 72 hours that the
// refusal in BeginProblem speaks of.
constexpr int64_t kParticipationTicks = 2'592'000'000'000;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> Names(const Json& list) {
    std::vector<std::string> names;
    for (const Json& entry : list.Items()) names.push_back(entry.AsString());
    return names;
}

// An attempt is gone at its expiry tick itself, the same bound that RaidSubmitAttempt uses. Only
// the open attempt goes: its heroes stay in the contribution's heroIdsUsed and remain spent.
void DropExpired(GuildRaidRow& row, int64_t now) {
    std::erase_if(row.attempts, [now](const RaidOpenAttempt& a) { return now >= a.expiresUtcTicks; });
}

// Empty when the party may fight. The checks run from the general to the particular, so a player
// with no hero left is told that and not that the party has the wrong size.
std::optional<Json> PartyProblem(const std::vector<std::string>& party, const std::vector<std::string>& owned,
                                 const std::vector<std::string>& used) {
    const auto unused = std::count_if(owned.begin(), owned.end(), [&](const auto& n) { return !Contains(used, n); });
    if (unused == 0) return RaidRefusal("NoHeroesLeft", "All owned heroes have already fought in this raid");
    const auto canonical = RaidAttemptRules::CanonicalParty(party);
    // A full party is required while enough unused heroes remain, and exactly the rest after that:
    // with 10 owned and 8 used, 2 are unused, so wanted is the smaller of 2 and MAX_PARTY_SIZE.
    const int wanted = static_cast<int>(std::min<int64_t>(RaidAttemptRules::MAX_PARTY_SIZE, unused));
    if (!canonical || static_cast<int>(canonical->size()) != wanted)
        return RaidRefusal("InvalidParty", fmt::format("Select {} unused {} for this raid party", wanted,
                                                       wanted == 1 ? "hero" : "heroes"));
    // The first hero that fails decides the refusal. Ownership is checked before use, so a used
    // hero that is no longer owned is reported as not owned.
    for (const std::string& name : *canonical) {
        if (!Contains(owned, name)) return RaidRefusal("InvalidParty", name + " is not owned");
        if (Contains(used, name)) return RaidRefusal("HeroAlreadyUsed", name + " is locked for this raid");
    }
    return std::nullopt;
}

// The party by its heroes' ids, as a fight names its squad; a raid names them by their names.
std::vector<std::string> PartyIds(const PlayerProfile& profile, const std::vector<std::string>& party) {
    // An entry matches an owned hero by its id or by its definition's name, and the first match
    // wins. An entry with no match is skipped, so the result can be shorter than the party;
    // PartyProblem has already checked ownership by the time RaidBeginAttempt calls this.
    std::vector<std::string> ids;
    for (const std::string& name : party) {
        const auto owned = std::find_if(profile.ownedHeroes.begin(), profile.ownedHeroes.end(), [&](const auto& hero) {
            const HeroData* data = HeroDatabase::GetById(hero.heroId);
            return hero.heroId == name || (data && data->heroName == name);
        });
        if (owned != profile.ownedHeroes.end()) ids.push_back(owned->heroId);
    }
    return ids;
}

// Empty when the attempt may begin. The state is checked first because everything after it
// dereferences the raid. Expired attempts must be dropped from the row before this runs, or a
// member's lapsed attempt would still count as the one already running.
std::optional<Json> BeginProblem(FunctionCall& call, const RaidScope& scope, const RaidPlayerRow& player) {
    if (scope.state != RaidState::Active) return RaidRefusal("NoActiveRaid", "No active raid");
    const RaidMetaRecord& raid = *scope.row.raid;
    // The caller sends the tier it believes it is fighting; a mismatch means its view of the raid
    // is out of date.
    if (call.parameter["difficultyTier"].AsInt64() != static_cast<int>(raid.difficultyTier))
        return RaidRefusal("RaidTierMismatch", "The raid's difficulty changed. Return to the lobby.");
    if (!ParticipationEligible(player, &raid, scope.guild.id, call.now)) {
        Json refusal = RaidRefusal("RaidWindowBound",
                                   "This account is committed to another guild raid for the 72-hour raid cadence");
        // The refusal carries the participation fields too, so the caller learns from
        // nextRaidEligibleAtUtc when the window ends.
        SetParticipation(refusal, player, &raid, scope.guild.id, call.now);
        return refusal;
    }
    // The pool is compared as well as the state, so an emptied pool admits no new attempt even
    // while the state still reads Active.
    if (scope.row.totalDamage >= raid.maxPoolHP) return RaidRefusal("NoActiveRaid", "The raid boss has fallen");
    const RaidContributionRecord* mine = FindContribution(scope.row, call.playerId);
    // A member without a contribution has dealt nothing yet, so there is no total to hold against
    // the cap.
    if (mine && mine->totalDamage >= RaidAttemptRules::PersonalCap(raid))
        return RaidRefusal("PersonalDamageCapReached", "Your personal raid damage cap has been reached");
    for (const RaidOpenAttempt& open : scope.row.attempts) {
        if (open.playerId == call.playerId)
            return RaidRefusal("ActiveRaidAttempt", "Finish the raid attempt that is already running");
    }
    const std::vector<std::string> used = mine ? mine->heroIdsUsed : std::vector<std::string>{};
    return PartyProblem(Names(call.parameter["heroIds"]), RaidAttemptRules::OwnedHeroNames(call.profile), used);
}

// The damage cap and the boss's hit points each go out under two keys with the same value; a
// change to one key has to reach its twin. The pool fraction is guarded against division by zero:
// 250 left of 1,000 gives 0.25, and a maximum below 1 gives 0.
Json BeginAnswer(const RaidMetaRecord& raid, const RaidOpenAttempt& attempt, int64_t personalLeft, int remaining) {
    Json answer =
        Json::Object({{"ok", true},
                      {"ticket", attempt.ticket},
                      {"fightSeed", attempt.fightSeed},
                      {"difficultyTier", static_cast<int>(raid.difficultyTier)},
                      {"raidTierContractVersion", raid.raidTierContractVersion},
                      {"raidTierCombatRevision", raid.raidTierCombatRevision},
                      {"damageCap", attempt.damageCap},
                      {"dynamicCap", attempt.damageCap},
                      {"partyPower", attempt.partyPower},
                      {"remainingHP", attempt.startRemainingHP},
                      {"startRemainingHP", attempt.startRemainingHP},
                      {"startPoolFraction", raid.maxPoolHP < 1 ? 0.0
                                                               : static_cast<double>(attempt.startRemainingHP) /
                                                                     static_cast<double>(raid.maxPoolHP)},
                      {"attemptsRemaining", remaining},
                      {"personalDamageRemaining", personalLeft}});
    SetCapPolicy(answer, raid);
    return answer;
}

// Loads and locks, checks everything, and only then changes rows: the contribution, the open
// attempt, the participation window and the frozen fight. A refusal returns before any save, so it
// leaves the stored raid as it was, expired attempts included.
FunctionAnswer RaidBeginAttempt(FunctionCall& call) {
    auto scope = LoadRaidScope(call);
    if (!scope) return FunctionAnswer::Result(RaidRefusal("NoGuild", "Join a guild to raid."));
    DropExpired(scope->row, call.now.Ticks());
    RaidPlayerRow player = LoadRaidPlayer(call.store, call.playerId);
    if (auto problem = BeginProblem(call, *scope, player)) return FunctionAnswer::Result(std::move(*problem));

    const RaidMetaRecord& raid = *scope->row.raid;
    // Dereferencing is sound because PartyProblem refuses a party without a canonical form, and
    // the same parameter is read here.
    const std::vector<std::string> party = *RaidAttemptRules::CanonicalParty(Names(call.parameter["heroIds"]));
    const GuildMember* self = GuildRules::FindMember(scope->guild, call.playerId);
    // This reference is used until the answer is built, so no contribution may be added to the row
    // in between.
    RaidContributionRecord& mine = ContributionOf(scope->row, call.playerId, self ? self->name : call.playerId);
    const int64_t power = RaidAttemptRules::ComputeTrustedPartyPower(call.profile, party);
    // These figures are fixed for the whole attempt. Other members may lower the pool meanwhile,
    // but the submission is still judged against the hit points stored here. IssuedMs works the
    // start time back from the expiry, so both must use kAttemptLifeTicks.
    const RaidOpenAttempt attempt{.ticket = "r4_" + Guid::New(),
                                  .playerId = call.playerId,
                                  .heroIds = party,
                                  .damageCap = RaidAttemptRules::AttemptDamageCap(raid, power),
                                  .partyPower = power,
                                  .startRemainingHP = std::max<int64_t>(0, raid.maxPoolHP - scope->row.totalDamage),
                                  .expiresUtcTicks = call.now.Ticks() + kAttemptLifeTicks,
                                  .fightSeed = NewFightSeed()};
    // Heroes are spent when the attempt begins, not when it is submitted, so an abandoned or
    // refused attempt costs them all the same.
    mine.heroIdsUsed.insert(mine.heroIdsUsed.end(), party.begin(), party.end());
    mine.attempts += 1;
    mine.lastUpdatedUtc = call.now.ToIso();
    scope->row.attempts.push_back(attempt);
    // A window is opened only when the last one has lapsed. A live one was already found to belong
    // to this guild and cycle, and leaving it alone keeps a second attempt from pushing the 72
    // hours further out.
    if (call.now.Ticks() >= player.windowExpiresUtcTicks) {
        player.windowGuildId = scope->guild.id;
        player.windowCycleId = raid.startedAtUtcTicks;
        player.windowExpiresUtcTicks = call.now.Ticks() + kParticipationTicks;
        SaveRaidPlayer(call.store, call.playerId, player);
    }
    SaveGuildRaid(call.store, scope->guild.id, scope->row);
    // The fight is stored under the attempt's own ticket and seed, and RaidFightSetup reads it
    // back by that ticket when the submission is judged. The pool must be the attempt's
    // startRemainingHP, since SubmissionProblem and CountWonFight measure the claim against that
    // same figure.
    FrozenFight fight = FreezeFight(call.profile, attempt.ticket, attempt.fightSeed, PartyIds(call.profile, party));
    fight.raidBossId = raid.raidBossId;
    fight.raidTier = static_cast<int>(raid.difficultyTier);
    fight.raidPoolHp = attempt.startRemainingHP;
    fight.raidMaxPoolHp = raid.maxPoolHP;
    SaveFrozenFight(call.store, kRaidFights, call.playerId, fight);

    // Counted after this party was added to heroIdsUsed, so the attempts remaining are those after
    // this one: 10 owned with 3 just fielded leaves 7 to count from.
    const std::vector<std::string> owned = RaidAttemptRules::OwnedHeroNames(call.profile);
    const auto unused =
        std::count_if(owned.begin(), owned.end(), [&](const auto& n) { return !Contains(mine.heroIdsUsed, n); });
    const int64_t personalLeft = std::max<int64_t>(0, RaidAttemptRules::PersonalCap(raid) - mine.totalDamage);
    Json answer = BeginAnswer(raid, attempt, personalLeft, RaidAttemptRules::AttemptsFor(static_cast<int>(unused)));
    SetParticipation(answer, player, &raid, scope->guild.id, call.now);
    return FunctionAnswer::Result(std::move(answer));
}

// The boss's hit points when the attempt began bound what the battle could take from it; a figure above them, or one
// for another party, was not fought.
std::optional<Json> SubmissionProblem(const RaidOpenAttempt& attempt, int64_t damage, const Json& heroes) {
    // The pool can exceed what a 32-bit figure holds, so the bound is the smaller of the two: with
    // 3,000,000,000 left, at most 2,147,483,647 is accepted. A submission without a damage figure
    // arrives as -1 and fails here.
    if (damage < 0 || damage > std::min<int64_t>(attempt.startRemainingHP, INT32_MAX))
        return RaidRefusal("InvalidTicket", "Raid damage could not be verified");
    std::vector<std::string> fielded = Names(heroes);
    // An empty list skips the comparison. Otherwise both lists are sorted copies, so the order of
    // the heroes does not matter but a repeated or missing name does.
    if (!fielded.empty()) {
        std::vector<std::string> expected = attempt.heroIds;
        std::sort(fielded.begin(), fielded.end());
        std::sort(expected.begin(), expected.end());
        if (fielded != expected) return RaidRefusal("InvalidParty", "The raid party does not match its attempt");
    }
    return std::nullopt;
}

// The fight's boss starts with the hit points left when the attempt began, so the fight was won when the figure takes
// them all. Such a fight is a battle won for the day's missions, as the device counts it offline; it earns no battle
// pass experience.
void CountWonFight(FunctionCall& call, const RaidOpenAttempt& attempt, int64_t damage) {
    // The same 32-bit bound as in SubmissionProblem, so the largest claim that it accepts counts
    // as a win. Without the test for zero, a claim of 0 against an empty pool would count as one
    // too.
    const int64_t bossHp = std::min<int64_t>(attempt.startRemainingHP, INT32_MAX);
    if (bossHp > 0 && damage >= bossHp) RecordMissionProgress(call, MissionEvent::BattleWon, 1);
}

// Runs after each accepted submission and acts only on the one that empties the pool; the Cooldown
// state it sets keeps a later call from counting the kill again. It changes the row without saving
// it, so the caller must save the raid afterwards.
void Settle(FunctionCall& call, RaidScope& scope, Json& answer) {
    RaidMetaRecord& raid = *scope.row.raid;
    if (scope.row.totalDamage < raid.maxPoolHP || raid.state == static_cast<int>(RaidState::Cooldown)) return;
    if (raid.difficultyTier == RaidDifficulty::Normal) scope.row.normalKills += 1;
    raid.state = static_cast<int>(RaidState::Cooldown);
    // Attempts that other members still have open end here. Their submissions will find no such
    // ticket and be refused.
    scope.row.attempts.clear();
    // The flag lets the guild's experience be granted once per raid. The answer must exist before
    // this call, since the award is written into it.
    if (!raid.guildXpGranted && raid.guildXpReward > 0) {
        raid.guildXpGranted = true;
        scope.guild.AddGuildXp(raid.guildXpReward);
        answer.Set("guildXpAwarded", raid.guildXpReward);
    }
    if (const GuildMember* self = GuildRules::FindMember(scope.guild, call.playerId)) {
        // A copy, because the member found lives inside the guild that RecordActivity is given to
        // change.
        const GuildMember actor = *self;
        GuildRules::RecordActivity(scope.guild, GuildActivityKind::RaidEnded, actor, "landed the raid boss's last blow",
                                   call.now);
    }
    SaveGuild(call.store, scope.guild);
}

FightDecision PlayTheFight(Transaction& store, const std::string& playerId, const std::string& ticket,
                           const FightLog& log) {
    const std::optional<FightSetup> setup = RaidFightSetup(store, playerId, ticket);
    // With no frozen fight there is nothing to play, and a verdict whose log does not agree makes
    // RunProblem refuse the claim.
    if (!setup) return {ticket, {.logAgrees = false}};
    return {ticket, PlayFightAgain(*setup, log)};
}

// A missing or malformed log becomes an empty one instead of an error, so the outcome is left to
// the run.
FightLog LogOf(const Json& sent) { return FromJson<FightLog>(sent["fightLog"]).value_or(FightLog{}); }

// Before the player is locked: the run of an attempt that claims damage. An attempt left with none (a battle that
// was abandoned, closed by the game's recovery) takes nothing from the pool and needs no run.
AheadWork PlayAhead(Transaction& committed, const std::string& playerId, const Json& sent, DateTime) {
    if (sent["damageDealt"].AsInt64(0) <= 0) return {};
    const std::string ticket = sent["ticket"].AsString();
    // A stored answer means that this is a resent submission, which gets that answer back, so
    // playing the fight again would be wasted work.
    if (committed.FindAnswer(playerId, ticket)) return {};
    std::optional<FightSetup> setup = RaidFightSetup(committed, playerId, ticket);
    // With no work done ahead, RunProblem turns to PlayTheFight inside the call itself.
    if (!setup) return {};
    return PlayLater(ticket, std::move(*setup), LogOf(sent));
}

// The run's damage must be the damage claimed; empty when it is, or when none is claimed.
std::optional<Json> RunProblem(FunctionCall& call, const RaidOpenAttempt& attempt, int64_t damage,
                               std::optional<FightVerdict>& run) {
    if (damage <= 0) return std::nullopt;
    // The cast gives null when the call carries no decision. The ticket is compared as well, so a
    // run made for another fight is not used; in either case the fight is played here, while the
    // guild's raid is locked.
    const FightDecision* ahead = std::any_cast<FightDecision>(&call.ahead);
    run = ahead && ahead->ticket == attempt.ticket
              ? ahead->run
              : PlayTheFight(call.store, call.playerId, attempt.ticket, LogOf(call.parameter)).run;
    // The figures must be equal: a claim below the run's damage is refused just like one above it.
    // The run stays filled in on refusal, because ClaimAgainstRun reports from it.
    if (!run->logAgrees || run->damageDealt != damage)
        return RaidRefusal("InvalidTicket", "Raid damage could not be verified");
    return std::nullopt;
}

Json TooEarly(int64_t waitMs) {
    Json refusal = RaidRefusal("battle_result_too_early", "The raid battle's result came before it could be played");
    refusal.Set("retryAfterMs", std::min<int64_t>(waitMs, INT32_MAX));
    return refusal;
}

// The attempt stores no start time, so it is taken from the expiry less the attempt's life: one
// that expires at 12:30 was issued at 12:00.
int64_t IssuedMs(const RaidOpenAttempt& attempt) {
    return DateTime::FromTicks(attempt.expiresUtcTicks - kAttemptLifeTicks).UnixMilliseconds();
}

// What a refused attempt claimed against what the service's run dealt, for the line of its refusal.
std::string ClaimAgainstRun(const RaidOpenAttempt& attempt, int64_t damage, const std::optional<FightVerdict>& run) {
    const std::string claimed = fmt::format("claimed {} damage", Grouped(damage));
    // No run means that the claim failed SubmissionProblem's range check, which comes before the
    // fight is played.
    if (!run)
        return fmt::format("{}, outside the 0 to {} that the boss had left", claimed,
                           Grouped(attempt.startRemainingHP));
    if (!run->logAgrees) return claimed + "; " + RunSummary(*run);
    return fmt::format("{}; the run dealt {}", claimed, Grouped(run->damageDealt));
}

// The raid's boss and tier, where a stage names a fight.
std::string RaidStageOf(const RaidScope& scope) {
    // The raid may be absent from the row; the stage then names no boss or tier.
    const RaidMetaRecord* raid = scope.row.raid ? &*scope.row.raid : nullptr;
    return raid ? fmt::format("raid {} tier {}", raid->raidBossId, static_cast<int>(raid->difficultyTier)) : "raid";
}

// Finds the caller's open attempt, judges the claim, closes the attempt, and credits what the caps
// and the pool allow. A result that comes too early is the one judged outcome that leaves the
// attempt open.
FunctionAnswer RaidSubmitAttempt(FunctionCall& call) {
    auto scope = LoadRaidScope(call);
    if (!scope) return FunctionAnswer::Result(RaidRefusal("NoGuild", "Join a guild to raid."));
    const std::string ticket = call.parameter["ticket"].AsString();
    auto& attempts = scope->row.attempts;
    // The ticket must belong to the caller as well as exist, so one member cannot submit another's
    // attempt.
    const auto open = std::find_if(attempts.begin(), attempts.end(), [&](const RaidOpenAttempt& a) {
        return a.ticket == ticket && a.playerId == call.playerId;
    });
    if (ticket.empty() || open == attempts.end())
        return FunctionAnswer::Result(
            RaidRefusal("InvalidTicket", "Raid attempt ticket is invalid or already submitted"));
    // A copy, because erasing the attempt below invalidates the iterator while its figures are
    // needed to the end.
    const RaidOpenAttempt attempt = *open;
    const int64_t damage = call.parameter["damageDealt"].AsInt64(-1);
    std::optional<FightVerdict> run;
    std::optional<Json> problem;
    // Expiry and state come before the claim is looked at, so a late result is refused without
    // playing the fight.
    if (call.now.Ticks() >= attempt.expiresUtcTicks || scope->state != RaidState::Active) {
        problem = RaidRefusal("ExpiredTicket", "The raid attempt has expired");
    } else {
        problem = SubmissionProblem(attempt, damage, call.parameter["heroIdsUsed"]);
        if (!problem) problem = RunProblem(call, attempt, damage, run);
    }
    // Sooner than the fight could be played: the attempt stays open, and the game sends it again after the wait.
    if (!problem && run) {
        // This returns before the erase and without saving, which is what keeps the ticket good
        // for the next try. An attempt that claims no damage has no run and skips the wait.
        if (const int64_t waitMs = MillisecondsTooEarly(*run, IssuedMs(attempt), call.now); waitMs > 0) {
            CountFightVerdict(call, JudgedFight::Raid, "battle_result_too_early");
            return FunctionAnswer::Result(TooEarly(waitMs));
        }
    }
    // From here the ticket is spent, whether the claim is accepted or refused.
    attempts.erase(open);
    if (problem) {
        const std::string code = (*problem)["error"].AsString();
        // At this point the code can come only from the damage checks, so the claim is noted
        // beside the run's figure. The other refusals are just counted.
        if (code == "InvalidTicket") {
            NoteRefusedClaim(call, JudgedFight::Raid, RaidStageOf(*scope), code, ClaimAgainstRun(attempt, damage, run));
        } else {
            CountFightVerdict(call, JudgedFight::Raid, code);
        }
        // Saved on refusal as well; otherwise the erased attempt would still be open in the store.
        SaveGuildRaid(call.store, scope->guild.id, scope->row);
        return FunctionAnswer::Result(std::move(*problem));
    }
    RaidMetaRecord& raid = *scope->row.raid;
    RaidContributionRecord& mine = ContributionOf(scope->row, call.playerId, call.playerId);
    const int64_t before = mine.totalDamage;
    // AcceptDamage is given the attempt's cap and the member's total so far. The pool is a
    // separate limit, since others may have drained it since the attempt began: 500 accepted with
    // 300 left credits 300.
    const auto accepted = RaidAttemptRules::AcceptDamage(raid, damage, attempt.damageCap, before);
    const int64_t credited = std::min(accepted.damage, std::max<int64_t>(0, raid.maxPoolHP - scope->row.totalDamage));
    mine.totalDamage += credited;
    mine.lastUpdatedUtc = call.now.ToIso();
    scope->row.totalDamage += credited;

    const int64_t cap = RaidAttemptRules::PersonalCap(raid);
    // New tiers are the difference between the counts after and before this credit: 1 unlocked
    // before and 3 now gives 2.
    Json answer = Json::Object(
        {{"ok", true},
         {"acceptedDamage", credited},
         {"newPersonalTotal", mine.totalDamage},
         {"remainingHP", std::max<int64_t>(0, raid.maxPoolHP - scope->row.totalDamage)},
         {"bossDefeated", scope->row.totalDamage >= raid.maxPoolHP},
         {"newTiersUnlocked", RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, mine.totalDamage) -
                                  RaidRewards::TiersUnlockedForDamage(raid.rewardTierSnapshot, before)},
         {"guildXpAwarded", 0},
         {"personalDamageBefore", before},
         {"personalDamageRemainingBefore", accepted.remainingBefore},
         {"personalDamageRemaining", std::max<int64_t>(0, cap - mine.totalDamage)},
         {"personalCapClipped", accepted.personalCapClipped},
         {"personalCapClamped", accepted.personalCapClipped}});
    SetCapPolicy(answer, raid);
    if (run) CountFightVerdict(call, JudgedFight::Raid, "paid");
    // Takes the claimed damage, not the credited one, so a fight that felled its boss counts as
    // won even when a cap cut the credit.
    CountWonFight(call, attempt, damage);
    // Settling may change the raid's state, its kills and its open attempts, so it has to come
    // before the row is saved.
    Settle(call, *scope, answer);
    SaveGuildRaid(call.store, scope->guild.id, scope->row);
    return FunctionAnswer::Result(std::move(answer));
}

}  // namespace

// Rebuilds the fight that RaidBeginAttempt froze under this ticket; empty when the player has
// none. The run made ahead and the one inside the call both start from here, so they play the same
// fight. A raid field added at the begin has to be copied here too.
std::optional<FightSetup> RaidFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket) {
    const std::optional<FrozenFight> fight = LoadFrozenFight(store, kRaidFights, playerId, ticket);
    if (!fight) return std::nullopt;
    FightSetup setup = FrozenSetup(FightKind::Raid, *fight, playerId);
    setup.raidBossId = fight->raidBossId;
    setup.raidTier = fight->raidTier;
    setup.raidPoolHp = fight->raidPoolHp;
    setup.raidMaxPoolHp = fight->raidMaxPoolHp;
    return setup;
}

namespace {

const FunctionRegistration begin{Read("RaidBeginAttempt", RaidBeginAttempt)};
// The ticket is the submission's identity: a resent submission gets its first answer back.
const FunctionRegistration submit{
    WithAhead(FunctionEntry{"RaidSubmitAttempt", RaidSubmitAttempt, "ticket", true}, PlayAhead)};

}  // namespace
}  // namespace qv::service
