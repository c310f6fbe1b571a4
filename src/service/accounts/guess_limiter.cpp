#include "service/accounts/guess_limiter.h"

#include <algorithm>
#include <optional>

#include "base/hash.h"
#include "base/json.h"
#include "service/accounts/email_rules.h"
#include "service/service_error.h"
#include "service/store/conflict_retry.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// A key's count: when its last counted guess ages away (each guess pushes it a period on, from now at the earliest),
// and until when the key is held.
struct Count {
    int64_t agedAwayMs = 0;
    int64_t heldUntilMs = 0;
};

Count ReadCount(const std::optional<std::string>& text) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    if (!row || !row->IsObject()) return {};
    return {(*row)["agedAwayMs"].AsInt64(), (*row)["heldUntilMs"].AsInt64()};
}

// The hold after the guess that makes `guesses`: none for the free ones but the last, then twice as long each time.
int64_t HoldAfter(int64_t guesses) {
    const int64_t beyond = guesses - GuessLimits::kFreeGuesses;
    if (beyond < 0) return 0;
    return std::min(GuessLimits::kLongestHoldMs, GuessLimits::kFirstHoldMs << std::min<int64_t>(beyond, 20));
}

// One more guess: the guesses not yet aged away, a part-aged one counted whole.
Count Counted(Count count, int64_t nowMs) {
    constexpr int64_t kAge = GuessLimits::kAgeMs;
    count.agedAwayMs = std::min(std::max(count.agedAwayMs, nowMs) + kAge, nowMs + GuessLimits::kMostCounted * kAge);
    const int64_t guesses = (count.agedAwayMs - nowMs + kAge - 1) / kAge;
    count.heldUntilMs = nowMs + HoldAfter(guesses);
    return count;
}

std::string Digest(const std::string& text) { return Sha256Hex(text); }

}  // namespace

// Addresses are kept as digests: a key has only letters, digits and a few marks, and the store need not hold them.
std::string TypedAddressGuesses(const std::string& email) { return "email:" + Digest(email); }
std::string AccountGuesses(const std::string& playerId) { return playerId + ":password"; }
std::string ResetGuesses(const std::string& email, const std::string& address) {
    return "reset:" + Digest(email) + ":" + Digest(address);
}
std::string ConfirmGuesses(const std::string& playerId) { return playerId + ":confirm"; }
std::string ConfirmGuessesFrom(const std::string& email, const std::string& address) {
    return "confirm:" + Digest(MailboxOf(email)) + ":" + Digest(address);
}
std::string OwnAddressGuesses(const std::string& playerId, const std::string& address) {
    return playerId + ":password:" + Digest(address);
}

std::vector<std::string> PasswordGuessKeys(const std::string& email, const std::string& playerId,
                                           const std::string& address, bool own) {
    if (own && !playerId.empty()) return {OwnAddressGuesses(playerId, address)};
    if (!playerId.empty()) return {TypedAddressGuesses(email), AccountGuesses(playerId)};
    return {TypedAddressGuesses(email)};
}

// The rows are read and locked in one order, so that two services that admit guesses at the same keys never wait for
// each other in a circle.
void AdmitGuess(Store& store, std::vector<std::string> keys, int64_t nowMs) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    RunAgainOnConflict([&] {
        std::unique_ptr<Transaction> tx = store.Begin();
        std::vector<Count> counts;
        for (const std::string& key : keys) {
            counts.push_back(ReadCount(tx->FindRowForUpdate(kGuessCounts, key)));
            if (const int64_t heldMs = counts.back().heldUntilMs - nowMs; heldMs > 0) {
                throw ServiceFailure(Errors::SignInHeld, "Too many attempts at this account; wait and try again",
                                     static_cast<int>((heldMs + 999) / 1000));
            }
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            const Count count = Counted(counts[i], nowMs);
            tx->SaveRow(
                kGuessCounts,
                {keys[i], Json::Object({{"agedAwayMs", count.agedAwayMs}, {"heldUntilMs", count.heldUntilMs}}).Dump()});
        }
        tx->Commit();
    });
}

void ForgetGuesses(Transaction& tx, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) tx.DeleteRow(kGuessCounts, key);
}

int64_t PruneGuessCounts(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop) {
    return PruneRows(
        store, kGuessCounts, batch,
        [nowMs](Transaction&, const SharedRow& row) {
            const Count count = ReadCount(row.value);
            return count.agedAwayMs <= nowMs && count.heldUntilMs <= nowMs;
        },
        stop);
}

}  // namespace qv::service
