// Guesses at a secret (a password, a mailed code), limited by what they are aimed at (an account, an address typed)
// rather than by who sends them, so that guesses from many addresses at one account are held back as from one. Each
// key has a few free guesses; every guess after them holds the key for twice as long as the one before, up to a limit.
// A guess ages away after a while, so that a trickle of guesses no faster than that never builds a hold. A guess is
// counted as it is admitted, before it is judged, so that guesses sent together cannot all pass as free; the right
// secret forgets the count.
//
// The counts are rows of the store, so that every service on one database counts the same guesses: behind a load
// balancer, a crowd spread over the services is held back as one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::service {

class Store;
class Transaction;

struct GuessLimits {
    static constexpr int kFreeGuesses = 5;
    static constexpr int64_t kFirstHoldMs = 1'000;
    static constexpr int64_t kLongestHoldMs = 15 * 60'000;
    // Each guess is forgotten this long after it was made (one counted guess a period at a time).
    static constexpr int64_t kAgeMs = 15 * 60'000;
    // The guesses counted at most: enough for the longest hold, and a row that ages away within hours.
    static constexpr int kMostCounted = 20;
};

inline constexpr const char* kGuessCounts = "guess_counts";

// The keys that guesses count against. A key made of a player's id is deleted with the account. A mailed code is
// guessed at by its guesser's keys alone, never by a key of the address that it was mailed to: whoever guesses wrong
// holds back only itself, and the player who reads the mail is judged however many others guess (`account_codes.h`).
std::string TypedAddressGuesses(const std::string& email);  // sign-ins by password at the address typed
std::string AccountGuesses(const std::string& playerId);    // sign-ins by password at the account
// Reset codes tried for the address typed, from one caller's address (an IPv6 caller's /64).
std::string ResetGuesses(const std::string& email, const std::string& address);
std::string ConfirmGuesses(const std::string& playerId);  // confirmation codes tried by the account
// Confirmation codes tried for the mailbox of the address typed (whatever its "+" tag), from one caller's address, by
// any of its accounts: an address makes many accounts, so the accounts alone would bound nobody.
std::string ConfirmGuessesFrom(const std::string& email, const std::string& address);
// Guesses at its password from an address that has proved itself the account's own (`own_addresses.h`), counted apart
// from the strangers'.
std::string OwnAddressGuesses(const std::string& playerId, const std::string& address);

// The keys that a password counts against: from an address that proved itself the account's own, that address's count
// at the account alone; from any other, the address typed and the account it names (none: no account), whoever sends
// them.
std::vector<std::string> PasswordGuessKeys(const std::string& email, const std::string& playerId,
                                           const std::string& address, bool own);

// Counts a guess at every key in a transaction of its own, or throws ServiceFailure (SignInHeld) while one of them is
// held, counting none. Throws StoreError.
void AdmitGuess(Store& store, std::vector<std::string> keys, int64_t nowMs);
// The guess was right: its keys start again, with the caller's transaction.
void ForgetGuesses(Transaction& tx, const std::vector<std::string>& keys);
// Deletes the counts whose every guess has aged away and whose hold is over, a batch to a transaction; answers how
// many.
int64_t PruneGuessCounts(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
