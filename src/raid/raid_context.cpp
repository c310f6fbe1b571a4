/*
 * Holds the chosen raid and the attempt under way in two file-wide records that every caller
 * shares. Select stores the raid and wipes any earlier attempt, AuthorizeAttempt then fills in the
 * attempt, and the combat controller copies both when the fight starts. The two records are
 * cleared separately or together, depending on the call. No lock guards them, so use them from one
 * thread.
 */
#include "raid/raid_context.h"

#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "backend/server_session.h"
#include "base/math.h"
#include "events/boss/boss_context.h"
#include "raid/raid_boss_definition.h"

namespace qv {
namespace {

// The boss pointer doubles as the active flag. It owns nothing, so the definition must outlive the
// selection.
struct Selection {
    const RaidBossDefinition* boss = nullptr;
    int64_t remainingPoolHP = 0;
    int64_t maxPoolHP = 0;
    RaidDifficulty difficulty = RaidDifficulty::Normal;
} selection;

struct Attempt {
    std::string ticket;
    int64_t partyPower = 0;
    int64_t dynamicDamageCap = 0;
    // Minus one means not known, since zero is a real value for an emptied pool. The same holds
    // for the fraction below.
    int64_t startRemainingPoolHP = -1;
    double startPoolFraction = -1;
    std::string ownerPlayerId;
    int64_t accountGeneration = 0;
    std::string fightSeed;
} attempt;

// A reported fraction wins and is capped at 1. Otherwise it is worked out from the stored start
// value: 18 of 72 million gives 0.25. Without a maximum the answer stays -1.
double ResolveStartFraction(double reported) {
    if (reported >= 0) return std::min(reported, 1.0);
    if (selection.maxPoolHP < 1) return -1;
    return Clamp(static_cast<double>(attempt.startRemainingPoolHP) / static_cast<double>(selection.maxPoolHP), 0.0,
                 1.0);
}

}  // namespace

bool RaidContext::IsActive() { return selection.boss; }
const RaidBossDefinition* RaidContext::Boss() { return selection.boss; }
int64_t RaidContext::RemainingPoolHP() { return selection.remainingPoolHP; }
int64_t RaidContext::AuthoritativeMaxPoolHP() { return selection.maxPoolHP; }
RaidDifficulty RaidContext::Difficulty() { return selection.difficulty; }

const std::string& RaidContext::AttemptTicket() { return attempt.ticket; }
int64_t RaidContext::PartyPower() { return attempt.partyPower; }
int64_t RaidContext::DynamicDamageCap() { return attempt.dynamicDamageCap; }
int64_t RaidContext::StartRemainingPoolHP() { return attempt.startRemainingPoolHP; }
double RaidContext::StartPoolFraction() { return attempt.startPoolFraction; }
const std::string& RaidContext::AttemptOwnerPlayerId() { return attempt.ownerPlayerId; }
int64_t RaidContext::AttemptAccountGeneration() { return attempt.accountGeneration; }
const std::string& RaidContext::AttemptFightSeed() { return attempt.fightSeed; }
void RaidContext::SetAttemptFightSeed(std::string fightSeed) { attempt.fightSeed = std::move(fightSeed); }

void RaidContext::Select(const RaidBossDefinition* boss, int64_t remainingPoolHP, RaidDifficulty difficulty,
                         int64_t maxPoolHP) {
    // The other fight contexts are cleared first, so choosing a raid leaves neither of them set
    // beside it.
    BossContext::Clear();
    PvPContext::Clear();
    // Must precede the next step, which looks up the pool by difficulty. Any value other than Hard
    // becomes Normal.
    if (difficulty != RaidDifficulty::Hard) difficulty = RaidDifficulty::Normal;
    // A null boss is accepted: the maximum is then 0 and IsActive answers false.
    if (maxPoolHP < 1) maxPoolHP = boss ? boss->MaxPoolHPFor(difficulty) : 0;
    selection = {boss, remainingPoolHP, maxPoolHP, difficulty};
    CompleteAttempt();
}

void RaidContext::SetAttemptTicket(std::string ticket) {
    const auto server = GameServices::Server();
    attempt.ticket = std::move(ticket);
    // Stamps the ticket with the account that holds it at this moment. Without a server the owner
    // is empty and the generation 0.
    attempt.ownerPlayerId = server ? GameServices::SignedInPlayerId() : "";
    attempt.accountGeneration = server ? server->AccountGeneration() : 0;
}

void RaidContext::AuthorizeAttempt(std::string ticket, int64_t remainingPoolHP, int64_t partyPower,
                                   int64_t dynamicDamageCap, int64_t startRemainingPoolHP, double startPoolFraction) {
    SetAttemptTicket(std::move(ticket));
    // A negative value keeps the pool known from Select. This must happen before the start value
    // is set, which may fall back on it: with 40 million remaining and a start of -1, the attempt
    // starts at 40 million.
    if (remainingPoolHP >= 0) selection.remainingPoolHP = remainingPoolHP;
    attempt.partyPower = std::max<int64_t>(0, partyPower);
    attempt.dynamicDamageCap = std::max<int64_t>(0, dynamicDamageCap);
    attempt.startRemainingPoolHP = startRemainingPoolHP >= 0 ? startRemainingPoolHP : selection.remainingPoolHP;
    // Comes last because the helper reads the start value stored just above.
    attempt.startPoolFraction = ResolveStartFraction(startPoolFraction);
}

// Keeps the ticket alone. Owner, generation and fight seed return to their defaults along with the
// numbers.
void RaidContext::ClearAttemptMetadata() { attempt = {.ticket = attempt.ticket}; }

void RaidContext::CompleteAttempt() { attempt = {}; }

// Leaves the attempt in place, so its ticket can still be read after the raid is deselected.
void RaidContext::Clear() { selection = {}; }

void RaidContext::Reset() {
    Clear();
    CompleteAttempt();
}

}  // namespace qv
