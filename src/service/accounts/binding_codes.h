// Confirming an address before it is bound to an account. An account asks to bind an address with a password (its
// request, kept for an hour), and the codes mailed to the address's mailbox confirm it: any live one, whichever
// account's request made its mail, since the code proves only that its sender reads the mailbox. So the player who
// reads the mailbox binds the address with the newest code in it, however many strangers ask for the same address:
// their mails bring codes to the player, and nothing that they do ends one. A code lives an hour and works once; a
// request dies after a few wrong tries, and the account asks again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace qv::service {

class Transaction;
struct AccountCode;

// The account's request: "email", "username", "passwordHash", with its expiry and its wrong tries. It replaces the
// account's earlier one and ends no code.
void SaveBindingRequest(Transaction& tx, const std::string& playerId, Json fields, int64_t nowMs);
// The address that the account's live request waits for; empty when it has none.
std::string BindingAddressOf(Transaction& tx, const std::string& playerId, int64_t nowMs);

// Writes the account's code for `fields`' "email", as `SaveAccountCode` does, and notes it among its mailbox's live
// codes. It ends no code but `replacing`, the one that the same mail told before: every mail's code is good for its
// hour, whatever the account asks next. Called once the code's mail is kept, so that no code is kept whose mail was
// held back.
void SaveBindingCode(Transaction& tx, const std::string& playerId, const AccountCode& code, Json fields, int64_t nowMs,
                     const std::string& replacing = {});

// Locks the note of the mailbox that `email` reaches, as every change of a confirmation code does before the code.
void LockBindingNote(Transaction& tx, const std::string& email);

// The account's request when `code` is a live code of the mailbox that its request's address reaches, and `email` that
// address: the code is used and the request taken. Otherwise none, and the request counts a wrong try (dying after
// `kAccountCodeTries`). The caller commits either way.
std::optional<Json> TakeBindingCode(Transaction& tx, const std::string& playerId, const std::string& email,
                                    const std::string& code, int64_t nowMs);

// The mail of the account's code of `codeHash` was given up: the code is no longer good.
void ForgetUnsentBindingCode(Transaction& tx, const std::string& playerId, const std::string& codeHash);
// A deleted account's request, code and the note of it.
void DeleteBindingCodes(Transaction& tx, const std::string& playerId);

}  // namespace qv::service
