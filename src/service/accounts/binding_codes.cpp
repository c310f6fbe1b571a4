#include "service/accounts/binding_codes.h"

#include <algorithm>
#include <vector>

#include "base/hash.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/email_rules.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// The accounts whose codes a mailbox was mailed: bounded by its mails of an hour, and a few more for a store that
// a crowd fills on many services at once.
constexpr size_t kMostNotedCodes = 32;

std::string NoteKey(const std::string& email) { return "address:" + Sha256Hex(MailboxOf(email)); }

// A code mailed to the mailbox, by its hash. A note kept before the notes told the hashes names an account whose row
// holds its code, with no hash.
struct NotedCode {
    std::string playerId;
    int64_t expiresMs = 0;
    std::string codeHash;
};

// A note kept before a mailbox noted more than one code names its one account as "playerId".
std::vector<NotedCode> ReadNote(const std::optional<std::string>& text) {
    const std::optional<Json> note = ReadCodeRow(text);
    std::vector<NotedCode> noted;
    if (!note) return noted;
    for (const Json& entry : (*note)["codes"].Items())
        noted.push_back({entry["playerId"].AsString(), entry["expiresMs"].AsInt64(), entry["codeHash"].AsString()});
    if (const std::string one = (*note)["playerId"].AsString(); !one.empty())
        noted.push_back({one, (*note)["expiresMs"].AsInt64(), {}});
    return noted;
}

// Writes the note without the codes that have expired, or deletes it when none is left.
void WriteNote(Transaction& tx, const std::string& key, std::vector<NotedCode> noted, int64_t nowMs) {
    std::erase_if(noted, [nowMs](const NotedCode& code) { return code.expiresMs <= nowMs; });
    if (noted.size() > kMostNotedCodes) noted.erase(noted.begin(), noted.end() - kMostNotedCodes);
    if (noted.empty()) {
        tx.DeleteRow(kBindingAddresses, key);
        return;
    }
    Json codes = Json::Array();
    int64_t last = 0;
    for (const NotedCode& code : noted) {
        Json entry = Json::Object({{"playerId", code.playerId}, {"expiresMs", code.expiresMs}});
        if (!code.codeHash.empty()) entry.Set("codeHash", code.codeHash);
        codes.Push(std::move(entry));
        last = std::max(last, code.expiresMs);
    }
    tx.SaveRow(kBindingAddresses, {key, Json::Object({{"codes", std::move(codes)}, {"expiresMs", last}}).Dump()});
}

// Ends the noted codes that `ends` names.
template <typename Ends>
void Unnote(Transaction& tx, const std::string& key, int64_t nowMs, Ends ends) {
    std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    if (noted.empty()) return;
    std::erase_if(noted, ends);
    WriteNote(tx, key, std::move(noted), nowMs);
}

// The mailbox's code that `code` is: the account whose mail told it, and whether the note told its hash (else the
// account's row holds it: its own, or one that an older note names).
struct FoundCode {
    std::string playerId;
    bool noted = false;
};

std::optional<FoundCode> FindCode(Transaction& tx, const std::string& playerId, const std::vector<NotedCode>& noted,
                                  const std::string& email, const std::string& code, int64_t nowMs) {
    const std::string hash = Sha256Hex(code);
    std::optional<FoundCode> found;
    std::vector<std::string> accounts = {playerId};
    // Every code is looked at, so that the time tells nothing of which one it is.
    for (const NotedCode& entry : noted) {
        if (entry.expiresMs <= nowMs) continue;
        if (entry.codeHash.empty()) {
            if (entry.playerId != playerId) accounts.push_back(entry.playerId);
        } else if (SameCodeHash(entry.codeHash, hash) && !found) {
            found = FoundCode{entry.playerId, true};
        }
    }
    const std::string mailbox = MailboxOf(email);
    for (const std::string& account : accounts) {
        const std::optional<Json> row = ReadCodeRow(tx.FindRowForUpdate(kEmailBindings, account));
        if (row && MailboxOf((*row)["email"].AsString()) == mailbox && RowHoldsCode(*row, hash, nowMs) && !found) {
            found = FoundCode{account, false};
        }
    }
    return found;
}

// The code of `hash` is used: it leaves the note and the row of the account whose mail told it.
void EndCode(Transaction& tx, const std::string& key, const FoundCode& found, const std::string& hash, int64_t nowMs) {
    Unnote(tx, key, nowMs, [&](const NotedCode& entry) { return SameCodeHash(entry.codeHash, hash); });
    std::optional<Json> row = ReadCodeRow(tx.FindRowForUpdate(kEmailBindings, found.playerId));
    if (row && RowHoldsCode(*row, hash, 0)) ForgetCode(tx, kEmailBindings, found.playerId, std::move(*row), hash);
    if (found.noted || tx.FindRow(kEmailBindings, found.playerId)) return;
    Unnote(tx, key, nowMs,
           [&](const NotedCode& entry) { return entry.codeHash.empty() && entry.playerId == found.playerId; });
}

}  // namespace

