// One-time codes mailed to an address: one confirms the address before it is bound to an account, another sets a new
// password. A code is eight digits, kept only as its SHA-256 in a shared row of the player's with its expiry, and works
// once; a few wrong tries use it up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace qv::service {

class Store;
class Transaction;

// The tables: an address waiting for its code (with the login that it will bind), and a password reset.
inline constexpr const char* kEmailBindings = "email_bindings";
inline constexpr const char* kPasswordResets = "password_resets";
// Which account's confirmation code is the live one of an address, by the address's digest.
inline constexpr const char* kBindingAddresses = "email_binding_addresses";

inline constexpr int64_t kAccountCodeLifetimeMs = 60 * 60'000;
inline constexpr int kAccountCodeTries = 5;

struct AccountCode {
    std::string code;  // what the mail tells
    std::string hash;  // what the store keeps
};

AccountCode NewAccountCode();

// Writes the player's code row in `table`: `fields` and the code's hash, expiry and tries. It replaces an older one.
void SaveAccountCode(Transaction& tx, const char* table, const std::string& playerId, const AccountCode& code,
                     Json fields, int64_t nowMs);

// Writes the player's code that binds `fields`' "email", as `SaveAccountCode` does, and ends the code of any other
// account for the same address: an address has one live confirmation code at a time, its newest, so that many accounts
// that ask for the same address cannot guess at as many codes. Called once the code's mail goes out, so that no code
// is kept whose mail was held back.
void SaveBindingCode(Transaction& tx, const std::string& playerId, const AccountCode& code, Json fields, int64_t nowMs);

// The player's row in `table` when `code` is its code and it is still good, and the row is then deleted. Otherwise
// none: a wrong code counts a try, and a row expired or out of tries is deleted. The caller commits either way.
std::optional<Json> TakeAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                    const std::string& email, const std::string& code, int64_t nowMs);

// `TakeAccountCode` of the player's confirmation code, and the note of its address once the code has ended (taken,
// used up or expired), so that no note names an account whose code is gone.
std::optional<Json> TakeBindingCode(Transaction& tx, const std::string& playerId, const std::string& email,
                                    const std::string& code, int64_t nowMs);

// Counts a try of `code` against the player's code in `table` when it is wrong, deleting a row expired or out of
// tries, and leaves a code that it matches (a newer one, made since it was judged wrong) as it is.
void CountWrongAccountCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                           const std::string& code, int64_t nowMs);

// The address that the player's confirmation code waits for; empty when it has none.
std::string BindingAddressOf(Transaction& tx, const std::string& playerId);

// Notes in a code's `fields` the address (an IPv6 caller's /64) whose request made it, kept as a digest.
void NoteCodeAsker(Json& fields, const std::string& address);
// Whether the player's code in `table` was made by a request from `address`, which has tries of its own left at it;
// changes nothing.
bool CodeAskedFrom(Transaction& tx, const char* table, const std::string& playerId, const std::string& address);
// Counts a wrong `code` from the address that asked for the player's code in `table` against that address's own tries
// (`kAccountCodeTries`): once they are spent it is judged as any stranger is, and the code stays good for the player.
void CountWrongAskerCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                         const std::string& code, int64_t nowMs);

// Whether `code` is the player's good code in `table`, changing nothing (a read may ask).
bool AccountCodeMatches(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                        const std::string& code, int64_t nowMs);

// A mail that tells a code waits for the relay without it, so that no code is ever kept but as its hash. Each try of
// the mail makes the code that it tells, good for an hour from then, in the player's row of `table` for the address
// that the mail goes to; the newest mail to leave tells the code that works, as each request replaces the row. None
// when the row is gone (used, expired, deleted) or is now for another address.
std::optional<AccountCode> IssueMailedAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                                  const std::string& email, int64_t nowMs);
// The mail was given up: its code, which nobody was told, is no longer good, nor the note of the address that a
// confirmation code waited for.
void ForgetUnsentAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                             const std::string& codeHash);

// Deletes the codes that have expired, a batch to a transaction; answers how many.
int64_t DeleteExpiredAccountCodes(Store& store, int64_t nowMs);

// A deleted account's codes, and the note of the address that its confirmation code waits for.
void DeleteAccountCodes(Transaction& tx, const std::string& playerId);

}  // namespace qv::service
