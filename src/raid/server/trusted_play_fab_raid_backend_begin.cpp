// Beginning an attempt: the party is reserved in the begin journal before the service is asked, and the ticket that
// the service gives is kept there, so that an attempt begun and never fought is closed by the next recovery.
#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"
#include "raid/raid_context.h"
#include "raid/server/raid_cloud_caps.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {
namespace {

using namespace RaidServerContract;

constexpr int kBeginCalls = 2;
constexpr int kBeginRetryMs = 350;

RaidAttemptTicket TicketFailure(std::string message) { return {.success = false, .message = std::move(message)}; }

// Version 1 records are accepted without a look at their tier fields, while version 2 must name
// the current contract and revision and a tier of 0 or 1. A false answer costs the record its
// life, because LoadPendingBeginIntent deletes what fails here.
bool IsReadableBegin(const TrustedPlayFabRaidBackend::PendingBeginIntent& r, const std::string& ownerHash) {
    const bool schemaOk =
        r.schemaVersion == 1 ||
        (r.schemaVersion == 2 && r.raidTierContractVersion == TierContractVersion &&
         r.raidTierCombatRevision == TierCombatRevision && (r.difficultyTier == 0 || r.difficultyTier == 1));
    // Only this check sees the normalized list; the record keeps its hero ids as they were stored.
    const auto party = NormalizeHeroIds(r.heroIds);
    return schemaOk && r.ownerHash == ownerHash && IsValidParty(party) &&
           (r.resolvedTicket.empty() || IsValidTicket(r.resolvedTicket));
}

}  // namespace

// Gives back the reserved party, or nothing. A record that cannot be parsed, fails the check or
// belongs to another owner hash is deleted at once, so it cannot block later begins.
std::optional<TrustedPlayFabRaidBackend::PendingBeginIntent> TrustedPlayFabRaidBackend::LoadPendingBeginIntent(
    const AccountScope& scope) const {
    if (!Prefs::HasKey(scope.beginPrefsKey)) return std::nullopt;
    std::string error;
    std::optional<PendingBeginIntent> record =
        FromJsonText<PendingBeginIntent>(Prefs::GetString(scope.beginPrefsKey), &error);
    if (!record) Log::Warning("[RaidV4] Discarded unreadable raid begin intent: {}", error);
    if (!record || !IsReadableBegin(*record, scope.ownerHash)) {
        Prefs::DeleteKey(scope.beginPrefsKey);
        Prefs::Save();
        return std::nullopt;
    }
    // The tier fields are blanked because the struct's defaults name the current contract, which a
    // version 1 record never agreed to. The schema version stays 1, so the record still passes the
    // check after it is saved again with its ticket.
    if (record->schemaVersion == 1) {
        record->raidTierContractVersion = 0;
        record->raidTierCombatRevision.clear();
        record->difficultyTier = 0;
    }
    return record;
}

bool TrustedPlayFabRaidBackend::SavePendingBeginIntent(const AccountScope& scope,
                                                       const PendingBeginIntent& record) const {
    // A record of another account is refused before the store is touched. A throw while saving
    // also becomes false, so callers have one result to test.
    if (record.ownerHash != scope.ownerHash) return false;
    try {
        return SaveStoredRecord(scope.beginPrefsKey, record);
    } catch (const std::exception& fault) {
        Log::Warning("[RaidV4] Could not stage raid begin intent: {}", fault.what());
        return false;
    }
}

void TrustedPlayFabRaidBackend::ClearPendingBeginIntent(const AccountScope& scope,
                                                        const std::string& expectedTicket) const {
    if (!Prefs::HasKey(scope.beginPrefsKey)) return;
    // An empty ticket clears whatever is stored. A named ticket clears only its own record: if the
    // journal holds B, or no ticket yet, a call for A leaves it alone. A record that cannot be
    // parsed is deleted in either case.
    if (!expectedTicket.empty()) {
        const auto record = FromJsonText<PendingBeginIntent>(Prefs::GetString(scope.beginPrefsKey));
        if (record && record->resolvedTicket != expectedTicket) return;
    }
    Prefs::DeleteKey(scope.beginPrefsKey);
    Prefs::Save();
}

Task<RaidAttemptTicket> TrustedPlayFabRaidBackend::BeginAttemptAsync(std::vector<std::string> selectedHeroIds) {
    // Holds the backend alive across the suspensions below, which requires that it is already
    // owned by a shared_ptr.
    const auto self = shared_from_this();
    const auto scope = CaptureAccountScope();
    const std::vector<std::string> party = NormalizeHeroIds(selectedHeroIds);
    if (!scope || !IsValidParty(party)) co_return TicketFailure("Raid party could not be verified");
    // The service freezes the party as it stands on it now, and the game fights with the heroes that it shows.
    const bool settled =
        co_await OptimisticUpgradeCoordinator::WaitForSettlementBeforeFightAsync("raid_pending_upgrades");
    // The player may have signed out or switched during the wait, so the captured scope is tested
    // again before anything is reserved under its key.
    if (!IsAccountScopeCurrent(*scope)) co_return TicketFailure("Account changed while starting the raid");
    // Both tests are needed: the wait may have ended without settling, and an upgrade may be
    // pending now even though the wait succeeded.
    if (!settled || OptimisticUpgradeCoordinator::HasPending())
        co_return TicketFailure("Your upgrades are still syncing. Please retry.");
    co_return co_await BeginWithScope(*scope, party);
}

