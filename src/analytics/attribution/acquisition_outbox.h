// Each account's campaign labels, stored from their capture until their delivery. Afterwards only the mark that the
// account was reported stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"

namespace qv::AcquisitionOutbox {

inline constexpr int kSchemaVersion = 1;

struct Journal {
    int schemaVersion = 0;
    std::string ownerKey;
    bool occurred = false;
    bool reported = false;
    std::string occurredClientUtc;
    std::string reportedClientUtc;
    std::string network;
    std::string campaign;
    std::string creative;
    int fieldCount = 0;

    QV_RECORD(schemaVersion, ownerKey, occurred, reported, occurredClientUtc, reportedClientUtc, network, campaign,
              creative, fieldCount)
};

// Empty for a blank id.
std::string OwnerKeyFor(std::string_view playerId);
// Remembers the account, so that a withdrawal finds its record. Only the latest few accounts keep theirs.
void RegisterOwner(const std::string& ownerKey);

std::optional<Journal> LoadJournal(const std::string& ownerKey);
void SaveJournal(const Journal& journal);
// Unless the stored record is no longer the one that was sent.
void MarkReported(const Journal& sent);
// For every known account and this one.
void EraseUnsent(const std::string& currentOwnerKey);

}  // namespace qv::AcquisitionOutbox
