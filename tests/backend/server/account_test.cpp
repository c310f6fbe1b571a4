/*
 * Runs the server backend against a fake service that queues requests until a test answers,
 * refuses or takes them. The tests cover the account fence, guest login, account deletion and
 * signing in by email; most start a task, serve its request and then await the outcome. Prefs
 * carries the guest id and the marker of a fresh account from one call to the next, so what it
 * holds decides how a login behaves. A player id together with a generation number tells work of
 * the present session from work begun before an account change.
 */
#include <fstream>

#include "backend/server/play_fab_backend.h"
#include "backend/server/server_client.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"
#include "support/test_account.h"

namespace qv {
namespace {

using test::Await;
using Op = ServiceOperation;
using AccountState = test::ServerClientTest;
using GuestLogin = test::ServerClientTest;
using AccountDeletion = test::ServerClientTest;
using EmailSignIn = test::ServerClientTest;

TEST_F(AccountState, TheFenceHoldsOnlyForTheSignedInPlayerOfThisGeneration) {
    // With nobody signed in, even an empty id with the starting generation does not pass.
    EXPECT_FALSE(backend->IsCurrentAccountOperation("", 0));
    backend->AdoptAuthenticatedPlayer("P1");
    const int64_t first = backend->AccountGeneration();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(backend->IsCurrentAccountOperation("P1", first));
    EXPECT_FALSE(backend->IsCurrentAccountOperation("P2", first));
    EXPECT_FALSE(backend->IsCurrentAccountOperation("", first));

    backend->AdoptAuthenticatedPlayer("P1");
    // The generation runs 1 for P1, still 1 when P1 is adopted again, 2 for P1 after the restart
    // and 3 for P2. Work fenced with 1 therefore stays stale although the same player came back.
    EXPECT_EQ(backend->AccountGeneration(), first) << "the same player again keeps the generation";

    backend->InvalidateAccountContextForRestart();
    EXPECT_FALSE(backend->IsAuthenticated());
    // Between the invalidation and the next adoption not even the newest generation passes, so
    // work cannot slip in while no player is settled.
    EXPECT_FALSE(backend->IsCurrentAccountOperation("P1", backend->AccountGeneration())) << "in transition";
    backend->AdoptAuthenticatedPlayer("P1");
    EXPECT_FALSE(backend->IsCurrentAccountOperation("P1", first)) << "a fence from before the restart";
    EXPECT_TRUE(backend->IsCurrentAccountOperation("P1", first + 1));

    backend->AdoptAuthenticatedPlayer("P2");
    EXPECT_EQ(backend->AccountGeneration(), first + 2);
    // Adopting an empty id leaves the backend signed out.
    backend->AdoptAuthenticatedPlayer("");
    EXPECT_FALSE(backend->IsAuthenticated());
}

TEST_F(AccountState, TheCurrentProfileIsOwnedOnlyByItsPlayer) {
    backend->AdoptAuthenticatedPlayer("P1");
    auto profile = std::make_shared<PlayerProfile>();
    profile->playerId = "P2";
    test::SignIn(backend, profile);
    // The profile's own playerId is compared as well as the fence, so a profile of P2 is withheld
    // while P1 is signed in.
    EXPECT_EQ(backend->CurrentOwnedProfile("P1", backend->AccountGeneration()), nullptr);
    profile->playerId = "P1";
    // The check is made anew on each call: correcting the id on the same object is enough, without
    // a second sign-in.
    EXPECT_EQ(backend->CurrentOwnedProfile("P1", backend->AccountGeneration()), profile);
}

TEST_F(AccountState, ANewAccountIsFreshUntilItsFirstBootstrapCompletes) {
    Prefs::SetString(PlayFabBackend::FRESH_BOOTSTRAP_CUSTOM_ID_KEY, "guest_0123456789abcdef");
    EXPECT_FALSE(backend->IsFreshAccountBootstrapPending()) << "a marker without a guest id";
    Prefs::DeleteAll();

    const AuthResult login = SignInAs("P1", true);
    EXPECT_TRUE(login.success && login.isNewPlayer);
    EXPECT_TRUE(backend->IsFreshAccountBootstrapPending());
    EXPECT_TRUE(backend->AuthenticatedAccountCreatedThisSession());
    // A completion for another player is refused and leaves the bootstrap pending, which is why
    // the next call can still succeed.
    EXPECT_FALSE(backend->TryCompleteFreshAccountBootstrap("P2", backend->AccountGeneration()));
    EXPECT_TRUE(backend->TryCompleteFreshAccountBootstrap("P1", backend->AccountGeneration()));
    // Completion clears both the stored marker's effect and the flag for an account created in
    // this session.
    EXPECT_FALSE(backend->IsFreshAccountBootstrapPending());
    EXPECT_FALSE(backend->AuthenticatedAccountCreatedThisSession());
}

TEST_F(GuestLogin, TheFirstLoginMakesAGuestIdAndAdoptsTheSession) {
    const Task<AuthResult> login = backend->LoginAsGuest();
    // Answer serves the waiting request and hands back the body that was sent, so one call both
    // moves the login on and lets the test inspect it.
    const Json body = service->Answer(Op::LoginWithCustomID, LoginAnswer("P1", true));
    const std::string customId = Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
    EXPECT_TRUE(PlayFabBackend::IsValidGuestCustomId(customId));
    EXPECT_EQ(body["CustomId"], customId);
    EXPECT_EQ(body["CreateAccount"], true);
    // The marker holds the guest id itself, which ties the pending bootstrap to this one account.
    EXPECT_EQ(Prefs::GetString(PlayFabBackend::FRESH_BOOTSTRAP_CUSTOM_ID_KEY), customId);

    const AuthResult result = Await(login);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.playerId, "P1");
    EXPECT_EQ(service->sessionTicket, "ticket-P1");
    EXPECT_TRUE(backend->IsAuthenticated());
    EXPECT_FALSE(test::WasLogged(customId)) << "the guest id is never logged";

