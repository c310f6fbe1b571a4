/*
 * Checks how the backend fetches the title's configuration and how it changes or claims a display
 * name, with the test playing the service. Requests wait in the fake until the test answers,
 * refuses or takes them. Retries and follow-up requests may need virtual time to pass, so
 * StepUntil comes before the answer to such a request. A name change can take three kinds of
 * request: the update, a read of the account when the update's result is in doubt, and a copy into
 * the user data once the name is settled.
 */
#include "backend/server/server_client.h"
#include "core/profile/player_profile.h"
#include "core/records/title_config.h"
#include "support/test_account.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using test::Await;
using Op = ServiceOperation;
using TitleConfiguration = test::ServerClientTest;

TEST_F(TitleConfiguration, NamedKeysFillTheConfigAndEveryEntryItsValues) {
    const test::TrackedEvents events;
    const Task<std::optional<TitleConfig>> fetch = backend->FetchTitleConfig();
    service->Answer(Op::GetTitleData,
                    Json::Object({{"Data", Json::Object({{"announcement", ""}, {"patch_notes", "New heroes"}})}}));
    const std::optional<TitleConfig> config = Await(fetch);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->announcement, "") << "an empty value replaces the default";
    EXPECT_EQ(config->latestVersion, "");
    // A key that has no field of its own is still found here, so new keys can be read by name.
    EXPECT_EQ(config->balanceValues.at("patch_notes"), "New heroes");

    const Json health = events.Last("title_config_health");
    // Counts the keys of the answer, announcement and patch_notes, not the fields of the config.
    EXPECT_EQ(health["key_count"], 2);
    EXPECT_EQ(health["missing_keys"], "resolvedLatestVersion,resolvedMinRequiredVersion");
    EXPECT_EQ(health["platform_scope"], "other");
    EXPECT_EQ(health["platform_store_url_set"], true);

    // The second answer has no data, so the default announcement returns: the empty one from the
    // first fetch is not carried over.
    const auto again = backend->FetchTitleConfig();
    service->Answer(Op::GetTitleData, Json::Object());
    EXPECT_EQ(Await(again)->announcement, "Welcome to Quorvane!");
    EXPECT_EQ(events.Count("title_config_health"), 1) << "once a run";
}

TEST_F(TitleConfiguration, OnlyTransientFailuresAreTriedAgain) {
    test::ExpectError("[PlayFab] GetTitleData failed");
    const auto refused = backend->FetchTitleConfig();
    // A request refused as invalid would be refused again, so the fetch ends at once with no
    // config.
    service->Refuse(Op::GetTitleData, {.error = ServiceErrorCode::InvalidParams, .httpCode = 400});
    EXPECT_FALSE(Await(refused));
    EXPECT_EQ(service->Waiting(Op::GetTitleData), 0);

    const auto unavailable = backend->FetchTitleConfig();
    // Three tries in all. The first is already waiting, and StepUntil lets the pause before each
    // later one pass.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetTitleData) == 1; }, 2));
        service->Refuse(Op::GetTitleData, {.httpCode = 503});
    }
    EXPECT_FALSE(Await(unavailable));
}

class DisplayName : public test::ServerClientTest {
protected:
    // The backend and the profile must name the same player before a test changes a name. "Robin"
    // is the name that the tests expect to find when a change fails.
    DisplayName() {
        SignInAs("P1");
        profile->playerId = "P1";
        profile->displayName = "Robin";
        test::SignIn(backend, profile);
    }

    // Answers the next read of the account's name.
    void ShowName(const std::string& name) {
        // Waits for the read to be sent, since the backend may pause before it.
        test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) > 0; }, 2);
        service->Answer(
            Op::GetAccountInfo,
            Json::Object({{"AccountInfo", Json::Object({{"TitleInfo", Json::Object({{"DisplayName", name}})}})}}));
    }

    std::shared_ptr<PlayerProfile> profile = std::make_shared<PlayerProfile>();
};

TEST_F(DisplayName, AnAcceptedNameIsMirroredAndKept) {
    EXPECT_EQ(Await(backend->TryChangeDisplayName("ab")).errorCode, "TooShort");
    EXPECT_EQ(Await(backend->TryChangeDisplayName("7ada")).errorCode, "Invalid");
    // The answered login has left the list, so an empty list shows that neither name was sent: one
    // is too short, the other starts with a digit.
    EXPECT_TRUE(service->requests.empty());

    // The outer spaces are cut before sending, and the final name is the trimmed one.
    const Task<ChangeNameResult> change = backend->TryChangeDisplayName("  Ada_7 ");
    EXPECT_EQ(service->Answer(Op::UpdateUserTitleDisplayName, Json::Object())["DisplayName"], "Ada_7");
    // The copy in the user data is a second request, made after the service has accepted the name.
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) == 1; }));
    service->Refuse(Op::UpdateUserData, {});
    const ChangeNameResult result = Await(change);
    EXPECT_TRUE(result.success) << "a mirror that fails does not undo the name";
    EXPECT_EQ(result.finalName, "Ada_7");
    EXPECT_EQ(profile->displayName, "Ada_7");
}

