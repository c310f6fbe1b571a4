// A forgotten password: a code mailed to the address that protects the account, and a new password set with it. The
// request for the mail answers alike whether or not the address plays, and at once: the mail thread looks it up.

#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/email_rules.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxTitleIdLength = 32;
constexpr size_t kMaxCodeLength = 16;

Mail ResetMail(const EmailLogin& login, const std::string& code) {
    return {login.email, "Reset your Quorvane password",
            "Someone asked to reset the password of the Quorvane account that this address protects.\r\n\r\n"
            "Your code: " +
                code +
                "\r\n\r\nIn the game's account settings, choose RECOVER and enter this code and a new password "
                "within an hour. The code works once. If you did not ask for this, ignore this mail: your password "
                "has not changed.\r\n\r\nPlayer id: " +
                login.playerId + "\r\n"};
}

// On the mail thread: the code is made and kept only for an address that has an account.
std::optional<Mail> ComposeReset(Store& store, const std::string& email, int64_t nowMs) {
    const std::optional<EmailLogin> login = store.BeginRead()->FindEmailLogin(email);
    if (!login) return std::nullopt;
    const AccountCode code = NewAccountCode();
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId)) return std::nullopt;
    SaveAccountCode(*tx, kPasswordResets, login->playerId, code, Json::Object({{"email", email}}), nowMs);
    tx->Commit();
    return ResetMail(*login, code.code);
}

}  // namespace

Json SendAccountRecoveryEmail(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    TextField(call.body, "TitleId", kMaxTitleIdLength);
    if (!LooksLikeEmail(email, false))
        throw ServiceFailure(Errors::InvalidEmailAddress, "Enter a valid e-mail address");
    Store& store = call.service.store;
    const int64_t nowMs = call.now.UnixMilliseconds();
    call.service.accounts.mail.Post(email, [&store, email, nowMs] { return ComposeReset(store, email, nowMs); });
    return Json::Object();
}

// The code is judged before the new password is hashed, so that wrong codes cost no hash; guesses at the address are
// limited as a password's are.
Json ResetPassword(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string code = TextField(call.body, "Code", kMaxCodeLength);
    const std::string password = PasswordField(call.body);
    const std::string guessKey = "reset:" + email;
    const int64_t nowMs = call.now.UnixMilliseconds();
    call.service.accounts.guesses.Admit({guessKey}, nowMs);
    const auto refuse = [] { return ServiceFailure(Errors::InvalidAccountCode, "The code is wrong or has expired"); };
    std::optional<EmailLogin> login;
    bool matches = false;
    {
        std::unique_ptr<Transaction> read = call.service.store.BeginRead();
        login = read->FindEmailLogin(email);
        matches = login && AccountCodeMatches(*read, kPasswordResets, login->playerId, email, code, nowMs);
    }
    if (!login) throw refuse();
    // Hashed only for the right code, and the code is taken with the new password, so a refused hash keeps it.
    const std::string hash = matches ? call.service.accounts.passwords.Hash(password) : "";
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(login->playerId);
    const bool taken = TakeAccountCode(*tx, kPasswordResets, login->playerId, email, code, nowMs).has_value();
    if (!taken || hash.empty() || !tx->SetPasswordHash(login->playerId, hash)) {
        if (!taken) tx->Commit();
        throw refuse();
    }
    tx->Commit();
    call.service.accounts.guesses.Succeeded({guessKey, "email:" + email, "player:" + login->playerId});
    return Json::Object();
}

}  // namespace qv::service