// RefusedTicket calls this too, for the message and the participation fields, which is why success
// follows the answer instead of being fixed to true.
RaidAttemptTicket TrustedPlayFabRaidBackend::AuthorizedTicket(const RaidCloud::BeginResult& a) const {
    RaidAttemptTicket t;
    t.success = a.ok;
    t.ticket = a.ticket;
    t.damageCap = a.damageCap;
    // A dynamic cap below 1 counts as not given: with dynamicCap 0 and damageCap 5000 the ticket
    // carries 5000 in both fields.
    t.dynamicDamageCap = a.dynamicCap >= 1 ? a.dynamicCap : a.damageCap;
    t.partyPower = a.partyPower;
    t.remainingPoolHP = a.remainingHP;
    // Here 0 is a real value and only a negative number means that no starting pool was given, in
    // which case the current pool stands in for it.
    t.startRemainingPoolHP = a.startRemainingHP >= 0 ? a.startRemainingHP : a.remainingHP;
    t.startPoolFraction = a.startPoolFraction;
    t.attemptsRemaining = a.attemptsRemaining;
    t.fightSeed = a.fightSeed;
    RaidCloud::ReadCapsAndParticipation(a, t);
    t.difficultyTier = a.difficultyTier == 1 ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    t.raidTierContractVersion = std::max(0, a.raidTierContractVersion);
    t.raidTierCombatRevision = a.raidTierCombatRevision;
    t.error = RaidErrorCode::Success;
    t.message = a.Message(a.error);
    return t;
}

RaidAttemptTicket TrustedPlayFabRaidBackend::RefusedTicket(const AccountScope& scope,
                                                           const RaidCloud::BeginResult& answer) {
    if (answer.error == "RaidWindowBound")
        TrackParticipationCadenceBlocked("begin", answer.raidParticipationPolicyVersion, answer.nextRaidEligibleAtUtc);
    // A terminal error drops the reservation whatever ticket it holds. After other errors it
    // stays, and BeginWithScope then accepts only the same party until it is cleared.
    if (IsTerminalBeginError(answer.error)) ClearPendingBeginIntent(scope, "");
    // The full ticket is built only to copy the message, personal caps and participation fields
    // from it. The attempt ticket, the fight seed and the pool figures stay out of a refusal.
    const RaidAttemptTicket granted = AuthorizedTicket(answer);
    RaidAttemptTicket refused{
        .success = false, .error = MapError(answer.error), .errorCode = answer.errorCode, .message = granted.message};
    refused.personalDamageCap = granted.personalDamageCap;
    refused.personalDamageRemaining = granted.personalDamageRemaining;
    refused.raidParticipationPolicyVersion = granted.raidParticipationPolicyVersion;
    refused.raidParticipationEligible = granted.raidParticipationEligible;
    refused.raidParticipationBoundToCurrentCycle = granted.raidParticipationBoundToCurrentCycle;
    refused.nextRaidEligibleAtUtcTicks = granted.nextRaidEligibleAtUtcTicks;
    return refused;
}

// Two calls at most, 350 ms apart, while the account stays the one that asked.
Task<TrustedPlayFabRaidBackend::BeginCall> TrustedPlayFabRaidBackend::CallBeginAsync(AccountScope scope,
                                                                                     PendingBeginIntent record) {
    const auto self = shared_from_this();
    Json heroes = Json::Array();
    for (const std::string& id : record.heroIds) heroes.Push(id);
    // The request is built from the journal record and not from the current raid context, so the
    // second call, or a later retry, asks for the same party and tier as the first.
    const Json request = Json::Object({{"heroIds", heroes},
                                       {"raidTierContractVersion", record.raidTierContractVersion},
                                       {"raidTierCombatRevision", record.raidTierCombatRevision},
                                       {"difficultyTier", record.difficultyTier == 1 ? 1 : 0}});
    for (int call = 1; call <= kBeginCalls; ++call) {
        if (!IsAccountScopeCurrent(scope)) co_return BeginCall{.accountChanged = true};
        auto answer = Read<RaidCloud::BeginResult>("RaidBeginAttempt", co_await CallAsync("RaidBeginAttempt", request));
        // An answer that arrives after an account switch is dropped here, before the caller can
        // write it into a journal.
        if (!IsAccountScopeCurrent(scope)) co_return BeginCall{.accountChanged = true};
        // A refusal is an answer too and ends the loop. Only a missing or unreadable answer leads
        // to the second call.
        if (answer) co_return BeginCall{.answer = std::move(answer)};
        if (call < kBeginCalls) co_await Delay(kBeginRetryMs);
    }
    co_return BeginCall{};
}

