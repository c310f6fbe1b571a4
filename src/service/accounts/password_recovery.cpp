// A forgotten password: a code mailed to the address that protects the account, and a new password set with it. The
// request for the mail answers alike whether or not the address plays, and at once: the mail thread looks it up.

#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/device_links.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/kept_mail.h"
#include "service/accounts/mail_limits.h"
#include "service/accounts/own_addresses.h"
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

// On the mail thread: the code's row is made and kept only for an address that has an account, with its mail.
std::optional<Mail> ComposeReset(Store& store, const std::string& email, int64_t nowMs) {
    const std::optional<EmailLogin> login = store.BeginRead()->FindEmailLogin(email);
    if (!login) return std::nullopt;
    const AccountCode code = NewAccountCode();
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId)) return std::nullopt;
    SaveAccountCode(*tx, kPasswordResets, login->playerId, code, Json::Object({{"email", email}}), nowMs);
    // Each try of the mail makes the code that it tells.
    Mail mail = ResetMail(*login, std::string(kMailCodePlace));
    mail.code = {kPasswordResets, login->playerId, code.hash};
    if (KeepLimitedMail(*tx, mail, nowMs)) tx->Commit();
    return std::nullopt;
}

// On the mail thread: a wrong code from the account's own address counts a try of its code.
void CountWrongTry(OperationCall& call, const std::string& email, const std::string& code, int64_t nowMs) {
    Store& store = call.service.store;
    const bool queued = call.service.accounts.mail.PostWork([&store, email, code, nowMs]() -> std::optional<Mail> {
        const std::optional<EmailLogin> login = store.BeginRead()->FindEmailLogin(email);
        if (!login) return std::nullopt;
        std::unique_ptr<Transaction> tx = store.BeginForPlayer(login->playerId);
        CountWrongAccountCode(*tx, kPasswordResets, login->playerId, email, code, nowMs);
        tx->Commit();
        return std::nullopt;
    });
    // A try that cannot be counted is not judged either, alike for every address.
    if (!queued) throw ServiceFailure(Errors::RateLimited, "The service is busy; try again");
}

}  // namespace

Json SendAccountRecoveryEmail(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    TextField(call.body, "TitleId", kMaxTitleIdLength);
    if (!LooksLikeEmail(email, false))
        throw ServiceFailure(Errors::InvalidEmailAddress, "Enter a valid e-mail address");
    Store& store = call.service.store;
    const int64_t nowMs = call.now.UnixMilliseconds();
    call.service.accounts.mail.Post(email, MailKind::Reset, call.address,
                                    [&store, email, nowMs] { return ComposeReset(store, email, nowMs); });
    return Json::Object();
}

// The code is judged before the new password is hashed, so that wrong codes cost no hash; guesses are limited as a
// password's are, but apart from them: wrong passwords never hold a reset back. A guess counts against its caller's
// address at the address typed, and against nothing that another caller spends: a crowd that guesses wrong holds back
// each of its own addresses, and the player who reads the mail is judged from any other however long the crowd goes
// on. A wrong code is judged by a read alone, whether or not the address plays. Only the account's own address spends
// the code's tries, off the request's path; a stranger's wrong code spends none, or a stranger could use up the code
// that the player was mailed and have them ask again and again. A reset proves the mailbox: it clears the account's
// password guesses and makes the caller's address the account's only own one.
Json ResetPassword(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string code = TextField(call.body, "Code", kMaxCodeLength);
    const std::string password = PasswordField(call.body);
    const std::string address(call.address);
    const int64_t nowMs = call.now.UnixMilliseconds();
    const auto refuse = [] { return ServiceFailure(Errors::InvalidAccountCode, "The code is wrong or has expired"); };
    const std::string guessKey = ResetGuesses(email, address);
    std::optional<EmailLogin> login;
    bool proved = false;
    bool matches = false;
    {
        std::unique_ptr<Transaction> read = call.service.store.BeginRead();
        login = read->FindEmailLogin(email);
        const std::string playerId = login ? login->playerId : std::string();
        // Looked up for an address without an account as well, so that both take as long.
        proved = IsOwnAddress(*read, playerId, address, nowMs) && login;
        matches = AccountCodeMatches(*read, kPasswordResets, playerId, email, code, nowMs) && login;
    }
    // Counted before the verdict is told, so that tries sent together cannot all be judged.
    AdmitGuess(call.service.store, {guessKey}, nowMs);
    if (!matches) {
        if (proved) CountWrongTry(call, email, code, nowMs);
        throw refuse();
    }
    // The code is taken with the new password, so a refused hash keeps it.
    const std::string hash = call.service.accounts.passwords.Hash(password, call.address);
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(login->playerId);
    const bool taken = TakeAccountCode(*tx, kPasswordResets, login->playerId, email, code, nowMs).has_value();
    if (!taken || !tx->SetPasswordHash(login->playerId, hash)) {
        if (!taken) tx->Commit();
        throw refuse();
    }
    ForgetGuesses(*tx, {guessKey, TypedAddressGuesses(email), AccountGuesses(login->playerId),
                        OwnAddressGuesses(login->playerId, address)});
    // The addresses that proved the old password, a thief's among them, are strangers' again.
    ForgetOwnAddressesBut(*tx, login->playerId, address);
    NoteOwnAddress(*tx, login->playerId, address, nowMs);
    // Whoever held a ticket of the account, a thief's too, signs in again, and every device linked so far with the new
    // password: one of them may be a thief's.
    tx->DeleteSessionsOfPlayer(login->playerId);
    CutDeviceLinks(*tx, login->playerId);
    tx->Commit();
    return Json::Object();
}

}  // namespace qv::service
