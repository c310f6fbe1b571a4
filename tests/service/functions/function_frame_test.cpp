/*
 * Checks what the service does around every cloud-script function: replaying answers by request
 * id, dropping the changes of a failed call, guarding the progression revision and locking the
 * player only when needed. Small functions registered here change the profile, write rows to
 * "test_grants", or both. The tests call them by name through the fixture, then read the profile,
 * the rows and the remembered answers back from the store to see what was kept.
 */
#include <future>

#include "function_fixture.h"
#include "service/functions/function.h"
#include "service/service_error.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

using service::FunctionAnswer;
using service::FunctionCall;

// Functions that exist only in the tests, to show what the frame does for every function.
FunctionAnswer GrantGold(FunctionCall& call) {
    // Gold is added to, not set, so a request that ran twice would show in the balance.
    call.profile.gold += call.parameter["amount"].AsInt64();
    call.store.SaveRow("test_grants", {call.parameter["requestId"].AsString(), "granted"});
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"gold", call.profile.gold}}));
}

// Changes both the profile and a row before it fails, by exception or by a returned failure, so
// that a test can see whether both are undone either way.
FunctionAnswer GrantThenFail(FunctionCall& call) {
    call.profile.gold += 1000;
    call.store.SaveRow("test_grants", {"failed", "granted"});
    if (call.parameter["throw"].AsBool()) throw std::runtime_error("a rule broke");
    return FunctionAnswer::Failure("TestFailure", "the function gave up");
}

FunctionAnswer LowerRevision(FunctionCall& call) {
    call.profile.progressionRevision = 1;
    // The extra gem proves that the profile was saved, so an unchanged revision cannot be
    // explained by a save that never happened.
    call.profile.gems += 1;
    return FunctionAnswer::Result(Json::Object({{"success", true}}));
}

// A query that reads the gold, and on request changes the profile or writes a row.
FunctionAnswer ReadGold(FunctionCall& call) {
    // With neither flag set the function changes nothing, the case in which it can answer without
    // the player's lock.
    if (call.parameter["bonus"].AsBool()) call.profile.gold += 1;
    if (call.parameter["row"].AsBool()) call.store.SaveRow("test_grants", {"query", "written"});
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"gold", call.profile.gold}}));
}

FunctionAnswer NoteRow(FunctionCall& call) {
    call.store.SaveRow("test_grants", {"noted", "yes"});
    return FunctionAnswer::Result(Json::Object({{"success", true}}));
}

// Sells one thing for 100 gold; with "mark" set, a refusal still notes that it was asked.
FunctionAnswer BuyForGold(FunctionCall& call) {
    if (call.profile.gold < 100) {
        // This row is what makes a marked refusal an outcome to remember; the profile stays
        // untouched in both kinds of refusal.
        if (call.parameter["mark"].AsBool()) call.store.SaveRow("test_grants", {"asked", "yes"});
        return FunctionAnswer::Result(Json::Object({{"success", false}, {"errorCode", "not_enough_gold"}}));
    }
    call.profile.gold -= 100;
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"gold", call.profile.gold}}));
}

// These constants register the functions during static initialisation, before any test runs. The
// wrapper around each one selects its treatment: the mutations are sent a request id, while the
// reads and the query are called without one.
const service::FunctionRegistration grant{service::Mutation("TestFrameGrant", GrantGold)};
const service::FunctionRegistration buy{service::Mutation("TestFrameBuy", BuyForGold)};
const service::FunctionRegistration note{service::WithoutProfile(service::Read("TestNoteRow", NoteRow))};
const service::FunctionRegistration query{service::Query("TestReadGold", ReadGold)};
const service::FunctionRegistration fail{service::Mutation("TestGrantThenFail", GrantThenFail)};
const service::FunctionRegistration lower{service::Read("TestLowerRevision", LowerRevision)};

using FunctionFrameTest = FunctionTest;

