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

struct NotedCode {
    std::string playerId;
    int64_t expiresMs = 0;
};

// A note kept before a mailbox noted more than one code names its one account as "playerId".
std::vector<NotedCode> ReadNote(const std::optional<std::string>& text) {
    const std::optional<Json> note = ReadCodeRow(text);
    std::vector<NotedCode> noted;
    if (!note) return noted;
    for (const Json& entry : (*note)["codes"].Items())
        noted.push_back({entry["playerId"].AsString(), entry["expiresMs"].AsInt64()});
    if (const std::string one = (*note)["playerId"].AsString(); !one.empty())
        noted.push_back({one, (*note)["expiresMs"].AsInt64()});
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
        codes.Push(Json::Object({{"playerId", code.playerId}, {"expiresMs", code.expiresMs}}));
        last = std::max(last, code.expiresMs);
    }
    tx.SaveRow(kBindingAddresses, {key, Json::Object({{"codes", std::move(codes)}, {"expiresMs", last}}).Dump()});
}

void Unnote(Transaction& tx, const std::string& key, const std::string& playerId, int64_t nowMs) {
    std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    if (noted.empty()) return;
    std::erase_if(noted, [&](const NotedCode& code) { return code.playerId == playerId; });
    WriteNote(tx, key, std::move(noted), nowMs);
}

// The mailbox's code row that `code` is, locked: the account's own, or one of those that the note names.
std::optional<std::string> AccountOfCode(Transaction& tx, const std::string& playerId,
                                         const std::vector<NotedCode>& noted, const std::string& email,
                                         const std::string& code, int64_t nowMs) {
    std::vector<std::string> accounts = {playerId};
    for (const NotedCode& entry : noted) {
        if (entry.expiresMs > nowMs && entry.playerId != playerId) accounts.push_back(entry.playerId);
    }
    const std::string hash = Sha256Hex(code);
    const std::string mailbox = MailboxOf(email);
    std::optional<std::string> found;
    // Every row is looked at, so that the time tells nothing of which one is the code.
    for (const std::string& account : accounts) {
        const std::optional<Json> row = ReadCodeRow(tx.FindRowForUpdate(kEmailBindings, account));
        if (row && (*row)["expiresMs"].AsInt64() > nowMs && MailboxOf((*row)["email"].AsString()) == mailbox &&
            SameCodeHash((*row)["codeHash"].AsString(), hash) && !found) {
            found = account;
        }
    }
    return found;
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

// A mailbox's note is locked before any account's code, here, in `TakeBindingCode` and wherever a code ends, and two
// notes in the order of their keys, so that two of them never wait for each other in a circle.
void SaveBindingCode(Transaction& tx, const std::string& playerId, const AccountCode& code, Json fields,
                     int64_t nowMs) {
    const std::string key = NoteKey(fields["email"].AsString());
    const std::optional<Json> before = ReadCodeRow(tx.FindRow(kEmailBindings, playerId));
    const std::string beforeKey = before ? NoteKey((*before)["email"].AsString()) : std::string();
    const bool moved = !beforeKey.empty() && beforeKey != key;
    if (moved && beforeKey < key) Unnote(tx, beforeKey, playerId, nowMs);
    std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    if (moved && beforeKey > key) Unnote(tx, beforeKey, playerId, nowMs);
    std::erase_if(noted, [&](const NotedCode& entry) { return entry.playerId == playerId; });
    noted.push_back({playerId, nowMs + kAccountCodeLifetimeMs});
    WriteNote(tx, key, std::move(noted), nowMs);
    SaveAccountCode(tx, kEmailBindings, playerId, code, std::move(fields), nowMs);
}

std::optional<Json> TakeBindingCode(Transaction& tx, const std::string& playerId, const std::string& email,
                                    const std::string& code, int64_t nowMs) {
    const std::string key = NoteKey(email);
    const std::vector<NotedCode> noted = ReadNote(tx.FindRowForUpdate(kBindingAddresses, key));
    std::optional<Json> request = ReadCodeRow(tx.FindRowForUpdate(kBindingRequests, playerId));
    if (!request || (*request)["expiresMs"].AsInt64() <= nowMs || (*request)["email"].AsString() != email) {
        return std::nullopt;
    }
    if (const std::optional<std::string> owner = AccountOfCode(tx, playerId, noted, email, code, nowMs)) {
        tx.DeleteRow(kEmailBindings, *owner);
        tx.DeleteRow(kBindingRequests, playerId);
        Unnote(tx, key, *owner, nowMs);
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

void ForgetUnsentBindingCode(Transaction& tx, const std::string& playerId, const std::string& codeHash) {
    const std::optional<Json> row = ReadCodeRow(tx.FindRow(kEmailBindings, playerId));
    if (!row) return;
    const std::string key = NoteKey((*row)["email"].AsString());
    LockBindingNote(tx, (*row)["email"].AsString());
    const std::optional<Json> locked = ReadCodeRow(tx.FindRowForUpdate(kEmailBindings, playerId));
    if (!locked || !SameCodeHash((*locked)["codeHash"].AsString(), codeHash)) return;
    tx.DeleteRow(kEmailBindings, playerId);
    Unnote(tx, key, playerId, 0);
}

void DeleteBindingCodes(Transaction& tx, const std::string& playerId) {
    if (const std::optional<Json> row = ReadCodeRow(tx.FindRow(kEmailBindings, playerId))) {
        Unnote(tx, NoteKey((*row)["email"].AsString()), playerId, 0);
    }
    tx.DeleteRow(kEmailBindings, playerId);
    tx.DeleteRow(kBindingRequests, playerId);
}

}  // namespace qv::service
