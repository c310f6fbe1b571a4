// The account as the game reads it, and its title display name.

#include "service/accounts/account_operations.h"
#include "service/functions/stored_profile.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMinNameLength = 3;
constexpr size_t kMaxNameLength = 16;

// Compares plain ASCII ranges, so the answer does not hang on the locale, and each byte of a
// multi-byte UTF-8 letter counts as no letter.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The game's rule: a letter, then letters, digits or underscores.
bool IsDisplayName(const std::string& name) {
    // The length is tested first, so `front()` is never called on an empty name. "Ab_9" passes;
    // "_ab9" fails on its first character and "Al" on its length.
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength || !IsLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

std::string Iso(int64_t ms) { return DateTime::FromUnixMilliseconds(ms).ToIso(); }

}  // namespace

Json GetAccountInfo(OperationCall& call) {
    RequireOwnPlayerId(call, "PlayFabId");
    // Refused whatever the value, even the caller's own name or address.
    for (const char* lookup : {"Email", "Username", "TitleDisplayName"}) {
        if (call.body[lookup].HasValue())
            throw ServiceFailure(Errors::InvalidParams, "Only the caller can be looked up");
    }
    std::unique_ptr<Transaction> tx = call.service.store.BeginRead();
    const std::optional<AccountRecord> account = tx->FindAccount(call.playerId);
    // A session can outlast its account, so a missing row is answered as a bad ticket.
    if (!account) throw ServiceFailure(Errors::InvalidSessionTicket, "The account is gone");
    const std::optional<EmailLogin> login = tx->FindEmailLoginOfPlayer(call.playerId);
    Json titleInfo = Json::Object({{"Created", Iso(account->createdMs)}});
    if (!account->displayName.empty()) titleInfo.Set("DisplayName", account->displayName);
    Json info = Json::Object({{"PlayFabId", call.playerId}, {"Created", Iso(account->createdMs)}});
    // An account with no e-mail login gets neither Username nor PrivateInfo in its answer.
    if (login) {
        info.Set("Username", login->username);
        info.Set("PrivateInfo", Json::Object({{"Email", login->email}}));
    }
    info.Set("TitleInfo", std::move(titleInfo));
    return Json::Object({{"AccountInfo", std::move(info)}});
}

Json UpdateUserTitleDisplayName(OperationCall& call) {
    // The bound passed here is 16 * 4 = 64; it is `IsDisplayName` that holds a name to 3 to 16
    // characters.
    const std::string name = TextField(call.body, "DisplayName", kMaxNameLength * 4);
    if (!IsDisplayName(name)) throw ServiceFailure(Errors::InvalidParams, "The name does not fit the name rules");
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(call.playerId);
    if (!tx->FindAccount(call.playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account is gone");
    // A taken name throws before the commit, so the profile keeps its old name too.
    if (!tx->SetDisplayName(call.playerId, name)) {
        throw ServiceFailure(Errors::NameNotAvailable, "Another player has this name");
    }
    // The name is kept with the account and again in the profile. Both are written in this one
    // transaction, so they change together or not at all.
    ProfileRecord stored;
    PlayerProfile profile = LoadProfileOrNew(*tx, call.playerId, call.now, stored);
    profile.displayName = name;
    SaveProfileIfChanged(*tx, call.playerId, profile, stored);
    tx->Commit();
    return Json::Object({{"DisplayName", name}});
}

}  // namespace qv::service