    // The returned task is dropped, since just the request it sends is of interest.
    backend->LoginAsGuest();
    EXPECT_EQ(service->Take(Op::LoginWithCustomID).body["CustomId"], customId) << "a later login reuses it";
}

TEST_F(GuestLogin, AnInvalidStoredIdIsReplacedAndKeptAside) {
    // A valid id is "guest_" followed by sixteen lower-case hex digits. Each of these breaks one
    // part of that: upper-case letters, fifteen digits, seventeen digits, another prefix.
    for (const std::string stored :
         {"guest_0123456789ABCDEF", "guest_0123456789abcde", "guest_0123456789abcdef0", "guess_0123456789abcdef"}) {
        Prefs::DeleteAll();
        Prefs::SetString(PlayFabBackend::CUSTOM_ID_KEY, stored);
        const std::optional<std::string> made = PlayFabBackend::LoadOrCreateGuestCustomId();
        ASSERT_TRUE(made) << stored;
        EXPECT_NE(*made, stored);
        EXPECT_TRUE(PlayFabBackend::IsValidGuestCustomId(*made));
        // The rejected id is kept under a second key, so replacing it does not lose the one trace
        // of the account it may have belonged to.
        EXPECT_EQ(Prefs::GetString(std::string(PlayFabBackend::CUSTOM_ID_KEY) + ".unreadable"), stored);
        // A replacement counts as a new account, so the fresh marker is written for it just as on
        // a first login.
        EXPECT_EQ(Prefs::GetString(PlayFabBackend::FRESH_BOOTSTRAP_CUSTOM_ID_KEY), *made);
    }
    EXPECT_EQ(test::TimesLogged("Invalid local guest id replaced"), 4);
}

TEST_F(GuestLogin, AStoreThatLostItsFileFailsTheSignInRatherThanMakeANewAccount) {
    const test::TempFolder folder;
    {
        // The inner scope closes the stream, so the text is on disk before Prefs opens the file.
        std::ofstream broken(folder.Path() + "/prefs.sqlite");
        broken << "not a database";
    }
    // Opening succeeds even though the file is no database: the broken file is set aside. The
    // login has to notice this by itself, because the store now looks like that of a new device.
    ASSERT_TRUE(Prefs::Open(folder.Path()).ok);
    ASSERT_FALSE(Prefs::SetAsideFile().empty());

    const AuthResult result = Await(backend->LoginAsGuest());
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.errorMessage.empty());
    // No request goes out and no id is stored. A login request asks the service to create the
    // account, so a new id here would have left the player with an empty one.
    EXPECT_TRUE(service->requests.empty());
    EXPECT_FALSE(Prefs::HasKey(PlayFabBackend::CUSTOM_ID_KEY));
    // Closed while the folder still exists, as the folder goes out of scope at the end of the
    // test.
    Prefs::Close();
}

