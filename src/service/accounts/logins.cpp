// Signing in: by the device's custom id (creating the account on first use) and by e-mail and password.

#include "base/log.h"
#include "core/records/account_records.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/own_addresses.h"
#include "service/accounts/password_hash.h"
#include "service/accounts/player_ids.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxCustomIdLength = 100;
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

// The keys that a sign-in by password counts against (`guess_limiter.h`): a caller from an address that proved itself
// the account's own, against that address's count at the account alone; any other, against the address typed and the
// account it names, whoever sends them.
std::vector<std::string> SignInGuessKeys(const std::string& email, const std::optional<EmailLogin>& login,
                                         const std::string& address, bool own) {
    if (own) return {OwnAddressGuesses(login->playerId, address)};
    if (login) return {TypedAddressGuesses(email), AccountGuesses(login->playerId)};
    return {TypedAddressGuesses(email)};
}

}  // namespace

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
    const std::string password = TextField(call.body, "Password", kMaxPasswordBytes);
    const int64_t nowMs = call.now.UnixMilliseconds();
    const std::string address(call.address);
    std::optional<EmailLogin> login;
    bool own = false;
    {
        std::unique_ptr<Transaction> read = call.service.store.BeginRead();
        login = read->FindEmailLogin(email);
        own = login && IsOwnAddress(*read, login->playerId, address, nowMs);
    }
    const std::vector<std::string> keys = SignInGuessKeys(email, login, address, own);
    AdmitGuess(call.service.store, keys, nowMs);
    const bool matches =
        call.service.accounts.passwords.Verify(password, login ? login->passwordHash : DecoyHash(), call.address) &&
        login;
    if (!matches) throw ServiceFailure(Errors::InvalidEmailOrPassword, "The e-mail address or password is wrong");
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId)) {
        throw ServiceFailure(Errors::InvalidEmailOrPassword, "The e-mail address or password is wrong");
    }
    ForgetGuesses(*tx, keys);
    NoteOwnAddress(*tx, login->playerId, address, nowMs);
    const std::string ticket = call.service.sessions.Open(*tx, login->playerId, call.now);
    tx->Commit();
    Json answer = SignedIn(login->playerId, ticket, false, call.now);
    answer.Set("InfoResultPayload", Json::Object());
    return answer;
}

Json SignOut(OperationCall& call) {
    call.service.sessions.End(call.authorization);
    return Json::Object();
}

}  // namespace qv::service