void LockBindingNote(Transaction& tx, const std::string& email) {
    tx.FindRowForUpdate(kBindingAddresses, NoteKey(email));
}

void SaveBindingRequest(Transaction& tx, const std::string& playerId, Json fields, int64_t nowMs) {
    fields.Set("expiresMs", nowMs + kAccountCodeLifetimeMs);
    fields.Set("tries", 0);
    tx.SaveRow(kBindingRequests, {playerId, fields.Dump()});
}

std::string BindingAddressOf(Transaction& tx, const std::string& playerId, int64_t nowMs) {
    const std::optional<Json> request = ReadCodeRow(tx.FindRow(kBindingRequests, playerId));
    if (!request || (*request)["expiresMs"].AsInt64() <= nowMs) return std::string();
    return (*request)["email"].AsString();
}

// A mailbox's note is locked before any account's code, here, in `TakeBindingCode` and wherever a code ends. The
// account's codes for another mailbox stay noted there: its next ask ends none of them.
void SaveBindingCode(Transaction& tx, const std::string& playerId, const AccountCode& code, Json fields, int64_t nowMs,
                     const std::string& replacing) {
    const std::string key = NoteKey(fields["email"].AsString());
    std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    std::erase_if(noted, [&](const NotedCode& entry) { return !replacing.empty() && entry.codeHash == replacing; });
    noted.push_back({playerId, nowMs + kAccountCodeLifetimeMs, code.hash});
    WriteNote(tx, key, std::move(noted), nowMs);
    SaveAccountCode(tx, kEmailBindings, playerId, code, std::move(fields), nowMs, replacing);
}

std::optional<Json> TakeBindingCode(Transaction& tx, const std::string& playerId, const std::string& email,
                                    const std::string& code, int64_t nowMs) {
    const std::string key = NoteKey(email);
    const std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    std::optional<Json> request = ReadCodeRow(tx.FindRowForUpdate(kBindingRequests, playerId));
    if (!request || (*request)["expiresMs"].AsInt64() <= nowMs || (*request)["email"].AsString() != email) {
        return std::nullopt;
    }
    if (const std::optional<FoundCode> found = FindCode(tx, playerId, noted, email, code, nowMs)) {
        EndCode(tx, key, *found, Sha256Hex(code), nowMs);
        tx.DeleteRow(kBindingRequests, playerId);
        return request;
    }
    const int tries = (*request)["tries"].AsInt() + 1;
    if (tries >= kAccountCodeTries) {
        tx.DeleteRow(kBindingRequests, playerId);
    } else {
        request->Set("tries", tries);
        tx.SaveRow(kBindingRequests, {playerId, request->Dump()});
    }
    return std::nullopt;
}

// A code whose account asked for another mailbox since is left in its note, unknown to anyone, to expire.
void ForgetUnsentBindingCode(Transaction& tx, const std::string& playerId, const std::string& codeHash) {
    const std::optional<Json> row = ReadCodeRow(tx.FindRow(kEmailBindings, playerId));
    if (!row) return;
    const std::string key = NoteKey((*row)["email"].AsString());
    LockBindingNote(tx, (*row)["email"].AsString());
    Unnote(tx, key, 0, [&](const NotedCode& entry) { return SameCodeHash(entry.codeHash, codeHash); });
    std::optional<Json> locked = ReadCodeRow(tx.FindRowForUpdate(kEmailBindings, playerId));
    if (!locked || !RowHoldsCode(*locked, codeHash, 0)) return;
    ForgetCode(tx, kEmailBindings, playerId, std::move(*locked), codeHash);
    if (tx.FindRow(kEmailBindings, playerId)) return;
    Unnote(tx, key, 0, [&](const NotedCode& entry) { return entry.codeHash.empty() && entry.playerId == playerId; });
}

void DeleteBindingCodes(Transaction& tx, const std::string& playerId) {
    if (const std::optional<Json> row = ReadCodeRow(tx.FindRow(kEmailBindings, playerId))) {
        Unnote(tx, NoteKey((*row)["email"].AsString()), 0,
               [&](const NotedCode& entry) { return entry.playerId == playerId; });
    }
    tx.DeleteRow(kEmailBindings, playerId);
    tx.DeleteRow(kBindingRequests, playerId);
}

}  // namespace qv::service