TEST_F(GuestLogin, TransientFailuresAreRetriedThreeTimesInAll) {
    const Task<AuthResult> unavailable = backend->LoginAsGuest();
    test::ExpectError("[PlayFab] Login failed");
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each round waits for the next request, so the loop passes only if the backend sends one
        // again after the first and the second refusal.
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::LoginWithCustomID) == 1; }));
        service->Refuse(Op::LoginWithCustomID,
                        {.error = ServiceErrorCode::ServiceUnavailable, .httpCode = 503, .errorMessage = "Busy"});
    }
    EXPECT_EQ(Await(unavailable).errorMessage, "Busy");
    // The third refusal ends the login, and its message reaches the caller.
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0);

    const Task<AuthResult> unimplemented = backend->LoginAsGuest();
    // A 501 is not taken as transient: one refusal settles the login, and the five seconds below
    // leave time for a retry that must not come.
    service->Refuse(Op::LoginWithCustomID, {.httpCode = 501, .errorMessage = "No"});
    EXPECT_EQ(Await(unimplemented).errorMessage, "No");
    test::StepSeconds(5);
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0);
}

// A device whose link a reset of the password cut is told so, once, and keeps its id: it is never made a new guest.
TEST_F(GuestLogin, ADeviceWhoseLinkWasCutIsToldSoAndKeepsItsId) {
    const Task<AuthResult> login = backend->LoginAsGuest();
    test::ExpectError("[PlayFab] Login failed");
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::LoginWithCustomID) == 1; }));
    // Read once the request is waiting, as the id has been made and stored by then.
    const std::string deviceId = Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
    service->Refuse(Op::LoginWithCustomID, {.httpCode = 403, .errorMessage = "Cut", .errorName = "DeviceLinkCut"});
    EXPECT_EQ(Await(login).errorCode, kDeviceLinkCut);
    // Long enough for a retry to show up if this refusal were treated as transient.
    test::StepSeconds(5);
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0);
    EXPECT_EQ(Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY), deviceId);
}

TEST_F(GuestLogin, AnAnswerAfterTheAttemptsLimitIsIgnored) {
    const Task<AuthResult> login = backend->LoginAsGuest();
    // Take removes the request without answering it, so the test keeps its callback and can
    // complete it after the attempt has run out.
    test::FakeServiceClient::Request late = service->Take(Op::LoginWithCustomID);
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::LoginWithCustomID) == 1; }, 6));
    // The second attempt is already waiting. Had the late answer been accepted, the session would
    // belong to "LATE" while a login was still under way.
    late.succeed(LoginAnswer("LATE"));
    EXPECT_FALSE(backend->IsAuthenticated());
    service->Answer(Op::LoginWithCustomID, LoginAnswer("P1"));
    EXPECT_EQ(Await(login).playerId, "P1");
    EXPECT_EQ(backend->PlayerId(), "P1");
}

TEST_F(GuestLogin, ANewerLoginSupersedesTheOneWaiting) {
    const Task<AuthResult> first = backend->LoginAsGuest();
    test::FakeServiceClient::Request old = service->Take(Op::LoginWithCustomID);
    const Task<AuthResult> second = backend->LoginAsGuest();
    // This answer is successful, but it belongs to a login that a newer one has replaced, so it
    // must not sign anyone in.
    old.succeed(LoginAnswer("OLD"));
    EXPECT_FALSE(backend->IsAuthenticated());
    service->Answer(Op::LoginWithCustomID, LoginAnswer("P1"));
    EXPECT_EQ(Await(second).playerId, "P1");
    // The replaced login still has to end, and as a failure, so that its caller is not left
    // waiting. It gets a longer wait because no answer will finish it.
    EXPECT_FALSE(Await(first, 30).success);
    EXPECT_EQ(backend->PlayerId(), "P1");
}

