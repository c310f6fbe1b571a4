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

// The tables: an account's mailed confirmation code, its request to bind an address (with the login that it will
// bind), and a password reset; one row each per player.
inline constexpr const char* kEmailBindings = "email_bindings";
inline constexpr const char* kBindingRequests = "email_binding_requests";
inline constexpr const char* kPasswordResets = "password_resets";
// The accounts whose confirmation codes a mailbox was mailed and that are live, by the mailbox's digest.
inline constexpr const char* kBindingAddresses = "email_binding_addresses";

inline constexpr int64_t kAccountCodeLifetimeMs = 60 * 60'000;
inline constexpr int kAccountCodeTries = 5;

struct AccountCode {
    std::string code;  // what the mail tells
    std::string hash;  // what the store keeps
};

AccountCode NewAccountCode();

// A code's row as kept, or none.
std::optional<Json> ReadCodeRow(const std::optional<std::string>& text);
// Compares two hashes in a time that does not tell how much of a guess was right.
bool SameCodeHash(const std::string& a, const std::string& b);

// Writes the player's code row in `table`: `fields` and the code's hash, expiry and tries. The codes of the row's
// earlier mails to the same address stay good for their hours, beside it (a few, the newest), but the one of
// `replacing`, which the same mail told before; an ask never ends a code that a mail told.
void SaveAccountCode(Transaction& tx, const char* table, const std::string& playerId, const AccountCode& code,
                     Json fields, int64_t nowMs, const std::string& replacing = {});
// Whether the row holds the code of `hash`, still good at `nowMs`.
bool RowHoldsCode(const Json& row, const std::string& hash, int64_t nowMs);
// Ends the row's code of `hash`, and the row once it holds none.
void ForgetCode(Transaction& tx, const char* table, const std::string& playerId, Json row, const std::string& hash);

// The player's row in `table` when `code` is its code and it is still good, and the row is then deleted. Otherwise
// none: a wrong code counts a try, and a row expired or out of tries is deleted. The caller commits either way.
std::optional<Json> TakeAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                    const std::string& email, const std::string& code, int64_t nowMs);

// Counts a try of `code` against the player's code in `table` when it is wrong, deleting a row expired or out of
// tries, and leaves a code that it matches (a newer one, made since it was judged wrong) as it is.
void CountWrongAccountCode(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                           const std::string& code, int64_t nowMs);

// Whether `code` is the player's good code in `table`, changing nothing (a read may ask).
bool AccountCodeMatches(Transaction& tx, const char* table, const std::string& playerId, const std::string& email,
                        const std::string& code, int64_t nowMs);

// A mail that tells a code waits for the relay without it, so that no code is ever kept but as its hash. Each try of
// the mail makes the code that it tells, good for an hour from then, in the player's row of `table` for the address
// that the mail goes to, in place of `replacing`, the code that the mail's last try told; the codes of the other mails
// stay good. None when the row is gone (used, expired, deleted) or is now for another address.
std::optional<AccountCode> IssueMailedAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                                                  const std::string& email, int64_t nowMs,
                                                  const std::string& replacing = {});
// The mail was given up: its code, which nobody was told, is no longer good.
void ForgetUnsentAccountCode(Transaction& tx, const char* table, const std::string& playerId,
                             const std::string& codeHash);

// Deletes the codes that have expired, a batch to a transaction; answers how many.
int64_t DeleteExpiredAccountCodes(Store& store, int64_t nowMs);

// A deleted account's codes and requests, and the notes of them.
void DeleteAccountCodes(Transaction& tx, const std::string& playerId);

}  // namespace qv::service
