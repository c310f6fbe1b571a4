// The raid's two telemetry journals: every attempt's combat summary, and every submission that a recovery settled.
// Each entry stays in the preference store until analytics reports it delivered; the accounts' delivery lists keep a
// recovered submission from being reported twice, across restarts too.
#include <algorithm>

#include "analytics/analytics_consent.h"
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "platform/prefs.h"
#include "raid/raid_manager.h"
#include "raid/raid_manager_state.h"
#include "raid/server/raid_server_contract.h"

namespace qv {
namespace {

using RaidManager::CombatSummary;

// The pending combat summaries of every account that played on this device share this one
// document, and the ownerHash in each record tells them apart. LoadDocument accepts only
// schemaVersion 1.
struct CombatSummaryStore {
    int schemaVersion = 1;
    std::vector<CombatSummary> records;
    QV_RECORD(schemaVersion, records)
};

// A flat copy of a settled recovery, complete enough to build its event after a restart, when the
// outcome itself is gone. The ownerHash decides whose sign-in may send it.
struct RecoveryTelemetryRecord {
    int schemaVersion = 1;
    std::string ownerHash;
    std::string ticketKey;
    std::string outcomeKind;
    std::string balanceRevision;
    int64_t damageDealt = 0;
    int64_t newRemainingHp = 0;
    bool bossDefeated = false;
    bool success = false;
    std::string errorCode;
    std::string failureDisposition;
    std::string recoveryOrigin;
    int submitAttempts = 0;
    int64_t personalDamageCap = 0;
    int64_t personalDamageBefore = 0;
    int64_t personalDamageRemaining = 0;
    bool personalCapClipped = false;

    // The key for deduplication in the journal, the in-flight set and the delivery list alike. The
    // kind is part of it, so one ticket can be reported once for each kind: owner "a1", ticket
    // "t9" and kind "success" give "a1|t9|success". If any part is missing the result is empty,
    // and staging refuses the record.
    std::string Identity() const {
        if (ownerHash.empty() || ticketKey.empty() || outcomeKind.empty()) return {};
        return ownerHash + "|" + ticketKey + "|" + outcomeKind;
    }

