// The day's and the week's rules under a clock that steps back and forth across the turn, as a stepped clock and two
// services whose clocks differ by seconds show it: a day (or a week) moves on only to a later one, so each pays once.
#include <gtest/gtest.h>

#include <functional>

#include "arena/rules/ladder_reward_accrual.h"
#include "arena/rules/pvp_rules.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/dungeon_week_progress.h"
#include "campaign/rules/war_orders.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "core/records/mission_records.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/energy_refill_rules.h"
#include "economy/rules/sweep_rules.h"
#include "events/rules/weekly_arena_event_profile.h"
#include "events/weekly_arena_event_schedule.h"
#include "progression/rules/battle_pass_rules.h"
#include "progression/rules/daily_login_rules.h"
#include "progression/rules/mission_rules.h"
#include "service/functions/battle_pass.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/new_profile.h"
#include "service/functions/run_function.h"
#include "service/store/store.h"
#include "shop/rules/store_purchase_grants.h"
#include "support/postgres_cluster.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

// All daily cases turn here. The weekly ones ask for the next turn after the hour before it, so
// theirs may fall on a later date.
const DateTime kMidnight(2026, 12, 29);

// The moments that a clock stepping back and forth across `turn` shows: before, after, before, ...
std::vector<DateTime> SteppedAcross(DateTime turn) {
    // The first moment lies before the turn, and the sides then alternate, four on each. A rule
    // that paid whenever the day merely differed from the last one would pay eight times here; one
    // that moves only forward pays at -20 and +20 and at none of the six after them.
    std::vector<DateTime> moments;
    for (const double seconds : {-20.0, 20.0, -10.0, 10.0, -5.0, 30.0, -2.0, 40.0})
        moments.push_back(turn.AddSeconds(seconds));
    return moments;
}

// From 23:00 on the 28th, Date() gives the 28th at 00:00 and one day more gives the 29th at 00:00,
// which is kMidnight.
DateTime NextMidnight(DateTime moment) { return moment.Date().AddDays(1); }
DateTime DungeonWeekTurn(DateTime moment) { return DungeonWeeklyRotation::GetNextResetUtc(moment); }
DateTime ArenaClashTurn(DateTime moment) { return WeeklyArenaEventSchedule::Next(moment).startUtc; }

// Answers the first stage with a daily shard reward and leaves its chapter in `chapter`, so the
// two belong together. The rewards are searched rather than a stage being named, and the test
// follows the balance table when it changes.
int HardStageWithDailyShards(int& chapter) {
    for (chapter = 1; chapter <= 12; ++chapter) {
        for (int stage = 1; stage <= 10; ++stage) {
            const auto reward = HardCampaignBalance::TryGetHeroShardReward(chapter, stage);
            if (reward && reward->DailyAmount > 0) return stage;
        }
    }
    // Reached when no stage has daily shards; `chapter` is then left at 13, one past the last one
    // tried.
    return 0;
}

struct RuleCase {
    const char* name;
    // Given a moment, answers the next turn after it, around which the clock is stepped.
    DateTime (*turn)(DateTime);
    int expected;  // what the rule pays (or moves) in all, once for each side of the turn that it may
    // May be null when a fresh profile will do, so it is tested before it is called.
    std::function<void(PlayerProfile&)> prepare;
    // Plays the rule at one moment; answers how many times it paid (or moved on).
    std::function<int(PlayerProfile&, DateTime)> play;
};

int Moved(bool moved) { return moved ? 1 : 0; }