TEST_F(DisplayName, ALostAnswerIsSettledByReadingTheNameBack) {
    const auto settled = backend->TryChangeDisplayName("Kestrel");
    // Take removes the request without answering it, so the client has to give up on it by itself.
    // That is why the next wait allows 16 where others allow 2.
    service->Take(Op::UpdateUserTitleDisplayName);
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) == 1; }, 16));
    ShowName("Kestrel");
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) == 1; }));
    service->Answer(Op::UpdateUserData, Json::Object());
    EXPECT_TRUE(Await(settled).success);

    const auto uncertain = backend->TryChangeDisplayName("Osprey");
    service->Refuse(Op::UpdateUserTitleDisplayName, {.error = ServiceErrorCode::ServiceUnavailable});
    // Both reads still show the old name, which does not prove that the update was lost: it may
    // yet take effect. The result is therefore "Uncertain" rather than a plain failure, and the
    // profile keeps "Kestrel".
    for (int read = 0; read < 2; ++read) {
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) == 1; }, 2));
        ShowName("Kestrel");
    }
    EXPECT_EQ(Await(uncertain).errorCode, "Uncertain");
    EXPECT_EQ(profile->displayName, "Kestrel");
}

TEST_F(DisplayName, ATakenNameThatIsAlreadyOursCountsAsSet) {
    const auto own = backend->TryChangeDisplayName("Robin");
    // The service calls a name taken even when the asker holds it, so the backend reads the
    // account. "Robin" matches the wish and counts as success; below, "Robin" against "Osprey"
    // means that someone else has it.
    service->Refuse(Op::UpdateUserTitleDisplayName, {.error = ServiceErrorCode::NameNotAvailable});
    ShowName("Robin");
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) == 1; }));
    service->Answer(Op::UpdateUserData, Json::Object());
    EXPECT_TRUE(Await(own).success);

    const auto taken = backend->TryChangeDisplayName("Osprey");
    service->Refuse(Op::UpdateUserTitleDisplayName, {.error = ServiceErrorCode::NameNotAvailable});
    ShowName("Robin");
    EXPECT_EQ(Await(taken).errorCode, "Taken");
}

TEST_F(DisplayName, ASignOutWhileWaitingStopsTheChange) {
    const auto change = backend->TryChangeDisplayName("Osprey");
    // The update is still waiting here. The service then accepts it, but the answer belongs to an
    // account that is no longer signed in, so it must not touch the profile.
    backend->SignOutLocal();
    service->Answer(Op::UpdateUserTitleDisplayName, Json::Object());
    EXPECT_EQ(Await(change).errorCode, "AccountChanged");
    EXPECT_EQ(profile->displayName, "Robin");
}

TEST_F(DisplayName, ANewAccountAdoptsItsNameOrClaimsOne) {
    profile->displayName = "Hero";
    const Task<> adopt = backend->ClaimInitialDisplayNameAfterBootAsync(profile);
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) == 1; }));
    // The account already has a name of its own, so it is trimmed and adopted, and no update is
    // answered in this half.
    ShowName(" Kestrel ");
    Await(adopt);
    EXPECT_EQ(profile->displayName, "Kestrel");

    // Put back because the first half changed it. This time the account shows "Hero" too, which
    // leads to a claim instead of an adoption.
    profile->displayName = "Hero";
    const Task<> claim = backend->ClaimInitialDisplayNameAfterBootAsync(profile);
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) == 1; }));
    ShowName("Hero");
    // After each refusal the account is read, as for any taken name. It shows "Hero" and not the
    // name just tried, so another is tried.
    for (int taken = 0; taken < 5; ++taken) {
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserTitleDisplayName) == 1; }));
        const Json body =
            service->Refuse(Op::UpdateUserTitleDisplayName, {.error = ServiceErrorCode::NameNotAvailable});
        EXPECT_EQ(body["DisplayName"].AsString().size(), 9u) << "Hero_ and four digits";
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::GetAccountInfo) == 1; }));
        ShowName("Hero");
    }
    // After five names with four digits, 5 + 4 = 9 characters, the sixth try takes six digits, 5 +
    // 6 = 11, which leaves far more names to choose from.
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserTitleDisplayName) == 1; }));
    const std::string longName =
        service->Answer(Op::UpdateUserTitleDisplayName, Json::Object())["DisplayName"].AsString();
    EXPECT_EQ(longName.size(), 11u) << "Hero_ and six digits";
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) == 1; }));
    service->Answer(Op::UpdateUserData, Json::Object());
    Await(claim);
    EXPECT_EQ(profile->displayName, longName);
}

}  // namespace
}  // namespace qv
