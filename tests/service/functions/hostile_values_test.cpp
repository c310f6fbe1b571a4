// Every function of the service, each field that any of them reads given a hostile value in turn, and then all of them
// at once: the largest and the smallest numbers, a number beyond any integer, a text. Each is answered (a result or a
// refusal), never by a fault of the function, and the process meets no undefined behaviour on the way.
#include <climits>

#include "function_fixture.h"
#include "service/functions/function.h"

namespace qv::test {
namespace {

// The fields that the functions' requests name.
constexpr const char* kFields[] = {"action",
                                   "amount",
                                   "app_version",
                                   "applicantPlayerId",
                                   "approve",
                                   "arenaChallengeRulesVersion",
                                   "attackerWon",
                                   "bannerId",
                                   "bossId",
                                   "catalogVersion",
                                   "channel",
                                   "chapterNumber",
                                   "chestItemKey",
                                   "claimDay",
                                   "clientElapsedMs",
                                   "confirmHardStart",
                                   "count",
                                   "damageDealt",
                                   "difficultyTier",
                                   "dungeonWeek",
                                   "eventId",
                                   "fightLog",
                                   "focusHeroId",
                                   "gearInstanceId",
                                   "gearSlot",
                                   "guildId",
                                   "heroId",
                                   "heroIds",
                                   "heroIdsUsed",
                                   "heroInstanceIds",
                                   "inactiveKickDays",
                                   "install_mode",
                                   "instanceId",
                                   "inviteeReference",
                                   "itemId",
                                   "kind",
                                   "livingHeroes",
                                   "matchHash",
                                   "maxEssenceCost",
                                   "maxGemCost",
                                   "messageId",
                                   "milestoneId",
                                   "offerId",
                                   "offset",
                                   "pageSize",
                                   "paymentMode",
                                   "platform",
                                   "premium",
                                   "pullCount",
                                   "raidBossId",
                                   "reason",
                                   "referralCode",
                                   "requestedLevels",
                                   "rolePriority",
                                   "rotationCatalogVersion",
                                   "rotationId",
                                   "rotationWeekId",
                                   "ruvavirAscensionChoiceVersion",
                                   "schemaVersion",
                                   "seasonId",
                                   "skillIndex",
                                   "stageId",
                                   "stake",
                                   "startRank",
                                   "talentNode",
                                   "talentTree",
                                   "targetLevel",
                                   "targetMask",
                                   "targetPlayerId",
                                   "text",
                                   "threshold",
                                   "ticket",
                                   "tierNumber",
                                   "track",
                                   "turnsTaken",
                                   "version",
                                   "victory",
                                   "welcomeChoiceVersion"};

// Gives the sweep a player rich enough that a request isn't turned away merely for a lack of gold,
// gems, level or heroes, which lets the hostile field get further into a function before something
// refuses it.
class HostileValuesTest : public FunctionTest {
protected:
    HostileValuesTest() {
        // The base fixture is fully constructed before this body runs, so its profile can be
        // changed here. The change is made once per test: nothing in the loops below restores it,
        // so whatever a call spends or alters stays that way for the calls after it.
        ChangeProfile([](PlayerProfile& profile) {
            profile.gold = 1'000'000'000;
            profile.gems = 1'000'000;
            profile.playerLevel = 60;
            profile.tutorialComplete = true;
            // Each hero gets an instance id made from its hero id, for example Archer_01 becomes
            // Archer_01-1, so the three instances stay distinct.
            for (const char* id : {"Archer_01", "Warrior_01", "Support_01"})
                profile.ownedHeroes.push_back({.heroId = id, .level = 30, .instanceId = std::string(id) + "-1"});
        });
    }
};

TEST_F(HostileValuesTest, EveryFunctionAnswersEachFieldsWorstValue) {
    // The two integer limits catch arithmetic that overflows by one step or by a negation, 1e300
    // is a finite double that no integer type can hold, and the text stands where a number, flag
    // or list may be expected.
    const Json values[] = {Json(INT_MAX), Json(INT_MIN), Json(1e300), Json("x")};
    // The parameter is handed to Run as an lvalue rather than moved, because the failure message
    // still has to print it.
    const auto answers = [&](const std::string& name, Json parameter) {
        const Json answer = Run(name, parameter);
        // Only the CloudScriptException code counts as a failure; a success or any other error
        // code passes. EXPECT rather than ASSERT lets the sweep go on, so one run reports every
        // function and field that faults.
        EXPECT_NE(answer["Error"]["Error"].AsString(), "CloudScriptException") << name << " with " << parameter.Dump();
    };
    // The names come from the registry, so a newly registered function is covered without an edit
    // here. A new request field is not: it must be added to kFields.
    for (const std::string& name : service::FunctionRegistry::Get().Names()) {
        // The account's deletion would end the test's player; the frame's own tests register functions of theirs.
        if (name == "DeleteMyAccount" || name.starts_with("Test")) continue;
        // Each function receives 4 × (78 + 1) = 316 requests: for each value, one per field and
        // one with all the fields together.
        for (size_t value = 0; value < std::size(values); ++value) {
            // Built anew for each value, so values never mix in one request. The id carries the
            // word all where the single requests carry the field, and no field has that name, so
            // the ids stay unique.
            Json all = Json::Object({{"requestId", fmt::format("hostile-{}-all-{}", name, value)}});
            for (const char* field : kFields) {
                // Function, field and value index together make an id no other request in this
                // test uses, such as hostile-NAME-amount-2 for 1e300 in amount, so no call can be
                // taken for a repeat of an earlier one.
                answers(name, Json::Object({{field, values[value]},
                                            {"requestId", fmt::format("hostile-{}-{}-{}", name, field, value)}}));
                // The combined request grows alongside the single ones. requestId is not in
                // kFields, so its own id is never overwritten by a hostile value.
                all.Set(field, values[value]);
            }
            // Sent after the single-field requests, so a fault tied to one field has already been
            // reported under that field's name. This one reaches code that needs several fields
            // present before it reads them.
            answers(name, std::move(all));
        }
    }
}

}  // namespace
}  // namespace qv::test