std::vector<RuleCase> RuleCases() {
    // Both are static so that the lambdas below can use them without capturing and still find them
    // after this function returns. `chapter` has to stand first, because the call that initialises
    // `stage` writes it.
    static int chapter = 0;
    static const int stage = HardStageWithDailyShards(chapter);
    return {
        {"the 7-day login track", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             return Moved(DailyLoginRules::Advance(DailyLoginRules::TrackOf(profile, true), now.DayKey()));
         }},
        {"the 30-day login track", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             return Moved(DailyLoginRules::Advance(DailyLoginRules::TrackOf(profile, false), now.DayKey()));
         }},
        {"the daily missions", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             return Moved(
                 MissionRules::ResetDailyMissionsForDay(profile, service::ServiceMissionCatalogue(), now.DayKey()));
         }},
        {"the daily missions' bundle", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             // After the bundle of the 29th is granted, the clock shows the 28th again. The check
             // has to count that earlier day as claimed too, or the third moment would pay a third
             // time.
             if (MissionRules::IsBundleClaimedOn(profile, now.DayKey())) return 0;
             MissionRules::GrantBundle(profile, now);
             return 1;
         }},
        {"the energy refills, five a day", NextMidnight, 10, [](PlayerProfile& profile) { profile.gems = 100'000; },
         [](PlayerProfile& profile, DateTime now) {
             // Six attempts at five refills a day: the sixth has to meet an obstacle, which makes
             // 5 + 5 = 10 over both days. The gems given beforehand keep the price from being that
             // obstacle.
             int bought = 0;
             for (int attempt = 0; attempt < 6; ++attempt) {
                 if (!EnergyRefillRules::Obstacle(profile, {}, false, now).empty()) continue;
                 EnergyRefillRules::Buy(profile, {}, false, now);
                 ++bought;
             }
             return bought;
         }},
        {"a hard stage's daily shards", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             // Asking whether the shards are available changes no count; the consuming call below
             // is what uses up the day, so leaving it out would pay at all eight moments.
             if (!SweepRules::AvailableHardDailyShardReward(chapter, stage, profile, now)) return 0;
             SweepRules::SweepResult result;
             SweepRules::ConsumeHardDailyShardReward(profile, chapter, stage, now, result);
             return 1;
         }},
        {"the gem pass's daily portion", NextMidnight, 2,
         [](PlayerProfile& profile) {
             // Thirty portions outlast the eight moments, so a refusal comes from the day and not
             // from a pass that has run out.
             profile.gemPackRemainingPortions = 30;
             profile.gemPackDailyAmount = 100;
         },
         [](PlayerProfile& profile, DateTime now) {
             return Moved(StorePurchaseGrants::GrantGemPassPortion(profile, now.DayKey()) > 0);
         }},
        {"the arena's daily attacks", NextMidnight, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) { return Moved(PvPRules::ResetDailyAttacksIfNewDay(profile, now)); }},
        {"the ladder's daily rewards", NextMidnight, 2,
         [](PlayerProfile& profile) { profile.ladderLastResetUtc = kMidnight.AddDays(-2).DayKey(); },
         [](PlayerProfile& profile, DateTime now) {
             // Accrued rewards queue up on the profile, so the growth of the queue is the number
             // paid. With the last reset put on the 27th, the 28th adds one and the 29th another.
             const size_t before = profile.pendingLadderRewards.size();
             LadderRewardAccrual::AccrueIfNeeded(profile, 1, now);
             return static_cast<int>(profile.pendingLadderRewards.size() - before);
         }},
        {"the dungeon's week", DungeonWeekTurn, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             // The week is compared before and after, so a step back into the old week would show
             // up as a further move and break the expected two.
             const int before = profile.trustedDungeonProgressWeek;
             DungeonWeekProgress::EnterWeek(profile, DungeonWeeklyRotation::GetWeekIndex(now));
             return Moved(profile.trustedDungeonProgressWeek != before);
         }},
        {"the war orders' weekly bonus", DungeonWeekTurn, 1, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             // The flag is raised before every call, so each time CatchUp lowers it is seen and
             // counted. Over the eight moments that may happen once.
             profile.factionWeeklyStage10TokenClaimed = true;
             WarOrders::CatchUp(profile, now);
             return Moved(!profile.factionWeeklyStage10TokenClaimed);
         }},
        {"the arena clash's week", ArenaClashTurn, 2, nullptr,
         [](PlayerProfile& profile, DateTime now) {
             // Any change of the stored id counts, including a change back to the earlier event,
             // which would push the total past two.
             const std::string before = profile.weeklyArenaEventId;
             WeeklyArenaEventProfile::EnsureActiveEvent(profile, WeeklyArenaEventSchedule::Current(now).eventId);
             return Moved(profile.weeklyArenaEventId != before);
         }},
    };
}

TEST(DayTurnsTest, EachRuleMovesOnOnlyToALaterDayUnderAClockSteppedBackAndForth) {
    for (const RuleCase& rule : RuleCases()) {
        // Every rule gets a new profile, so nothing one rule has paid or recorded reaches the
        // next. It is created three days before kMidnight, which leaves both sides of the turn
        // later than its creation.
        PlayerProfile profile = service::NewServerProfile("P1", kMidnight.AddDays(-3));
        if (rule.prepare) rule.prepare(profile);
        int paid = 0;
        for (const DateTime moment : SteppedAcross(rule.turn(kMidnight.AddHours(-1))))
            paid += rule.play(profile, moment);
        EXPECT_EQ(paid, rule.expected) << rule.name;
    }
}

