/*
 * Keeps one row per player and address, keyed by the player's id and a digest of the address, with
 * the time of the last proof as its value. The check and the pruning read that time through the
 * same parser and hold it against the same lifetime. Noting, checking and forgetting work in the
 * caller's transaction, while pruning takes the store itself.
 */
#include "service/accounts/own_addresses.h"

#include <optional>
#include <vector>

#include "base/hash.h"
#include "base/json.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

std::string OwnAddressKey(const std::string& playerId, const std::string& address) {
    return playerId + ":" + Sha256Hex(address);
}

// A missing row, or text that is no JSON object, gives 0, which the check takes for no proof and
// the pruning for one long past its lifetime.
int64_t ProvedMs(const std::optional<std::string>& text) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    return row && row->IsObject() ? (*row)["provedMs"].AsInt64() : 0;
}

}  // namespace

void NoteOwnAddress(Transaction& tx, const std::string& playerId, const std::string& address, int64_t nowMs) {
    if (address.empty()) return;
    tx.SaveRow(kOwnAddresses, {OwnAddressKey(playerId, address), Json::Object({{"provedMs", nowMs}}).Dump()});
}

void ForgetOwnAddressesBut(Transaction& tx, const std::string& playerId, const std::string& address) {
    constexpr int64_t kBatch = 256;
    const std::string kept = OwnAddressKey(playerId, address);
    std::string after;
    for (;;) {
        const std::vector<SharedRow> rows = tx.ScanRows(kOwnAddresses, playerId + ":", after, kBatch);
        for (const SharedRow& row : rows) {
            if (row.key != kept) tx.DeleteRow(kOwnAddresses, row.key);
        }
        // A batch short of 256 is the last: 300 rows take two scans, of 256 and 44.
        if (std::ssize(rows) < kBatch) return;
        after = rows.back().key;
    }
}

bool IsOwnAddress(Transaction& tx, const std::string& playerId, const std::string& address, int64_t nowMs) {
    if (address.empty()) return false;
    const int64_t proved = ProvedMs(tx.FindRow(kOwnAddresses, OwnAddressKey(playerId, address)));
    // A proof exactly as old as the lifetime no longer counts, and from that same millisecond the
    // pruning may delete it.
    return proved > 0 && nowMs - proved < kOwnAddressLifetimeMs;
}

int64_t PruneOwnAddresses(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop) {
    return PruneRows(
        store, kOwnAddresses, batch,
        [nowMs](Transaction&, const SharedRow& row) { return nowMs - ProvedMs(row.value) >= kOwnAddressLifetimeMs; },
        stop);
}

}  // namespace qv::service