    QV_RECORD(schemaVersion, ownerHash, ticketKey, outcomeKind, balanceRevision, damageDealt, newRemainingHp,
              bossDefeated, success, errorCode, failureDisposition, recoveryOrigin, submitAttempts, personalDamageCap,
              personalDamageBefore, personalDamageRemaining, personalCapClipped)
};

struct RecoveryTelemetryStore {
    int schemaVersion = 1;
    // An entry can be empty after loading. DropDelivered removes such entries, so run it before
    // dereferencing them without a check.
    std::vector<std::optional<RecoveryTelemetryRecord>> records;
    QV_RECORD(schemaVersion, records)
};

// One document per account, stored under the prefix plus the owner hash. It outlives the journal
// entry, which is how a recovery settled again later is recognised as already reported. The keys
// stand oldest first.
struct RecoveryDeliveryStore {
    int schemaVersion = 1;
    std::string ownerHash;
    std::vector<std::string> deliveryKeys;
    QV_RECORD(schemaVersion, ownerHash, deliveryKeys)
};

// A missing key, text that does not parse and a schemaVersion other than 1 all give a default
// document, so callers start from an empty list. The next save then replaces whatever was stored.
template <class T>
T LoadDocument(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    std::optional<T> stored = FromJsonText<T>(Prefs::GetString(key));
    return stored && stored->schemaVersion == 1 ? *stored : T{};
}

// An empty list removes the key instead of storing an empty document. T needs a `records` member,
// so the delivery lists, which have none, are written directly by CompleteRecoveryDelivery.
template <class T>
void SaveDocument(std::string_view key, const T& document) {
    if (document.records.empty()) {
        Prefs::DeleteKey(key);
    } else {
        Prefs::SetString(key, ToJsonText(document));
    }
    Prefs::Save();
}

// Turns an exception from the store into false, so that staging can report the failure and a flush
// can stop before it sends anything.
bool SaveRecoveryStore(const RecoveryTelemetryStore& store) {
    try {
        SaveDocument(RaidManager::PendingRecoveryTelemetryPrefsKey, store);
        return true;
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Recovery telemetry journal save failed: {}", fault.what());
        return false;
    }
}

// A list whose stored ownerHash differs from the one asked for counts as empty. The fresh list
// already carries the right hash, so a caller can append to it and save; without the hash, the
// next load would discard it.
RecoveryDeliveryStore LoadDeliveries(const std::string& ownerHash) {
    RecoveryDeliveryStore store =
        LoadDocument<RecoveryDeliveryStore>(RaidManager::RecoveryDeliveryPrefsPrefix + ownerHash);
    if (store.ownerHash != ownerHash) return {.ownerHash = ownerHash};
    return store;
}

// Reads the account's list from the preference store on each call, so a delivery completed a
// moment ago already counts. It costs one load and parse per record checked.
bool IsDelivered(const RecoveryTelemetryRecord& record) {
    const auto delivered = LoadDeliveries(record.ownerHash).deliveryKeys;
    return std::find(delivered.begin(), delivered.end(), record.Identity()) != delivered.end();
}

// Drops the empty entries and those already delivered; true when something went.
bool DropDelivered(RecoveryTelemetryStore& store) {
    const size_t before = store.records.size();
    // The null test has to come first, because IsDelivered needs a record to look at.
    std::erase_if(store.records, [](const auto& r) { return !r || IsDelivered(*r); });
    return store.records.size() != before;
}

// Both summary_id and ticket_key carry the hashed ticket that staging stored, not the ticket
// itself. A summary without a tier is reported as tier_1.
EventBody CombatSummaryBody(const CombatSummary& s) {
    EventBody body{{"summary_id", s.ticketKey},
                   {"ticket_key", s.ticketKey},
                   {"battle_id", s.battleId},
                   {"balance_rev", s.balanceRevision},
                   {"raid_id", s.raidId},
                   {"raid_name", s.raidName},
                   {"difficulty_tier", s.difficultyTier.empty() ? "tier_1" : s.difficultyTier},
                   {"raid_tier_contract_version", s.raidTierContractVersion},
                   {"raid_tier_combat_revision", s.raidTierCombatRevision},
                   {"party_power", s.partyPower},
                   {"dynamic_damage_cap", s.dynamicDamageCap},
                   {"start_remaining_hp", s.startRemainingHp},
                   {"start_pool_fraction", s.startPoolFraction},
                   {"client_damage_reported", s.clientDamageReported},
                   {"fielded_heroes_used", s.fieldedHeroesUsed},
                   {"fielded_hero_ids", s.fieldedHeroIds},
                   {"attempt_end_reason", s.attemptEndReason}};
    body.Merge(s.Fields());
    return body.Merge({{"combat_ended_client_utc", s.combatEndedClientUtc}});
}

// The kind is not in the body, since it already chose the event's name. The submit count is
// clamped here as well as in staging, because the record may have been read back from the
// preference store.
EventBody RecoveryBody(const RecoveryTelemetryRecord& r) {
    return {{"balance_rev", r.balanceRevision},
            {"ticket_key", r.ticketKey},
            {"damage_dealt", r.damageDealt},
            {"new_remaining_hp", r.newRemainingHp},
            {"boss_defeated", r.bossDefeated},
            {"success", r.success},
            {"error_code", r.errorCode},
            {"failure_disposition", r.failureDisposition},
            {"recovery_origin", r.recoveryOrigin},
            {"submit_attempts", std::max(0, r.submitAttempts)},
            {"personal_cap_snapshot", r.personalDamageCap},
            {"personal_damage_before", r.personalDamageBefore},
            {"personal_damage_remaining", r.personalDamageRemaining},
            {"personal_cap_clipped", r.personalCapClipped}};
}

// Every kind other than the two named here is reported as terminal, so a new kind needs its own
// branch if it is to have its own event.
const char* RecoveryEventName(const std::string& kind) {
    if (kind == "success") return "raid_attempt_recovered";
    if (kind == "quarantined") return "raid_attempt_recovery_quarantined";
    return "raid_attempt_recovery_terminal";
}

// The server client's signed-in player; empty offline.
std::string OnlinePlayerId() {
    const auto backend = GameServices::ActiveBackend();
    return backend && !backend->IsOffline() ? backend->PlayerId() : "";
}

// Loads the journal anew rather than using the flush's copy: summaries staged between the flush
// and this callback would be lost if that older copy were saved.
void CombatSummaryDelivered(const std::string& ownerHash, const std::string& ticketKey, const std::string& key) {
    try {
        CombatSummaryStore store = LoadDocument<CombatSummaryStore>(RaidManager::PendingCombatSummaryPrefsKey);
        std::erase_if(store.records,
                      [&](const CombatSummary& r) { return r.ownerHash == ownerHash && r.ticketKey == ticketKey; });
        SaveDocument(RaidManager::PendingCombatSummaryPrefsKey, store);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Combat summary flush failed: {}", fault.what());
    }
    // Stands outside the try so that the reservation is released even when the cleanup failed. A
    // summary that is still in the journal can then go out with a later flush.
    RaidManager::Recovery().CombatSummariesInFlight.erase(key);
}

// Writes the delivery list first and the journal second. If the run ends between the two, the
// entry is still pending but DropDelivered finds it in the list and removes it; in the reverse
// order the record of the delivery could be lost.
void CompleteRecoveryDelivery(const RecoveryTelemetryRecord& record) {
    const std::string identity = record.Identity();
    RaidManager::Recovery().RecoveryTelemetryInFlight.erase(identity);
    try {
        RecoveryDeliveryStore deliveries = LoadDeliveries(record.ownerHash);
        if (std::find(deliveries.deliveryKeys.begin(), deliveries.deliveryKeys.end(), identity) ==
            deliveries.deliveryKeys.end()) {
            deliveries.deliveryKeys.push_back(identity);
            // Drops the oldest keys first. With a limit of 3, adding d to a, b, c leaves b, c, d.
            // A dropped key no longer keeps its recovery from being reported again.
            while (static_cast<int>(deliveries.deliveryKeys.size()) > RaidManager::MaxRecordedRecoveryTelemetry)
                deliveries.deliveryKeys.erase(deliveries.deliveryKeys.begin());
            Prefs::SetString(RaidManager::RecoveryDeliveryPrefsPrefix + record.ownerHash, ToJsonText(deliveries));
            Prefs::Save();
        }
    } catch (const std::exception& fault) {
        // Returns before the cleanup, so the journal entry stays as long as the delivery could not
        // be noted.
        return Log::Warning("[Raid] Recovery telemetry dedupe save failed: {}", fault.what());
    }
    try {
        RecoveryTelemetryStore store =
            LoadDocument<RecoveryTelemetryStore>(RaidManager::PendingRecoveryTelemetryPrefsKey);
        const size_t before = store.records.size();
        // Entries here have not passed through DropDelivered, hence the null test.
        std::erase_if(store.records, [&](const auto& r) { return r && r->Identity() == identity; });
        if (store.records.size() != before) SaveRecoveryStore(store);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Recovery telemetry journal cleanup failed: {}", fault.what());
    }
}

// True means that the record is in the journal, whether it was added now or was pending already.
// False means that it has no identity or that the store failed.
bool PersistRecoveryRecord(const RecoveryTelemetryRecord& record) {
    if (record.Identity().empty()) return false;
    try {
        RecoveryTelemetryStore store =
            LoadDocument<RecoveryTelemetryStore>(RaidManager::PendingRecoveryTelemetryPrefsKey);
        // Makes room by removing delivered entries before the limit is applied, and removes the
        // empty ones that the loop below would otherwise dereference.
        DropDelivered(store);
        for (const auto& r : store.records) {
            if (r->Identity() == record.Identity()) return true;
        }
        store.records.push_back(record);
        // New records go to the back, so the oldest pending ones give way when the limit is
        // passed, whichever account they belong to.
        while (static_cast<int>(store.records.size()) > RaidManager::MaxPendingRecoveryTelemetry)
            store.records.erase(store.records.begin());
        return SaveRecoveryStore(store);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Recovery telemetry staging failed: {}", fault.what());
        return false;
    }
}

}  // namespace

// True means that nothing is left to do: the summary was stored, was already pending, or is not
// wanted because the player has not opted in. False means a missing id or hash, or a failed store.
// This only writes the journal; FlushPendingCombatSummaryTelemetry does the sending.
bool RaidManager::StageCombatSummaryTelemetry(const std::string& ownerPlayerId, const std::string& ticket,
                                              CombatSummary summary) {
    if (!AnalyticsConsent::IsOptedIn()) return true;
    if (ownerPlayerId.empty() || ticket.empty()) return false;
    const std::string owner = RecoveryOwnerHash(ownerPlayerId);
    const std::string key = AnalyticsTracker::HashSensitiveTelemetryId("raid-ticket:" + ticket);
    if (owner.empty() || key.empty()) return false;
    try {
        CombatSummaryStore store = LoadDocument<CombatSummaryStore>(PendingCombatSummaryPrefsKey);
        // Staging the same ticket twice for one owner keeps the first summary and its time, so a
        // caller may repeat the call.
        for (const CombatSummary& r : store.records) {
            if (r.ownerHash == owner && r.ticketKey == key) return true;
        }
        // These fields are set here whatever the caller put in them, because the flush and the
        // delivery callback find the record by ownerHash and ticketKey.
        summary.ownerHash = owner;
        summary.schemaVersion = 1;
        summary.ticketKey = key;
        // Stamped at staging, so a summary sent much later still carries a time close to the fight
        // and not the time of delivery.
        summary.combatEndedClientUtc = Clock::UtcNow().ToIso();
        store.records.push_back(std::move(summary));
        while (static_cast<int>(store.records.size()) > MaxPendingCombatSummaries)
            store.records.erase(store.records.begin());
        SaveDocument(PendingCombatSummaryPrefsKey, store);
        return true;
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Combat summary staging failed: {}", fault.what());
        return false;
    }
}

// Queues the signed-in player's summaries and leaves them in the journal; only
// CombatSummaryDelivered removes them. A run that ends before delivery therefore sends them again
// next time. Without consent it discards the journal instead.
void RaidManager::FlushPendingCombatSummaryTelemetry() {
    if (!AnalyticsConsent::IsOptedIn()) return ClearPendingCombatSummaryTelemetry();
    try {
        const std::string playerId = OnlinePlayerId();
        // Offline the journal is left as it is and waits for a later flush.
        if (playerId.empty()) return;
        const std::string owner = RecoveryOwnerHash(playerId);
        const CombatSummaryStore store = LoadDocument<CombatSummaryStore>(PendingCombatSummaryPrefsKey);
        for (const CombatSummary& record : store.records) {
            // Another account's summaries stay in the journal until that account is signed in.
            if (record.ownerHash != owner || record.ticketKey.empty()) continue;
            const std::string key = owner + ":" + record.ticketKey;
            // The insert both tests and reserves the key, so a second flush during a delivery does
            // not queue the same summary again.
            if (!Recovery().CombatSummariesInFlight.insert(key).second) continue;
            const std::string ticketKey = record.ticketKey;
            // The callbacks hold their own copies of the keys, because `store` is gone once this
            // function returns and delivery may come later.
            const bool queued = AnalyticsTracker::TrackWithDeliveryCallbacks(
                "raid_attempt_combat_summary", CombatSummaryBody(record),
                {.onDelivered = [owner, ticketKey, key] { CombatSummaryDelivered(owner, ticketKey, key); },
                 .onFailed = [key] { Recovery().CombatSummariesInFlight.erase(key); },
                 .requiredPlayerId = playerId});
            // A refused event must give up its reservation, or this summary would be skipped for
            // the rest of the run.
            if (!queued) Recovery().CombatSummariesInFlight.erase(key);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Combat summary flush failed: {}", fault.what());
    }
}

// Removes the pending summaries of all accounts, not just the current one. Clearing the in-flight
// set as well lets a ticket staged afterwards be queued.
void RaidManager::ClearPendingCombatSummaryTelemetry() {
    Recovery().CombatSummariesInFlight.clear();
    Prefs::DeleteKey(PendingCombatSummaryPrefsKey);
    Prefs::Save();
}

// Journals a settled recovery before trying to send it, so that it survives a restart. Nothing is
// kept without consent.
void RaidManager::StageRecoveryTelemetry(const RaidAttemptOutcome& outcome, const std::string& playerId,
                                         const std::string& ownerHash, const std::string& outcomeKind) {
    if (!AnalyticsConsent::IsOptedIn()) return;
    const RecoveryTelemetryRecord record{.ownerHash = ownerHash,
                                         .ticketKey = outcome.ticketKey,
                                         .outcomeKind = outcomeKind,
                                         .balanceRevision = RaidServerContract::BalanceRevision,
                                         .damageDealt = outcome.damageDealt,
                                         .newRemainingHp = outcome.newRemainingHP,
                                         .bossDefeated = outcome.bossDefeated,
                                         .success = outcome.success,
                                         .errorCode = outcome.errorCode,
                                         .failureDisposition = ToString(outcome.failureDisposition),
                                         .recoveryOrigin = outcome.recoveryOrigin,
                                         .submitAttempts = std::max(0, outcome.submitAttempts),
                                         .personalDamageCap = outcome.personalDamageCap,
                                         .personalDamageBefore = outcome.personalDamageBefore,
                                         .personalDamageRemaining = outcome.personalDamageRemaining,
                                         .personalCapClipped = outcome.personalCapClipped};
    // The journal alone cannot show a repeat, since delivery removes the entry; the account's
    // delivery list can.
    if (record.Identity().empty() || IsDelivered(record)) return;
    if (!PersistRecoveryRecord(record))
        return Log::Warning("[Raid] Recovery telemetry journal could not be persisted.");
    FlushPendingRecoveryTelemetry(playerId);
}

// An empty player id falls back to CaptureRecoveryPlayerId. Entries leave the journal through
// CompleteRecoveryDelivery, DropDelivered or the limit in staging, never merely because they were
// queued here.
void RaidManager::FlushPendingRecoveryTelemetry(const std::string& playerIdGiven) {
    if (!AnalyticsConsent::IsOptedIn()) return ClearPendingRecoveryTelemetry();
    try {
        const std::string playerId = playerIdGiven.empty() ? CaptureRecoveryPlayerId() : playerIdGiven;
        const std::string owner = RecoveryOwnerHash(playerId);
        if (playerId.empty() || owner.empty()) return;
        RecoveryTelemetryStore store = LoadDocument<RecoveryTelemetryStore>(PendingRecoveryTelemetryPrefsKey);
        // Entries left over from an interrupted cleanup go first. If the shortened journal cannot
        // be saved, nothing is sent in this flush.
        if (DropDelivered(store) && !SaveRecoveryStore(store)) return;
        for (const auto& entry : store.records) {
            // DropDelivered has removed the empty entries, so this dereference has a record. The
            // copy is what the delivery callback captures.
            const RecoveryTelemetryRecord record = *entry;
            const std::string identity = record.Identity();
            // The owner is compared before the insert, so another account's record is passed over
            // without being reserved.
            if (record.ownerHash != owner || !Recovery().RecoveryTelemetryInFlight.insert(identity).second) continue;
            const bool queued = AnalyticsTracker::TrackWithDeliveryCallbacks(
                RecoveryEventName(record.outcomeKind), RecoveryBody(record),
                {.onDelivered = [record] { CompleteRecoveryDelivery(record); },
                 .onFailed = [identity] { Recovery().RecoveryTelemetryInFlight.erase(identity); },
                 .requiredPlayerId = playerId});
            if (!queued) Recovery().RecoveryTelemetryInFlight.erase(identity);
        }
        // Asks the tracker to send its queue once, after the loop, instead of once per record.
        AnalyticsTracker::FlushQueuedEvents();
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Recovery telemetry flush failed: {}", fault.what());
    }
}

// Leaves the delivery lists alone, so recoveries already reported stay suppressed if the player
// opts in again.
void RaidManager::ClearPendingRecoveryTelemetry() {
    Recovery().RecoveryTelemetryInFlight.clear();
    Prefs::DeleteKey(PendingRecoveryTelemetryPrefsKey);
    Prefs::Save();
}

}  // namespace qv