// The same on the service's stores: one service whose clock steps, and two on one PostgreSQL whose clocks are 20 s
// apart, each answering every other call of the player.
struct StoreClock {
    bool postgres = false;
    // Opens a second service on the same database, with the clocks 20 s apart.
    bool skewed = false;
};

class DayTurnsOnStoresTest : public testing::TestWithParam<StoreClock> {
public:
    // The cluster has to start before the first Open(), which reads its address. The account is
    // inserted once, through the first service; a second one finds it in the shared database.
    DayTurnsOnStoresTest() {
        if (GetParam().postgres) cluster.emplace();
        services.push_back(Open());
        if (GetParam().skewed) services.push_back(Open());
        auto tx = services[0]->Begin();
        tx->InsertAccount({kPlayer, "", 0});
        tx->Commit();
    }

    std::unique_ptr<service::Store> Open() {
        return service::OpenStore({folder.Path(), cluster ? cluster->Url() : ""});
    }

    // The moments of the player's calls and the service that answers each: a clock stepping back and forth on one
    // service, or a real time running on across midnight that two services read 10 s ahead and 10 s behind.
    std::vector<std::pair<service::Store*, DateTime>> Calls() {
        std::vector<std::pair<service::Store*, DateTime>> calls;
        if (!GetParam().skewed) {
            for (const DateTime moment : SteppedAcross(kMidnight)) calls.emplace_back(services[0].get(), moment);
            return calls;
        }
        // Real time runs from -15 s in steps of 3 s. Call 2 is at -9 s, which the fast service
        // reads as +1 s, already the new day; call 3 is at -6 s, which the slow one reads as -16
        // s, still the old day. The slow service stays behind through call 7 (-4 s) and crosses at
        // call 9 (+2 s).
        for (int call = 0; call < 12; ++call) {
            const DateTime real = kMidnight.AddSeconds(-15 + 3 * call);
            calls.emplace_back(services[call % 2].get(), real.AddSeconds(call % 2 == 0 ? 10 : -10));
        }
        return calls;
    }

    // Runs the function with the caller's `now`, so the moment under test stands in for the
    // service's clock.
    Json Call(service::Store& store, DateTime now, std::string_view function, Json parameter) {
        const Json request = Json::Object({{"FunctionName", function},
                                           {"FunctionParameter", std::move(parameter)},
                                           {"GeneratePlayStreamEvent", false}});
        return service::RunFunction(store, kPlayer, request, now)["FunctionResult"];
    }

    // Changes the stored profile on that service, in a transaction of the player's in which `change` may write too.
    void ChangeProfile(service::Store& store,
                       const std::function<void(PlayerProfile&, service::Transaction&)>& change) {
        // A player without a stored record starts from a new server profile, as happens on the
        // first change of a test.
        const auto record = store.BeginRead()->LoadProfile(kPlayer);
        PlayerProfile profile = record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{})
                                       : service::NewServerProfile(kPlayer, kMidnight.AddDays(-3));
        // Kept before `change` runs, because `change` may replace the whole profile, as the start
        // of each case does. The saved revision then still rises by one instead of starting over.
        const int64_t revision = profile.progressionRevision;
        auto tx = store.BeginForPlayer(kPlayer);
        change(profile, *tx);
        profile.progressionRevision = revision + 1;
        tx->SaveProfile(kPlayer, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }

    static constexpr const char* kPlayer = "P1";
    test::TempFolder folder;
    std::optional<PostgresCluster> cluster;
    // Declared last and therefore destroyed first, so the stores close while the cluster and the
    // folder still exist.
    std::vector<std::unique_ptr<service::Store>> services;
};

// A function that pays, called as the game calls it, with a new request id each time.
struct FunctionCase {
    const char* name;
    int expected;
    // How often the function is tried at each moment; above one where a day allows several
    // payments and the limit itself has to be reached.
    int attemptsPerCall;
    std::function<Json(DayTurnsOnStoresTest&, service::Store&, DateTime, const std::string&)> attempt;
};