TEST_F(FunctionFrameTest, AReplayedRequestGetsItsFirstAnswerAndGrantsNothingTwice) {
    const Json request = Json::Object({{"requestId", "r-1"}, {"amount", 50}});
    const Json first = Run("TestFrameGrant", request);
    const Json again = Run("TestFrameGrant", request);

    EXPECT_EQ(first["FunctionResult"]["gold"].AsInt(), 50);
    EXPECT_EQ(again.Dump(), first.Dump());
    EXPECT_EQ(Profile().gold, 50);
    // A new id runs the function again: 50 + 5 = 55, which also shows that the replay before it
    // added nothing.
    EXPECT_EQ(Call("TestFrameGrant", Json::Object({{"requestId", "r-2"}, {"amount", 5}}))["gold"].AsInt(), 55);
}

TEST_F(FunctionFrameTest, ARequestIdMustBeThereAndMustNotBeReusedForAnotherRequest) {
    Call("TestFrameGrant", Json::Object({{"requestId", "r-1"}, {"amount", 50}}));
    // Every case asks for 5000 gold, so a single one let through would lift the balance above the
    // 50 granted by the first call.
    const Json cases[] = {
        Json::Object({{"requestId", "r-1"}, {"amount", 5000}}),  // the same id, another body
        Json::Object({{"amount", 5000}}),
        Json::Object({{"requestId", ""}, {"amount", 5000}}),
        Json::Object({{"requestId", 17}, {"amount", 5000}}),
        Json::Object({{"requestId", std::string(129, 'r')}, {"amount", 5000}}),
    };
    for (const Json& parameter : cases) {
        const Json result = Call("TestFrameGrant", parameter);
        EXPECT_FALSE(result["success"].AsBool()) << parameter.Dump();
        EXPECT_EQ(result["errorCode"].AsString(), "invalid_request") << parameter.Dump();
    }
    EXPECT_EQ(Profile().gold, 50);
}

TEST_F(FunctionFrameTest, ARefusalThatChangedNothingIsJudgedAfreshWhenItsRequestComesAgain) {
    const Json request = Json::Object({{"requestId", "buy-1"}});
    EXPECT_EQ(Call("TestFrameBuy", request)["errorCode"].AsString(), "not_enough_gold");
    EXPECT_FALSE(store->BeginRead()->FindAnswer(player, "buy-1"));
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 150; });
    const Json bought = Call("TestFrameBuy", request);
    EXPECT_TRUE(bought["success"].AsBool()) << bought.Dump();
    // With 50 gold left, running the purchase again would end in not_enough_gold, so an equal
    // answer can only be the stored one.
    EXPECT_EQ(Call("TestFrameBuy", request).Dump(), bought.Dump());  // and the grant is answered again, once
    EXPECT_EQ(Profile().gold, 50);

    // A refusal that wrote something is an outcome of its own, answered again as it was.
    const Json marked = Json::Object({{"requestId", "buy-2"}, {"mark", true}});
    EXPECT_EQ(Call("TestFrameBuy", marked)["errorCode"].AsString(), "not_enough_gold");
    // The player could now pay, yet the marked request keeps its refusal and the 150 gold stay
    // whole.
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 150; });
    EXPECT_EQ(Call("TestFrameBuy", marked)["errorCode"].AsString(), "not_enough_gold");
    EXPECT_EQ(Profile().gold, 150);
}

TEST_F(FunctionFrameTest, AFunctionThatFailsChangesNothingAndIsNotRemembered) {
    // Both rounds use the id "r-1" on purpose: had the first failure been remembered, the second
    // round would not reach the exception.
    for (const bool throws : {false, true}) {
        if (throws) ExpectError("a rule broke");
        const Json answer = Run("TestGrantThenFail", Json::Object({{"requestId", "r-1"}, {"throw", throws}}));
        EXPECT_EQ(answer["Error"]["Error"].AsString(), throws ? "CloudScriptException" : "TestFailure");
    }
    EXPECT_EQ(Profile().gold, 0);
    EXPECT_FALSE(store->BeginRead()->FindRow("test_grants", "failed"));
    EXPECT_FALSE(store->BeginRead()->FindAnswer(player, "r-1"));
}

TEST_F(FunctionFrameTest, TheProgressionRevisionNeverFalls) {
    ChangeProfile([](PlayerProfile& profile) { profile.progressionRevision = 7; });
    Call("TestLowerRevision");
    EXPECT_EQ(Profile().progressionRevision, 7);
    EXPECT_EQ(Profile().gems, 1);
}