TEST_F(AccountDeletion, RetriesOnlyWhenTheServiceAsksAndWithinItsPauses) {
    SignInAs("P1");
    const Task<bool> deletion = backend->DeleteMyAccount();
    // Four refusals and then a success make five requests in all, matched by the four log lines
    // counted below.
    for (int refusal = 0; refusal < 4; ++refusal) {
        // The service asks for a pause of 5000 ms, yet the next request has to come within 1.6
        // seconds: the backend limits how long it lets the hint hold it up.
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::ExecuteCloudScript) == 1; }, 1.6));
        const Json body = service->AnswerFunction(Json::Object({{"retryable", true}, {"retryAfterMs", 5000}}));
        EXPECT_EQ(body["FunctionName"], "DeleteMyAccount");
    }
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::ExecuteCloudScript) == 1; }, 1.6));
    service->AnswerFunction(Json::Object({{"success", true}, {"jobReceiptId", "R1"}}));
    EXPECT_TRUE(Await(deletion));
    EXPECT_EQ(test::TimesLogged("requested a safe retry"), 4);

    const Task<bool> unverified = backend->DeleteMyAccount();
    // Success without a job receipt is not believed, so the deletion is reported as failed.
    service->AnswerFunction(Json::Object({{"success", true}, {"jobReceiptId", ""}}));
    EXPECT_FALSE(Await(unverified));
    test::ExpectError("[PlayFab] DeleteMyAccount failed");
    const Task<bool> unreachable = backend->DeleteMyAccount();
    // A lost connection does not ask for a retry, so the deletion fails after this single request.
    service->Refuse(Op::ExecuteCloudScript, {.error = ServiceErrorCode::ConnectionError});
    EXPECT_FALSE(Await(unreachable));
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0);
}

TEST_F(AccountDeletion, ARetryNeverDeletesAnAccountSignedInSince) {
    SignInAs("P1");
    const Task<bool> deletion = backend->DeleteMyAccount();
    // This leaves a retry pending for P1 while the account changes underneath it.
    service->AnswerFunction(Json::Object({{"retryable", true}}));
    backend->InvalidateAccountContextForRestart();
    SignInAs("P2");
    // Three seconds is well past the 1.6 within which the retries above came. A retry sent now
    // would run in P2's session and delete the wrong account.
    test::StepSeconds(3);
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0);
    EXPECT_FALSE(Await(deletion));
}

// A protected account's deletion carries the password that the player typed with it, and tells why the service
// refused it when the password was the cause; the backend keeps neither.
TEST_F(AccountDeletion, CarriesThePasswordItIsGivenAndTellsAPasswordsRefusal) {
    SignInAs("P1");
    const Task<AccountDeletionResult> wrong = backend->DeleteAccount("secret12");
    const Json sent = service->AnswerFunction(Json::Object({{"success", false}, {"error", "wrong_password"}}));
    EXPECT_EQ(sent["FunctionParameter"]["password"], "secret12");
    EXPECT_FALSE(Await(wrong).deleted);
    // The task has finished after Await, so its result can be read a second time.
    EXPECT_EQ(wrong.Result().refusal, "wrong_password");
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0) << "a refused password is not sent again by itself";

    // Asks for the same deletion without a password, right after one was sent, to show that the
    // earlier one was not remembered.
    const Task<bool> again = backend->DeleteMyAccount();
    const Json unproved = service->AnswerFunction(Json::Object({{"success", false}, {"error", "password_required"}}));
    EXPECT_FALSE(unproved["FunctionParameter"]["password"].HasValue()) << "a password goes with its deletion only";
    EXPECT_FALSE(Await(again));

    const Task<AccountDeletionResult> unreachable = backend->DeleteAccount("secret12");
    service->Refuse(Op::ExecuteCloudScript, {.error = ServiceErrorCode::ConnectionError});
    // The refusal is filled in from the service's answer; with no answer it stays empty, and the
    // caller does not blame the password.
    EXPECT_EQ(Await(unreachable).refusal, "") << "not the password's fault";
    test::ExpectError("[PlayFab] DeleteMyAccount failed");
}

