/*
 * Stores one journal per account on the device: the labels that are still to be sent, or a bare
 * mark that they were. The keys carry a hash of the player id, and a registry of these hashes lets
 * EraseUnsent reach accounts that are no longer signed in. For that, RegisterOwner has to run
 * before SaveJournal.
 */
#include "analytics/attribution/acquisition_outbox.h"

#include "analytics/telemetry_support.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/hash.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv::AcquisitionOutbox {
namespace {

constexpr const char* JournalPrefix = "acquisition_attribution_outbox_v1_";
constexpr std::string_view LastOwnerKey = "acquisition_attribution_last_owner_v1";
constexpr std::string_view OwnerRegistryKey = "acquisition_attribution_owners_v1";
constexpr int kMaxOwners = 16;
// Half of the 64 hex digits of a SHA-256.
constexpr int kOwnerKeyDigits = 32;

struct OwnerRegistry {
    std::vector<std::string> ownerKeys;  // oldest first

    QV_RECORD(ownerKeys)
};

std::vector<std::string> LoadOwners() {
    std::string error;
    const auto registry = LoadStoredRecord<OwnerRegistry>(OwnerRegistryKey, &error);
    // An unreadable registry is deleted and counts as empty, so the next RegisterOwner starts a
    // new one.
    if (!error.empty()) Prefs::DeleteKey(OwnerRegistryKey);
    return registry.value_or(OwnerRegistry{}).ownerKeys;
}

Journal ReportedMark(const std::string& ownerKey) {
    return {.schemaVersion = kSchemaVersion, .ownerKey = ownerKey, .reported = true};
}

}  // namespace

std::string OwnerKeyFor(std::string_view playerId) {
    return IsBlank(playerId) ? "" : Sha256Hex("acquisition-outbox-owner:" + Trim(playerId)).substr(0, kOwnerKeyDigits);
}

void RegisterOwner(const std::string& ownerKey) {
    // Kept apart from the registry, so EraseUnsent still finds the latest owner when the registry
    // cannot be read.
    Prefs::SetString(LastOwnerKey, ownerKey);
    std::vector<std::string> owners = LoadOwners();
    AddUnique(owners, ownerKey);
    // A 17th owner pushes out the first in the list together with its journal, which would be out
    // of EraseUnsent's reach once its key is forgotten.
    for (; Count(owners) > kMaxOwners; owners.erase(owners.begin())) Prefs::DeleteKey(JournalPrefix + owners.front());
    SaveStoredRecord(OwnerRegistryKey, OwnerRegistry{owners});
}

std::optional<Journal> LoadJournal(const std::string& ownerKey) {
    std::string error;
    const auto journal = LoadStoredRecord<Journal>(JournalPrefix + ownerKey, &error);
    if (!error.empty()) {
        Log::Warning("[AcquisitionAttribution] Invalid local outbox was discarded: {}", error);
        telemetry::DeleteRecord(JournalPrefix + ownerKey);
    }
    // A journal with another schema or owner counts as absent, even though it could be read.
    return journal && journal->schemaVersion == kSchemaVersion && journal->ownerKey == ownerKey ? journal
                                                                                                : std::nullopt;
}

void SaveJournal(const Journal& journal) { SaveStoredRecord(JournalPrefix + journal.ownerKey, journal); }

void MarkReported(const Journal& sent) {
    const auto stored = LoadJournal(sent.ownerKey);
    // The journal may have been erased or replaced while the event was on its way. The time of
    // occurrence tells whether the stored one is the one that was sent; if not, no mark is
    // written.
    if (!stored || !stored->occurred || stored->reported || stored->occurredClientUtc != sent.occurredClientUtc) return;
    Journal mark = ReportedMark(sent.ownerKey);
    mark.occurred = true;
    mark.occurredClientUtc = sent.occurredClientUtc;
    mark.reportedClientUtc = Clock::UtcNow().ToIso();
    // Overwrites the journal under the same key, so the labels leave the store once they are
    // delivered.
    SaveJournal(mark);
}

void EraseUnsent(const std::string& currentOwnerKey) {
    std::vector<std::string> owners = LoadOwners();
    AddUnique(owners, Prefs::GetString(LastOwnerKey));
    AddUnique(owners, currentOwnerKey);
    for (const std::string& owner : owners) {
        const auto journal = LoadJournal(owner);
        if (!journal) continue;
        if (journal->reported) {
            // The mark survives an opt-out, stripped of its times, so that a later yes does not
            // report the same account twice.
            SaveJournal(ReportedMark(owner));
        } else {
            telemetry::DeleteRecord(JournalPrefix + owner);
        }
    }
    // The prefix names no owner, so this takes the copies set aside for every account.
    Prefs::DeleteSetAside(JournalPrefix);
    Prefs::Save();
}

}  // namespace qv::AcquisitionOutbox