TEST_F(FunctionFrameTest, AQueryAnswersWhileAnotherHoldsThePlayerAndRunsLockedOnlyToChangeSomething) {
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 40; });
    // A future from std::async waits for its task when destroyed. Declared inside the block, it
    // would be destroyed before the lock is released, and a query stuck on that lock would hang
    // the test.
    std::future<Json> answer;  // outlives the held lock, so that a failure here ends
    {
        std::unique_ptr<service::Transaction> held = store->BeginForPlayer(player);
        answer = std::async(std::launch::async, [&] { return Call("TestReadGold"); });
        // The answer must arrive while the transaction is still held; the 20 seconds only bound
        // how long a blocked query is waited for.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
    EXPECT_EQ(answer.get()["gold"].AsInt(), 40);
    // The stored text is compared as a whole, so even a save of equal values written differently
    // would be noticed.
    const std::string stored = store->BeginRead()->LoadProfile(player)->recordJson;
    EXPECT_EQ(Call("TestReadGold")["gold"].AsInt(), 40);
    EXPECT_EQ(store->BeginRead()->LoadProfile(player)->recordJson, stored);

    // The bonus must count once: 40 + 1 = 41, where 42 would mean that the change was applied
    // twice.
    EXPECT_EQ(Call("TestReadGold", Json::Object({{"bonus", true}}))["gold"].AsInt(), 41);
    EXPECT_EQ(Profile().gold, 41);
    // A written row alone, with the gold left at 41, is also a change that must be kept.
    EXPECT_EQ(Call("TestReadGold", Json::Object({{"row", true}}))["gold"].AsInt(), 41);
    EXPECT_EQ(store->BeginRead()->FindRow("test_grants", "query"), "written");
}

TEST_F(FunctionFrameTest, AQueryOfAPlayerWithoutAProfileStoresTheNewOne) {
    // Asks the store directly, because the fixture's Profile() makes up a new profile when none is
    // stored and would hide the difference.
    EXPECT_FALSE(store->BeginRead()->LoadProfile(player));
    EXPECT_TRUE(Call("TestReadGold")["success"].AsBool());
    EXPECT_TRUE(store->BeginRead()->LoadProfile(player));
}

TEST_F(FunctionFrameTest, AFunctionWithoutTheProfileLeavesAStoredOneAsItWasAndStoresANewOne) {
    EXPECT_TRUE(Call("TestNoteRow")["success"].AsBool());
    EXPECT_TRUE(store->BeginRead()->LoadProfile(player));  // a new player's, as any function stores

    // Holds only two fields, so that loading it into a record and writing it back would give a
    // longer text. That makes any rewrite visible, and it is why the fixture's SaveProfile, which
    // writes the whole record, is not used here.
    const std::string sparse = R"({"playerId":"P1","gold":77})";
    {
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {3, sparse});
        tx->Commit();
    }
    EXPECT_TRUE(Call("TestNoteRow")["success"].AsBool());
    EXPECT_EQ(store->BeginRead()->LoadProfile(player)->recordJson, sparse);
    EXPECT_EQ(store->BeginRead()->FindRow("test_grants", "noted"), "yes");
    Call("TestLowerRevision");  // a function that uses the profile writes it whole
    EXPECT_NE(store->BeginRead()->LoadProfile(player)->recordJson, sparse);
    // The gold from the sparse text survives the full rewrite.
    EXPECT_EQ(Profile().gold, 77);
}

TEST_F(FunctionFrameTest, ARequestThatIsNoFunctionCallIsRefusedBeforeAnythingRuns) {
    // One request names no function and the other passes a number as its parameter. Both throw,
    // whereas a well-formed call to an unknown name gets an ordinary answer with an error in it.
    for (const Json& request : {Json::Object({{"FunctionParameter", Json::Object()}}),
                                Json::Object({{"FunctionName", "TestFrameGrant"}, {"FunctionParameter", 5}})}) {
        EXPECT_THROW(service::RunFunction(*store, player, request, now), service::ServiceFailure) << request.Dump();
    }
    EXPECT_EQ(Run("NoSuchFunction", Json::Object())["Error"]["Error"].AsString(), "CloudScriptNotFound");
}

}  // namespace
}  // namespace qv::test
