// What binds an account to a device or to an e-mail address, and the recovery mail.

#include "service/accounts/account_operations.h"
#include "service/accounts/mail_outbox.h"
#include "service/accounts/password_hash.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxCustomIdLength = 100;
constexpr size_t kMaxEmailLength = 254;
constexpr size_t kMinPasswordLength = 6;
constexpr size_t kMaxPasswordLength = 100;
constexpr size_t kMaxUsernameLength = 20;
constexpr size_t kMaxTitleIdLength = 32;

// An at sign after the first character; with `needsDot`, a "." after the at sign too.
bool LooksLikeEmail(const std::string& email, bool needsDot) {
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0) return false;
    if (std::any_of(email.begin(), email.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
        return false;
    }
    const size_t dot = email.rfind('.');
    return !needsDot || (dot != std::string::npos && dot > at);
}

bool IsUsername(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'; });
}

std::unique_ptr<Transaction> BeginOwnAccount(OperationCall& call) {
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(call.playerId);
    if (!tx->FindAccount(call.playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account is gone");
    return tx;
}

Mail RecoveryMail(const EmailLogin& login) {
    return {login.email, "Your Quorvane account",
            "Someone asked to recover the Quorvane account that this address protects.\r\n\r\n"
            "Player id: " +
                login.playerId + "\r\nUser name: " + login.username +
                "\r\n\r\nSign in with this address and your password in the game's account settings. "
                "If you did not ask for this mail, you can ignore it: nothing has changed.\r\n"};
}

}  // namespace

Json LinkCustomID(OperationCall& call) {
    const std::string customId = TextField(call.body, "CustomId", kMaxCustomIdLength);
    if (customId.empty()) throw ServiceFailure(Errors::InvalidParams, "CustomId is required");
    FlagField(call.body, "ForceLink", false);  // an id bound to another account stays bound to it either way
    std::unique_ptr<Transaction> tx = BeginOwnAccount(call);
    const std::optional<std::string> owner = tx->FindPlayerByCustomId(customId);
    if (owner && *owner != call.playerId) {
        throw ServiceFailure(Errors::LinkedIdentifierAlreadyClaimed, "This id belongs to another account");
    }
    if (!owner) tx->InsertCustomId(customId, call.playerId);
    tx->Commit();
    return Json::Object();
}

Json AddUsernamePassword(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const Json& passwordField = call.body["Password"];
    const std::string username = TextField(call.body, "Username", kMaxUsernameLength);
    if (!LooksLikeEmail(email, true)) throw ServiceFailure(Errors::InvalidEmailAddress, "Enter a valid e-mail address");
    if (!passwordField.IsString() || passwordField.AsString().size() < kMinPasswordLength ||
        passwordField.AsString().size() > kMaxPasswordLength) {
        throw ServiceFailure(Errors::InvalidPassword, "A password has 6 to 100 characters");
    }
    if (!IsUsername(username)) throw ServiceFailure(Errors::InvalidParams, "Username must be a-z, 0-9 and _");
    const std::string hash = HashPassword(passwordField.AsString());
    std::unique_ptr<Transaction> tx = BeginOwnAccount(call);
    if (tx->FindEmailLoginOfPlayer(call.playerId)) {
        throw ServiceFailure(Errors::AccountAlreadyLinked, "This account already has an e-mail address");
    }
    if (!tx->InsertEmailLogin({email, username, call.playerId, hash})) {
        throw ServiceFailure(Errors::EmailAddressNotAvailable, "This e-mail address belongs to another account");
    }
    tx->Commit();
    return Json::Object({{"Username", username}});
}

// Answers alike whether or not the address has an account, so that nobody learns which addresses play.
Json SendAccountRecoveryEmail(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    TextField(call.body, "TitleId", kMaxTitleIdLength);
    if (!LooksLikeEmail(email, false))
        throw ServiceFailure(Errors::InvalidEmailAddress, "Enter a valid e-mail address");
    if (const std::optional<EmailLogin> login = call.service.store.BeginRead()->FindEmailLogin(email)) {
        call.service.outbox.Send(RecoveryMail(*login));
    }
    return Json::Object();
}

}  // namespace qv::service