// The battle pass case answers without an errorCode, so a missing one has to read as empty here.
bool Paid(const Json& result) { return result["success"].AsBool() && result["errorCode"].AsString().empty(); }

TEST_P(DayTurnsOnStoresTest, EachDayPaysOnceWhateverTheClockOfTheServiceThatAnswers) {
    // The claim names the day that the answering service's own clock shows, so a step back makes
    // the claim for the earlier day again.
    const auto login = [](const char* track) {
        return [track](DayTurnsOnStoresTest& test, service::Store& store, DateTime now, const std::string& id) {
            return test.Call(
                store, now, "ClaimDailyReward",
                ToJson(DailyRewardClaimRequest{.requestId = id, .track = track, .claimDay = now.DayKey()}));
        };
    };
    const std::vector<FunctionCase> cases = {
        {"the 7-day login track", 2, 1, login("7")},
        {"the 30-day login track", 2, 1, login("30")},
        {"a daily mission", 2, 1,
         [](DayTurnsOnStoresTest& test, service::Store& store, DateTime now, const std::string& id) {
             // The state is asked for first, so that a reset due at `now` comes before the
             // progress is written and cannot wipe it. Progress is then ample at every claim,
             // which leaves the day as the reason for a refusal.
             test.Call(store, now, "GetMissionState", Json::Object());
             test.ChangeProfile(store, [](PlayerProfile& profile, service::Transaction&) {
                 profile.SetMissionProgress("Mission_Daily_WinBattles", 1000);
             });
             return test.Call(store, now, "ClaimMissionReward",
                              ToJson(MissionClaimRequest{
                                  .requestId = id, .missionId = "Mission_Daily_WinBattles", .claimDay = now.DayKey()}));
         }},
        {"the energy refills, five a day", 10, 6,
         [](DayTurnsOnStoresTest& test, service::Store& store, DateTime now, const std::string& id) {
             return test.Call(store, now, "RequestEnergyRefill",
                              ToJson(EnergyRefillRequest{.requestId = id, .maxGemCost = 1'000}));
         }},
        {"the battle pass's daily experience, a cap's worth a day", 2 * BattlePassRules::kDailyXpCap / 20, 8,
         [](DayTurnsOnStoresTest& test, service::Store& store, DateTime now, const std::string&) {
             // Credits the win directly inside the player's transaction and counts it only if the
             // experience rose. Wins past the day's cap add nothing, so the count stops at two
             // caps' worth.
             bool credited = false;
             test.ChangeProfile(store, [&](PlayerProfile& profile, service::Transaction& tx) {
                 const int before = profile.battlePassXp;
                 const Json nothing = Json::Object();
                 service::FunctionCall call{kPlayer, profile, tx, nothing, nothing, now};
                 service::CreditBattlePassWin(call);
                 credited = profile.battlePassXp > before;
             });
             return Json::Object({{"success", credited}});
         }},
    };
    // Runs on through all cases and never starts over, so no request id comes twice and no answer
    // is a replay of an earlier one.
    int round = 0;
    for (const FunctionCase& rule : cases) {
        ChangeProfile(*services[0], [](PlayerProfile& profile, service::Transaction&) {
            profile = service::NewServerProfile(kPlayer, kMidnight.AddDays(-3));
            profile.gems = 100'000;
            // Keeps the tutorial's refill out of the count of ten.
            profile.tutorialEnergyRefillClaimed = true;
        });
        int paid = 0;
        for (const auto& [store, now] : Calls()) {
            for (int attempt = 0; attempt < rule.attemptsPerCall; ++attempt) {
                paid += Paid(rule.attempt(*this, *store, now, "turn-" + std::to_string(++round)));
            }
        }
        EXPECT_EQ(paid, rule.expected) << rule.name;
    }
}

INSTANTIATE_TEST_SUITE_P(, DayTurnsOnStoresTest,
                         testing::Values(StoreClock{false, false}, StoreClock{true, false}, StoreClock{true, true}),
                         [](const testing::TestParamInfo<StoreClock>& info) {
                             // Test names have to be unique within the suite. Both SQLite variants
                             // would get this one name, so adding a skewed SQLite clock needs a
                             // name of its own.
                             if (!info.param.postgres) return std::string("SqliteSteppedClock");
                             return std::string(info.param.skewed ? "PostgresTwoSkewedServices"
                                                                  : "PostgresSteppedClock");
                         });

}  // namespace
}  // namespace qv::test
