// Signing in: by the device's custom id (creating the account on first use) and by e-mail and password.

#include "base/log.h"
#include "core/records/account_records.h"
#include "service/accounts/account_creations.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/device_links.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/own_addresses.h"
#include "service/accounts/password_hash.h"
#include "service/accounts/player_ids.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "service/store/conflict_retry.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxCustomIdLength = 100;

Json SignedIn(const std::string& playerId, const std::string& ticket, bool newlyCreated, DateTime now) {
    return Json::Object({{"PlayFabId", playerId},
                         {"SessionTicket", ticket},
                         {"NewlyCreated", newlyCreated},
                         {"LastLoginTime", now.ToIso()}});
}

// The account bound to the custom id, locked for the transaction, so that a deletion running meanwhile ends either
// before the session opens (and the id is found no more) or after it, taking the session with it. None when no
// account is bound to it.
std::unique_ptr<Transaction> BeginForBoundAccount(Store& store, const std::string& customId, std::string& playerId) {
    const std::optional<std::string> found = store.BeginRead()->FindPlayerByCustomId(customId);
    if (!found) return nullptr;
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(*found);
    if (!tx->FindAccount(*found) || tx->FindPlayerByCustomId(customId) != found) {
        throw StoreConflict("the account of the custom id was deleted meanwhile");
    }
    playerId = *found;
    return tx;
}

// A new account bound to the custom id, counted against the address that makes it.
std::unique_ptr<Transaction> BeginNewAccount(OperationCall& call, const std::string& customId, std::string& playerId) {
    const int64_t nowMs = call.now.UnixMilliseconds();
    std::unique_ptr<Transaction> tx = call.service.store.Begin();
    CountAccountCreation(*tx, std::string(call.address), call.service.accounts.creations, nowMs);
    playerId = NewPlayerId();
    if (!tx->InsertAccount({playerId, "", nowMs}) || !tx->InsertCustomId(customId, playerId)) {
        throw StoreConflict("the new account's id or custom id was taken meanwhile");
    }
    return tx;
}

// A fixed hash to check a password against when there is no account, so that a missing address takes as long.
const std::string& DecoyHash() {
    static const std::string hash = HashPassword("no account has this password");
    return hash;
}

}  // namespace

Json LoginWithCustomID(OperationCall& call) {
    const std::string customId = TextField(call.body, "CustomId", kMaxCustomIdLength);
    if (customId.empty()) throw ServiceFailure(Errors::InvalidParams, "CustomId is required");
    const bool create = FlagField(call.body, "CreateAccount", false);
    return RunAgainOnConflict([&] {
        std::string playerId;
        std::unique_ptr<Transaction> tx = BeginForBoundAccount(call.service.store, customId, playerId);
        const bool created = !tx;
        if (created && !create) throw ServiceFailure(Errors::AccountNotFound, "No account is bound to this id");
        if (!created && IsDeviceLinkCut(*tx, playerId, customId)) {
            throw ServiceFailure(Errors::DeviceLinkCut,
                                 "The account's password was reset: sign in with the address and password");
        }
        if (created) tx = BeginNewAccount(call, customId, playerId);
        const std::string ticket = call.service.sessions.Open(*tx, playerId, call.now);
        tx->Commit();
        if (created) Log::Info("[Service] Account {} created", playerId);
        return SignedIn(playerId, ticket, created, call.now);
    });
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
    const std::vector<std::string> keys = PasswordGuessKeys(email, login ? login->playerId : "", address, own);
    AdmitGuess(call.service.store, keys, nowMs);
    const bool matches =
        call.service.accounts.passwords.Verify(password, login ? login->passwordHash : DecoyHash(), call.address) &&
        login;
    if (!matches) throw ServiceFailure(Errors::InvalidEmailOrPassword, "The e-mail address or password is wrong");
    // The hash was read before the check, which takes long: a reset (or a deletion) may have ended it meanwhile, and
    // a session of the old password would outlive the reset that answered before it. Read under the player's lock,
    // the login must still hold the very hash that the password matched.
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(login->playerId);
    const std::optional<EmailLogin> still = tx->FindEmailLoginOfPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId) || !still || still->passwordHash != login->passwordHash) {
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