Task<RaidAttemptTicket> TrustedPlayFabRaidBackend::BeginWithScope(AccountScope scope, std::vector<std::string> party) {
    const auto self = shared_from_this();
    std::optional<PendingBeginIntent> record = LoadPendingBeginIntent(scope);
    // A leftover reservation may already stand on the service, so another party cannot replace it.
    // The same party reuses the record, along with the tier and ticket stored in it.
    if (record && !SameParty(record->heroIds, party))
        co_return TicketFailure("Reconnect to close the reserved raid party first");
    if (!record) {
        // The tier is fixed when the record is staged; a retry keeps it even if the raid context
        // has changed since.
        const bool hard = RaidContext::IsActive() && RaidContext::Difficulty() == RaidDifficulty::Hard;
        record = PendingBeginIntent{.ownerHash = scope.ownerHash,
                                    .heroIds = party,
                                    .difficultyTier = hard ? 1 : 0,
                                    .stagedUtcTicks = Clock::UtcNow().Ticks()};
        // The save comes before the call, so a kill while the request is under way still leaves a
        // record for recovery to find. If it fails, the service is not asked.
        if (!SavePendingBeginIntent(scope, *record)) co_return TicketFailure("Could not safely reserve the raid party");
    }
    const BeginCall call = co_await CallBeginAsync(scope, *record);
    if (call.accountChanged) co_return TicketFailure("Account changed while starting the raid");
    // The record stays in the journal, since the service may have reserved the party although its
    // answer was lost.
    if (!call.answer) {
        RaidAttemptTicket failure = TicketFailure("Could not reach the raid server");
        failure.error = RaidErrorCode::NetworkError;
        co_return failure;
    }
    const RaidCloud::BeginResult& answer = *call.answer;
    if (!answer.ok) co_return RefusedTicket(scope, answer);
    if (!IsValidTicket(answer.ticket)) co_return TicketFailure("Raid server returned an invalid attempt ticket");
    // A Hard reservation goes on only if the answer confirms the tier, the contract and the
    // revision. This runs before the ticket is stored, so after a mismatch the journal still holds
    // the record as it was loaded or staged.
    if (record->difficultyTier == 1 &&
        (answer.difficultyTier != 1 || answer.raidTierContractVersion != TierContractVersion ||
         answer.raidTierCombatRevision != TierCombatRevision))
        co_return TicketFailure("The Hard raid combat contract could not be verified. Reconnect and try again.");
    record->resolvedTicket = answer.ticket;
    // The ticket must be in the journal before it is handed out; otherwise a kill during the fight
    // would leave an attempt whose ticket the device does not know.
    if (!SavePendingBeginIntent(scope, *record))
        co_return TicketFailure("Could not safely save the reserved raid party");
    co_return AuthorizedTicket(answer);
}

std::map<std::string, int64_t>& TrustedPlayFabRaidBackend::ParticipationCadenceTelemetryAfterUtcTicks() {
    // One map serves every backend instance and lasts as long as the process, so the six-hour
    // limit starts afresh when the game restarts.
    static std::map<std::string, int64_t> after;
    return after;
}

// At most one event a player every six hours, however often the begin is refused.
void TrustedPlayFabRaidBackend::TrackParticipationCadenceBlocked(const std::string& source, int policyVersion,
                                                                 double nextEligibleMs) {
    const auto profile = GameServices::Player();
    if (!profile || profile->playerId.empty()) return;
    const std::string key = AnalyticsTracker::HashSensitiveTelemetryId("raid-cadence-client:" + profile->playerId);
    if (key.empty()) return;
    auto& after = ParticipationCadenceTelemetryAfterUtcTicks();
    const DateTime now = Clock::UtcNow();
    if (const auto found = after.find(key); found != after.end() && now.Ticks() < found->second) return;
    // Keeps the map at eight entries at most by forgetting all of them before another is added.
    if (after.size() >= 8) after.clear();
    after[key] = now.Ticks() + kTicksPerHour * 6;
    const double hours = std::max(0.0, (nextEligibleMs - static_cast<double>(now.UnixMilliseconds())) / 3'600'000.0);
    // Rounds up to steps of six hours and stops at 72: 7.5 hours gives ceil(1.25) * 6 = 12, 80
    // hours gives 84 and then 72, and a moment already past gives 0. An infinite value is reported
    // as 0 instead of 72.
    const double rounded = std::ceil(hours / 6) * 6;
    const int bucket = std::isinf(rounded) ? 0 : static_cast<int>(std::clamp(rounded, 0.0, 72.0));
    // The last field tells apart the two meanings of bucket 0: a moment that has passed, and no
    // moment given at all.
    AnalyticsTracker::Track("raid_participation_cadence_blocked",
                            {{"source", source.empty() ? "unknown" : source},
                             {"participation_policy_version", std::max(0, policyVersion)},
                             {"retry_after_hours_bucket", bucket},
                             {"has_next_eligible_time", nextEligibleMs > 0}});
}

}  // namespace qv