TEST_F(EmailSignIn, LinksANewGuestIdOfThisDeviceToTheAccountAndKeepsIt) {
    SignInAs("P1");
    const Task<AccountRecoveryResult> signIn = backend->SignInWithEmail(" Ada@Example.com ", "secret1");
    // The address is trimmed and put in lower case before it is sent. Signing in takes two
    // requests in order: the login by email, then the link of this device to the account.
    EXPECT_EQ(service->Answer(Op::LoginWithEmailAddress, LoginAnswer("P9"))["Email"], "ada@example.com");
    const Json link = service->Answer(Op::LinkCustomID, Json::Object());
    EXPECT_EQ(link["Password"], "secret1") << "a protected account links a device only with its password";
    const AccountRecoveryResult result = Await(signIn);
    EXPECT_TRUE(result.success) << result.errorMessage;
    EXPECT_EQ(service->SignedInPlayerId(), "P9");
    // The stored id is the one that was linked, so later guest logins from this device reach P9.
    EXPECT_EQ(Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY), link["CustomId"].AsString());
    // The device now belongs to an account that existed before, so it must not be marked as fresh.
    EXPECT_FALSE(Prefs::HasKey(PlayFabBackend::FRESH_BOOTSTRAP_CUSTOM_ID_KEY));
    EXPECT_EQ(backend->RecoveryEmail(), "ada@example.com");
}

TEST_F(EmailSignIn, EachFailureSaysWhetherTheSignInMustStartAgain) {
    SignInAs("P1");
    const std::string deviceId = Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
    // Starts a sign-in, lets the caller serve its requests and returns the error code. A serve
    // that does nothing leaves the sign-in to its time limit.
    const auto failure = [&](const std::function<void()>& serve) {
        const Task<AccountRecoveryResult> signIn = backend->SignInWithEmail("ada@example.com", "secret1");
        serve();
        return Await(signIn).errorCode;
    };
    EXPECT_EQ(failure([&] {
                  service->Refuse(Op::LoginWithEmailAddress, {.error = ServiceErrorCode::InvalidEmailOrPassword});
              }),
              "InvalidCredentials");
    // An answer without a player in it is a failure of the server, not of the credentials.
    EXPECT_EQ(failure([&] { service->Answer(Op::LoginWithEmailAddress, Json::Object()); }), "ServerError");
    // The login for P9 has succeeded when the link fails, so the session and the device's stored
    // id no longer agree. The code's ending tells the caller to start again.
    EXPECT_EQ(failure([&] {
                  service->Answer(Op::LoginWithEmailAddress, LoginAnswer("P9"));
                  service->Refuse(Op::LinkCustomID, {.error = ServiceErrorCode::ConnectionError});
              }),
              "DeviceLinkFailedRestartRequired");
    EXPECT_EQ(failure([] {}), "SignInTimedOutRestartRequired");
    EXPECT_EQ(Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY), deviceId);  // no failure took the device elsewhere
    EXPECT_EQ(backend->RecoveryEmail(), "");
}

// The address is the device's only once the code that the service mailed to it came back.
TEST_F(EmailSignIn, AnAccountIsProtectedOnlyOnceTheMailedCodeComesBack) {
    SignInAs("P1");
    const Task<AccountRecoveryResult> link = backend->LinkRecoveryEmail(" Ada@Example.com ", "secret1");
    EXPECT_EQ(service->Answer(Op::AddUsernamePassword, Json::Object())["Email"], "ada@example.com");
    EXPECT_TRUE(Await(link).success);
    // The service accepted the address and password, but that alone does not make the address the
    // device's recovery email.
    EXPECT_EQ(backend->RecoveryEmail(), "");

    // Four digits are turned down without an answer from the service.
    EXPECT_EQ(Await(backend->ConfirmRecoveryEmail("ada@example.com", "1234")).errorCode, "InvalidCode");
    const Task<AccountRecoveryResult> wrong = backend->ConfirmRecoveryEmail("ada@example.com", " 12345678 ");
    // Refuse hands back the sent body as Answer does; the spaces around the code are gone. The
    // player gets the backend's own wording for InvalidAccountCode rather than the service's.
    EXPECT_EQ(service->Refuse(Op::ConfirmEmailAddress, {.error = ServiceErrorCode::InvalidParams,
                                                        .errorMessage = "The code is wrong or has expired",
                                                        .errorName = "InvalidAccountCode"})["Code"],
              "12345678");
    EXPECT_EQ(Await(wrong).errorMessage, "That code is wrong or has expired. Ask for a new one.");
    EXPECT_EQ(backend->RecoveryEmail(), "");
    const Task<AccountRecoveryResult> right = backend->ConfirmRecoveryEmail("ada@example.com", "12345678");
    service->Answer(Op::ConfirmEmailAddress, Json::Object({{"Email", "ada@example.com"}}));
    EXPECT_TRUE(Await(right).success);
    EXPECT_EQ(backend->RecoveryEmail(), "ada@example.com");
}

