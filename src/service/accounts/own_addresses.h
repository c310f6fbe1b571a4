// The addresses that have proved themselves an account's own: a sign-in from there with the account's password, or
// a reset of it by the mailed code. Strangers' guesses at the account do not hold a caller from such an address back;
// its own guesses are counted apart (`OwnAddressGuesses`), so a crowd that guesses at an account cannot lock its
// player out. Kept as digests, in rows of the player's that go with the account, for a month from the last proof.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qv::service {

class Store;
class Transaction;

inline constexpr const char* kOwnAddresses = "own_addresses";
inline constexpr int64_t kOwnAddressLifetimeMs = 30LL * 24 * 60 * 60'000;

// Notes that the caller at `address` has just proved itself the player's own. An empty address notes nothing.
void NoteOwnAddress(Transaction& tx, const std::string& playerId, const std::string& address, int64_t nowMs);
// Forgets every address proved the player's own but `address`, in the caller's transaction: a reset of the password
// makes the proofs by the old one, which a thief may have known, worth nothing.
void ForgetOwnAddressesBut(Transaction& tx, const std::string& playerId, const std::string& address);
// Whether `address` proved itself the player's own within the lifetime.
bool IsOwnAddress(Transaction& tx, const std::string& playerId, const std::string& address, int64_t nowMs);
// Deletes the proofs past their lifetime, a batch to a transaction; answers how many.
int64_t PruneOwnAddresses(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
