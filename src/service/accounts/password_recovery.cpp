// A forgotten password: a code mailed to the address that protects the account, and a new password set with it. The
// request for the mail answers alike whether or not the address plays, and at once: the mail thread looks it up.

#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/device_links.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/kept_mail.h"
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
// The row notes the address that asked, whose guesses at this code are its own (below).
std::optional<Mail> ComposeReset(Store& store, const std::string& email, const std::string& asker, int64_t nowMs) {
    const std::optional<EmailLogin> login = store.BeginRead()->FindEmailLogin(email);
    if (!login) return std::nullopt;
    const AccountCode code = NewAccountCode();
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(login->playerId);
    if (!tx->FindAccount(login->playerId)) return std::nullopt;
    Json fields = Json::Object({{"email", email}});
    NoteCodeAsker(fields, asker);
    SaveAccountCode(*tx, kPasswordResets, login->playerId, code, std::move(fields), nowMs);
    // Each try of the mail makes the code that it tells.
    Mail mail = ResetMail(*login, std::string(kMailCodePlace));
    mail.code = {kPasswordResets, login->playerId, code.hash};
    if (KeepMail(*tx, mail, nowMs)) tx->Commit();
    return std::nullopt;
}

// On the mail thread: a wrong code from the account's own address counts a try of its code, and one from the address
// that asked for the code a try of that address's own.
void CountWrongTry(OperationCall& call, const std::string& email, const std::string& code, bool proved, int64_t nowMs) {
    Store& store = call.service.store;
    const bool queued =
        call.service.accounts.mail.PostWork([&store, email, code, proved, nowMs]() -> std::optional<Mail> {
            const std::optional<EmailLogin> login = store.BeginRead()->FindEmailLogin(email);
            if (!login) return std::nullopt;
            std::unique_ptr<Transaction> tx = store.BeginForPlayer(login->playerId);
            const auto count = proved ? CountWrongAccountCode : CountWrongAskerCode;
            count(*tx, kPasswordResets, login->playerId, email, code, nowMs);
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
    call.service.accounts.mail.Post(email, [&store, email, asker = std::string(call.address), nowMs] {
        return ComposeReset(store, email, asker, nowMs);
    });
    return Json::Object();
}

// The code is judged before the new password is hashed, so that wrong codes cost no hash; guesses at the address are
// limited as a password's are, but apart from them: wrong passwords never hold a reset back. A wrong code is judged by
// a read alone, whether or not the address plays. Only the account's own address spends the code's tries, off the
// request's path; a stranger's wrong code spends none, or a stranger could use up the code that the player was mailed
// and have them ask again and again. The hold on the address bounds the strangers' guesses instead, and the code's
// eight digits make them hopeless. The address that asked for the live code is held apart from the strangers for that
// code, under a hold of its own, so that a player on a new address who asks for a code gets in however many strangers
// guess. Its wrong codes spend tries of its own, not the code's: the address that asked may be a stranger's, and the
// code is the one that the mail gave the player. Once they are spent, it is judged as any stranger is. A reset proves
// the mailbox: it clears the account's password guesses and makes the caller's address the account's only own one.
Json ResetPassword(OperationCall& call) {
    const std::string email = NormalizeEmail(TextField(call.body, "Email", kMaxEmailLength));
    const std::string code = TextField(call.body, "Code", kMaxCodeLength);
    const std::string password = PasswordField(call.body);
    const std::string address(call.address);
    const int64_t nowMs = call.now.UnixMilliseconds();
    const auto refuse = [] { return ServiceFailure(Errors::InvalidAccountCode, "The code is wrong or has expired"); };
    std::optional<EmailLogin> login;
    std::string guessKey;
    bool own = false;
    bool proved = false;
    bool matches = false;
    {
        std::unique_ptr<Transaction> read = call.service.store.BeginRead();
        login = read->FindEmailLogin(email);
        const std::string playerId = login ? login->playerId : std::string();
        // Looked up for an address without an account as well, so that both take as long.
        proved = IsOwnAddress(*read, playerId, address, nowMs) && login;
        own = (CodeAskedFrom(*read, kPasswordResets, playerId, address) || proved) && login;
        guessKey = own ? OwnAddressResetGuesses(login->playerId, address) : ResetGuesses(email);
        // An address without an account looks for a code as well, under no player.
        matches =
            AccountCodeMatches(*read, kPasswordResets, login ? login->playerId : std::string(), email, code, nowMs) &&
            login;
    }
    // Counted before the verdict is told, so that tries sent together cannot all be judged.
    AdmitGuess(call.service.store, {guessKey}, nowMs);
    if (!matches) {
        if (own) CountWrongTry(call, email, code, proved, nowMs);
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