TEST_F(EmailSignIn, AFailureWithoutTheServicesRecordSaysThatNoResponseCame) {
    const Task<AccountRecoveryResult> mail = backend->SendRecoveryEmail("ada@example.com");
    // A refusal with neither message nor name carries no record from the service, so the caller
    // gets a fixed text and nothing is logged. That check has to come before the second refusal,
    // which does write the log line.
    service->Refuse(Op::SendAccountRecoveryEmail, {.error = ServiceErrorCode::ConnectionError});
    EXPECT_EQ(Await(mail).errorMessage, "The account server did not return a response.");
    EXPECT_FALSE(test::WasLogged("Account request failed"));
    const Task<AccountRecoveryResult> refused = backend->SendRecoveryEmail("ada@example.com");
    service->Refuse(Op::SendAccountRecoveryEmail,
                    {.error = ServiceErrorCode::Unknown, .errorMessage = "Busy", .errorName = "Busy"});
    EXPECT_EQ(Await(refused).errorMessage, "Busy");
    EXPECT_TRUE(test::WasLogged("Account request failed"));
}

TEST_F(EmailSignIn, AnAccountHeldForGuessesIsToldSo) {
    const Task<AccountRecoveryResult> signIn = backend->SignInWithEmail("ada@example.com", "secret1");
    // The result's code is the name given here rather than the general ServiceUnavailable, and the
    // message is the backend's own, as the refusal brings none.
    service->Refuse(Op::LoginWithEmailAddress,
                    {.error = ServiceErrorCode::ServiceUnavailable, .httpCode = 429, .errorName = "SignInHeld"});
    const AccountRecoveryResult result = Await(signIn);
    EXPECT_EQ(result.errorCode, "SignInHeld");
    EXPECT_EQ(result.errorMessage, "Too many attempts. Wait a few minutes and try again.");
}

TEST_F(EmailSignIn, APasswordIsResetWithTheMailedCodeAndCountedAsTheServiceCountsIt) {
    std::string cyrillic;
    // Each of these letters takes two bytes in UTF-8, so the password has 60 characters but 120
    // bytes. A length check that counted bytes could refuse what the service accepts.
    for (int i = 0; i < 60; ++i) cyrillic += "ж";
    const Task<AccountRecoveryResult> reset = backend->ResetPassword("Ada@example.com", "87654321", cyrillic);
    const Json sent = service->Answer(Op::ResetPassword, Json::Object());
    EXPECT_EQ(sent["Email"], "ada@example.com");
    EXPECT_EQ(sent["Code"], "87654321");
    EXPECT_EQ(sent["Password"], cyrillic);
    EXPECT_TRUE(Await(reset).success);
    // Five characters are too few, and the refusal comes without a request being served.
    EXPECT_EQ(Await(backend->ResetPassword("ada@example.com", "87654321", "five5")).errorCode, "InvalidInput");
}

TEST_F(EmailSignIn, ASignOutEndsTheSessionOnTheServiceToo) {
    SignInAs("P1");
    backend->SignOutLocal();
    // The request is still unanswered while the checks below pass: the local session and the guest
    // id are cleared without waiting for the service.
    EXPECT_EQ(service->Waiting(Op::SignOut), 1);
    EXPECT_FALSE(backend->IsAuthenticated());
    EXPECT_EQ(Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY), "");
}

}  // namespace
}  // namespace qv
