// Signing in: by the device's custom id (creating the account on first use) and by e-mail and password.

#include "base/log.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/password_hash.h"
#include "service/accounts/player_ids.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxCustomIdLength = 100;
constexpr size_t kMaxEmailLength = 254;
constexpr size_t kMaxPasswordLength = 100;
constexpr int kConflictAttempts = 3;

Json SignedIn(const std::string& playerId, const std::string& ticket, bool newlyCreated, DateTime now) {
    return Json::Object({{"PlayFabId", playerId},
                         {"SessionTicket", ticket},
                         {"NewlyCreated", newlyCreated},
                         {"LastLoginTime", now.ToIso()}});
}

// The account bound to the custom id, made when there is none and `create` allows it. Answers whether it was made.
bool FindOrCreate(Transaction& tx, const std::string& customId, bool create, int64_t nowMs, std::string& playerId) {
    if (std::optional<std::string> found = tx.FindPlayerByCustomId(customId)) {
        playerId = *found;
        return false;
    }
    if (!create) throw ServiceFailure(Errors::AccountNotFound, "No account is bound to this id");
    playerId = NewPlayerId();
    if (!tx.InsertAccount({playerId, "", nowMs}) || !tx.InsertCustomId(customId, playerId)) {
        throw StoreConflict("the new account's id or custom id was taken meanwhile");
    }
    return true;
}

// A fixed hash to check a password against when there is no account, so that a missing address takes as long.
const std::string& DecoyHash() {
    static const std::string hash = HashPassword("no account has this password");
    return hash;
}

}  // namespace

std::string NormalizeEmail(std::string_view email) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!email.empty() && blank(email.front())) email.remove_prefix(1);
    while (!email.empty() && blank(email.back())) email.remove_suffix(1);
    std::string normal(email);
    for (char& c : normal) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return normal;
}

Json LoginWithCustomID(OperationCall& call) {
    const std::string customId = TextField(call.body, "CustomId", kMaxCustomIdLength);
    if (customId.empty()) throw ServiceFailure(Errors::InvalidParams, "CustomId is required");
    const bool create = FlagField(call.body, "CreateAccount", false);
    for (int attempt = 1;; ++attempt) {
        try {
            std::unique_ptr<Transaction> tx = call.service.store.Begin();
            std::string playerId;
            const bool created = FindOrCreate(*tx, customId, create, call.now.UnixMilliseconds(), playerId);
            const std::string ticket = call.service.sessions.Open(*tx, playerId, call.now);
            tx->Commit();
            if (created) Log::Info("[Service] Account {} created", playerId);
            return SignedIn(playerId, ticket, created, call.now);
        } catch (const StoreConflict&) {
            if (attempt == kConflictAttempts) throw;
        }
    }
}

Json LoginWithEmailAddress(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string password = TextField(call.body, "Password", kMaxPasswordLength);
    const std::optional<EmailLogin> login = call.service.store.BeginRead()->FindEmailLogin(email);
    const bool matches = VerifyPassword(password, login ? login->passwordHash : DecoyHash()) && login;
    if (!matches) throw ServiceFailure(Errors::InvalidEmailOrPassword, "The e-mail address or password is wrong");
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId)) {
        throw ServiceFailure(Errors::InvalidEmailOrPassword, "The e-mail address or password is wrong");
    }
    const std::string ticket = call.service.sessions.Open(*tx, login->playerId, call.now);
    tx->Commit();
    Json answer = SignedIn(login->playerId, ticket, false, call.now);
    answer.Set("InfoResultPayload", Json::Object());
    return answer;
}

}  // namespace qv::service
