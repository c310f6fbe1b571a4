// What binds an account to a device or to an e-mail address. An address is bound only once the code mailed to it comes
// back, and the request that mails it answers alike whether or not the address already plays.

#include "core/records/account_records.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/binding_codes.h"
#include "service/accounts/device_links.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/kept_mail.h"
#include "service/accounts/mail_limits.h"
#include "service/accounts/owner_proof.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxCustomIdLength = 100;
constexpr size_t kMaxUsernameLength = 20;
constexpr size_t kMaxCodeLength = 16;

bool IsUsername(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'; });
}

std::unique_ptr<Transaction> BeginOwnAccount(OperationCall& call) {
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(call.playerId);
    if (!tx->FindAccount(call.playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account is gone");
    return tx;
}

// Before any password is hashed: an account that has its address already is refused for nothing.
void RefuseAnAccountWithAnAddress(OperationCall& call) {
    std::unique_ptr<Transaction> tx = call.service.store.BeginRead();
    if (!tx->FindAccount(call.playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account is gone");
    if (tx->FindEmailLoginOfPlayer(call.playerId)) {
        throw ServiceFailure(Errors::AccountAlreadyLinked, "This account already has an e-mail address");
    }
}

Mail ConfirmationMail(const std::string& email, const std::string& code) {
    return {email, "Confirm your address for Quorvane",
            "Someone asked to protect a Quorvane account with this address.\r\n\r\n"
            "Your code: " +
                code +
                "\r\n\r\nEnter it in the game's account settings within an hour. If you did not ask for this, "
                "ignore this mail: the address is bound to no account until the code is entered.\r\n"};
}

Mail AddressTakenMail(const std::string& email) {
    return {email, "Your Quorvane account",
            "Someone asked to protect another Quorvane account with this address, which already protects one. "
            "Nothing has changed.\r\n\r\nTo play your account on another device, sign in there with this address "
            "and your password in the game's account settings; if you forgot the password, choose RECOVER there "
            "to set a new one.\r\n"};
}

}  // namespace

// A protected account links a device only with its password: a ticket alone, which a thief may hold, would link a
// device that signs in for good. Answers the refusal's failure, or the hash that the password matched (empty for a
// guest).
std::string ProveLinkingOwner(OperationCall& call) {
    const OwnerProof proof = ProveAccountOwnerWith(call, TextField(call.body, "Password", kMaxPasswordBytes));
    if (!proof.refusal) return proof.provedHash;
    if ((*proof.refusal)["error"].AsString() == kTooManyAttempts) {
        throw ServiceFailure(Errors::SignInHeld, "Too many attempts at this account; wait and try again");
    }
    throw ServiceFailure(Errors::InvalidEmailOrPassword, "This account is protected: its password is needed");
}

Json LinkCustomID(OperationCall& call) {
    const std::string customId = TextField(call.body, "CustomId", kMaxCustomIdLength);
    if (customId.empty()) throw ServiceFailure(Errors::InvalidParams, "CustomId is required");
    FlagField(call.body, "ForceLink", false);  // an id bound to another account stays bound to it either way
    const std::string provedHash = ProveLinkingOwner(call);
    std::unique_ptr<Transaction> tx = BeginOwnAccount(call);
    // The hash was matched outside the lock: a reset meanwhile made the password that was proved an old one.
    const std::optional<EmailLogin> login = tx->FindEmailLoginOfPlayer(call.playerId);
    if (login && login->passwordHash != provedHash) {
        throw ServiceFailure(Errors::InvalidEmailOrPassword, "This account is protected: its password is needed");
    }
    const std::optional<std::string> owner = tx->FindPlayerByCustomId(customId);
    if (owner && *owner != call.playerId) {
        throw ServiceFailure(Errors::LinkedIdentifierAlreadyClaimed, "This id belongs to another account");
    }
    if (!owner) tx->InsertCustomId(customId, call.playerId);
    if (login) NoteProvedDeviceLink(*tx, call.playerId, customId);
    tx->Commit();
    return Json::Object();
}

// On the mail thread: a code for the address's mailbox, kept with its mail once the mailbox's share lets the mail go,
// and an address that protects another account is told so, with no code.
std::optional<Mail> ComposeConfirmation(Store& store, const std::string& playerId, const std::string& email,
                                        int64_t nowMs) {
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(playerId);
    if (!tx->FindAccount(playerId) || tx->FindEmailLoginOfPlayer(playerId)) return std::nullopt;
    const std::optional<EmailLogin> owner = tx->FindEmailLogin(email);
    if (owner) return owner->playerId == playerId ? std::nullopt : std::optional(AddressTakenMail(email));
    const AccountCode code = NewAccountCode();
    SaveBindingCode(*tx, playerId, code, Json::Object({{"email", email}}), nowMs);
    // Kept with its code, and each try of the mail makes the code that it tells.
    Mail mail = ConfirmationMail(email, std::string(kMailCodePlace));
    mail.code = {kEmailBindings, playerId, code.hash};
    if (KeepLimitedMail(*tx, mail, nowMs)) tx->Commit();
    return std::nullopt;
}

// Keeps the account's request and mails a code that `ConfirmEmailAddress` binds the address and the password's hash
// with. The request is kept whether or not its mail goes: any code mailed to the address confirms it.
Json AddUsernamePassword(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string password = PasswordField(call.body);
    const std::string username = TextField(call.body, "Username", kMaxUsernameLength);
    if (!LooksLikeEmail(email, true)) throw ServiceFailure(Errors::InvalidEmailAddress, "Enter a valid e-mail address");
    if (!IsUsername(username)) throw ServiceFailure(Errors::InvalidParams, "Username must be a-z, 0-9 and _");
    RefuseAnAccountWithAnAddress(call);
    const std::string passwordHash = call.service.accounts.passwords.Hash(password, call.address);
    const int64_t nowMs = call.now.UnixMilliseconds();
    {
        std::unique_ptr<Transaction> tx = BeginOwnAccount(call);
        SaveBindingRequest(*tx, call.playerId,
                           Json::Object({{"email", email}, {"username", username}, {"passwordHash", passwordHash}}),
                           nowMs);
        tx->Commit();
    }
    Store& store = call.service.store;
    call.service.accounts.mail.Post(email, MailKind::Confirmation, call.address,
                                    [&store, playerId = call.playerId, email, nowMs] {
                                        return ComposeConfirmation(store, playerId, email, nowMs);
                                    });
    return Json::Object({{"Username", username}});
}

// A guess counts against the account and against its caller's address at the mailbox, never against a key that other
// callers spend: whoever guesses wrong holds back only itself. A code for an address that the account never asked
// for (or asked for before a newer request of its own) can be no guess at all.
Json ConfirmEmailAddress(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string code = TextField(call.body, "Code", kMaxCodeLength);
    const int64_t nowMs = call.now.UnixMilliseconds();
    const bool waited = BindingAddressOf(*call.service.store.BeginRead(), call.playerId, nowMs) == email;
    std::vector<std::string> keys = {ConfirmGuesses(call.playerId)};
    if (waited) keys.push_back(ConfirmGuessesFrom(email, std::string(call.address)));
    AdmitGuess(call.service.store, keys, nowMs);
    if (!waited) throw ServiceFailure(Errors::InvalidAccountCode, "The code is wrong or has expired");
    std::unique_ptr<Transaction> tx = BeginOwnAccount(call);
    const std::optional<Json> binding = TakeBindingCode(*tx, call.playerId, email, code, nowMs);
    if (!binding) {
        tx->Commit();
        throw ServiceFailure(Errors::InvalidAccountCode, "The code is wrong or has expired");
    }
    if (tx->FindEmailLoginOfPlayer(call.playerId)) {
        throw ServiceFailure(Errors::AccountAlreadyLinked, "This account already has an e-mail address");
    }
    if (!tx->InsertEmailLogin(
            {email, (*binding)["username"].AsString(), call.playerId, (*binding)["passwordHash"].AsString()})) {
        throw ServiceFailure(Errors::EmailAddressNotAvailable, "This e-mail address belongs to another account");
    }
    ForgetGuesses(*tx, keys);
    tx->Commit();
    return Json::Object({{"Email", email}});
}

}  // namespace qv::service
