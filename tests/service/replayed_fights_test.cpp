// Real fights of the game's battle scene, started through the service and played from its approval, by hand and then on
// automatic play: the service's own run of each one reaches the game's outcome and pays it, and the same fight sent
// with one command changed, or with a claim that its run does not make, is refused and pays nothing.
#include <gmock/gmock.h>

#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ticket_codec.h"
#include "balance/squad.h"
#include "base/format.h"
#include "base/math.h"
#include "battle/fight/skill_bar.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/rules/fight/active_status_effect.h"
#include "battle/rules/fight/targeting.h"
#include "battle/rules/stage_victory.h"
#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/battle_scene_fixture.h"
#include "battle/scene/battle_ui.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/war_orders.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/weekly_event_records.h"
#include "engine/ui/screen.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/weekly_relic_event_schedule.h"
#include "guild/rules/chat_rules.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "service/functions/fight_verdicts.h"
#include "service/functions/new_profile.h"
#include "service/functions/rules_lock.h"
#include "service/functions/run_function.h"
#include "service/store/store.h"
#include "support/recorded_fight.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

const DateTime kMonday{2026, 12, 28, 12};
const DateTime kWednesday{2026, 12, 30, 12};
// The human faction campaign's own squad, and one for the rest.
const std::vector<std::string> kHumans{"Support_01", "Paladin_01", "Aeryn"};
const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};
// What the hard tier asks for at its first stage: three Epic heroes, invested as the game advises for it.
const std::vector<std::string> kEpics{"Seraphine", "Vaelith", "Vespera"};
const balance::Investment kHardEntry = balance::Investment::Advised(1, 1, true);

// How a recorded fight is sent: as the game played it, with one of its commands changed, or with a claim that the
// fight did not make.
enum class Sent { AsPlayed, CommandChanged, ClaimChanged };

class ReplayedFights : public BattleSceneFixture {
public:
    ReplayedFights() { AddPlayer(player); }

    Json Call(std::string_view function, Json parameter) {
        const Json request = Json::Object({{"FunctionName", function},
                                           {"FunctionParameter", std::move(parameter)},
                                           {"GeneratePlayStreamEvent", true}});
        return service::RunFunction(*store, player, request, now)["FunctionResult"];
    }

protected:
    PlayerProfile Stored() {
        const auto record = store->BeginRead()->LoadProfile(player);
        if (!record) return service::NewServerProfile(player, now);
        return FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{});
    }

    // A player past the campaigns' gates, with the squad at full stars and energy to spare: at that level with no
    // gear, or in starter gear invested as given.
    void Prepare(DateTime day, std::vector<std::string> heroes = kSquad, int level = HeroData::kMaxLevel,
                 const std::optional<balance::Investment>& invested = std::nullopt) {
        now = day;
        squad = std::move(heroes);
        PlayerProfile profile = service::NewServerProfile(player, now);
        profile.tutorialComplete = true;
        profile.tutorialStep = 100;
        profile.playerLevel = 60;
        profile.energy = 500;
        profile.gems = 500;  // a guild's founding
        profile.lastEnergyRegenUtc = now.ToIso();
        for (const std::string& id : squad) {
            profile.ownedHeroes.push_back(
                {.heroId = id, .level = level, .stars = HeroData::MAX_STARS, .instanceId = id});
            if (invested) StarterGearGranter::GrantStarterGearAndRelic(profile, id);
        }
        if (invested) invested->ApplyTo(profile);
        for (int chapter = 1; chapter <= 9; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage) {
                profile.ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
            }
        }
        profile.ApplyVerifiedStageProgress("21-10", 3);
        for (const BossDefinition* boss : BossDatabase::AllBosses()) {
            for (int stage = 1; stage <= 3; ++stage) {
                const std::string id = fmt::format("Boss_{}_{}", boss->bossId, stage);
                profile.clearedStages.push_back(id);
                profile.SetStarsForStage(id, 3);
            }
        }
        WarOrders::CatchUp(profile, now);
        ++profile.progressionRevision;
        auto tx = store->BeginForPlayer(player);
        tx->SaveProfile(player, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }

    void AddPlayer(const std::string& playerId) {
        auto tx = store->Begin();
        tx->InsertAccount({playerId, "", 0});
        tx->Commit();
    }

    // The game signed in online as the player stands on the service, whose squad the start froze.
    void SignInAsStored() {
        server = std::make_shared<ScriptedServer>();
        profile = std::make_shared<PlayerProfile>(Stored());
        profile->playerId = server->PlayerId();
        SignIn(server, profile);
    }
    // The approval, as the squad's screen hands it to the battle scene.
    void HandOver(const std::string& stageId, const std::string& seed) {
        BattleApprovalGate::NoteApproved(stageId, server->PlayerId(), server->AccountGeneration(), squad, seed);
    }

    // The game keeps the player's choice of automatic play from one battle to the next.
    void ByHand() {
        if (Battle().autoAttack) game.Tap("AUTO");
    }

    void TapUnit(const BattleUnit& unit) {
        const Vec2 body = BattleUI::Instance()->GetViewFor(unit)->PresentationTransform().WorldPosition();
        game.Tap(fmt::format("{},{}", RoundToInt(body.x), RoundToInt(Screen::Height() - body.y)));
    }

    // One hero's turn by hand: the last enemy standing as its target, its plain attack or its best skill that is
    // ready, and the first hero standing for a skill that asks for an ally.
    void TakeATurn(bool plain) {
        AwaitInput();
        if (const BattleUnits enemies = Living(Battle().enemyUnits); !enemies.empty()) TapUnit(*enemies.back());
        const int ready = plain ? 1 : Battle().CanUseSkill(2) ? 3 : Battle().CanUseSkill(1) ? 2 : 1;
        game.Tap("@Slot" + std::to_string(ready));
        if (Battle().skillBar->IsAwaitingAllyTap()) TapUnit(*Living(Battle().playerUnits).front());
    }

    // A few of the squad's turns by hand, and then the rest on auto.
    RecordedFight Play(FightKind kind) {
        FightRecorder recorder(kind);
        ByHand();
        for (int turn = 0; turn < 4 && !Battle().IsOver(); ++turn) TakeATurn(turn < 2);
        FightToTheEnd();
        const RecordedFight fight = recorder.Finish();
        EXPECT_THAT(fight.log.commands,
                    testing::Contains(testing::AllOf(testing::Field(&FightCommand::kind, FightCommandKind::Skill),
                                                     testing::Field(&FightCommand::target, testing::Ge(0)))))
            << "no skill was aimed by hand";
        return fight;
    }

    // The stage's battle as the game fights it: the service approves the start and freezes the fight, and the scene
    // plays it from the approval's seed.
    struct StageFight {
        std::string ticket;
        RecordedFight fight;
        FightSetup frozen;
        // The result as the game sends it.
        BattleSubmission report;

        // The service's own run of the fight from what its start froze and the commands that the game wrote down.
        FightVerdict Run() const {
            const service::RulesLock lock(service::RulesTurn::InTurn);
            return service::PlayFightAgain(frozen, fight.log);
        }
    };
    StageFight FightStage(const std::string& stageId, const std::function<void()>& select) {
        const Json approval =
            Call("BeginBattle", ToJson(BattleSubmission{.stageId = stageId, .heroInstanceIds = squad}));
        EXPECT_TRUE(approval["success"].AsBool()) << stageId << " " << approval.Dump();
        const std::string ticket = approval["ticket"].AsString();
        const std::optional<FightSetup> frozen = service::StageFightSetup(*store->BeginRead(), player, ticket);
        if (!frozen) {
            ADD_FAILURE() << "no fight was frozen for " << stageId;
            return {};
        }
        SignInAsStored();
        // What the game reports at the end of the battle is what goes to the service below.
        std::shared_ptr<BattleSubmission> reported;
        server->On(&IBackendService::SubmitBattleResult).AnswerWith([&](std::shared_ptr<BattleSubmission> sent) {
            reported = sent;
            return BattleResult{.success = true, .validated = true};
        });
        select();
        HandOver(approval["stageId"].AsString(), approval["fightSeed"].AsString());
        game.Load("Battle");
        StageFight fought{ticket, Play(BossContext::IsActive() ? FightKind::RelicBoss : FightKind::Stage), *frozen};
        server->On(&IBackendService::SubmitBattleResult).Answer(BattleResult{});
        EXPECT_EQ(fought.fight.setup.seed, frozen->seed) << "the scene did not fight the approval's fight";
        EXPECT_EQ(fought.fight.setup.squad, frozen->squad);
        ExpectTheGamesOutcome(fought.Run(), fought.fight);
        if (!reported) {
            ADD_FAILURE() << "the game reported nothing";
            return fought;
        }
        fought.report = *reported;
        EXPECT_EQ(fought.report.stageId, approval["stageId"].AsString());
        EXPECT_EQ(std::tuple(fought.report.victory, fought.report.turnsTaken, fought.report.livingHeroes),
                  std::tuple(fought.fight.victory, fought.fight.actions, fought.fight.livingHeroes));
        EXPECT_EQ(ToJson(fought.report.fightLog), ToJson(fought.fight.log));
        return fought;
    }

    static void ExpectTheGamesOutcome(const FightVerdict& run, const RecordedFight& fight) {
        EXPECT_TRUE(run.logAgrees);
        EXPECT_EQ(run.victory, fight.victory);
        EXPECT_EQ(run.actions, fight.actions);
        EXPECT_EQ(run.livingHeroes, fight.livingHeroes);
        EXPECT_EQ(run.damageDealt, fight.damageDealt);
        EXPECT_LE(run.shortestSeconds, fight.seconds);
    }

    // A defeat pays nothing, so what a forger changes in one is its outcome as well.
    static void Change(Sent sent, FightLog& log, bool& victory, int& turns) {
        if (sent == Sent::AsPlayed) return;
        if (sent == Sent::ClaimChanged) ++turns;
        if (!victory) victory = true;
        if (sent == Sent::CommandChanged) {
            auto skill = std::find_if(log.commands.begin(), log.commands.end(), [](const FightCommand& command) {
                return command.kind == FightCommandKind::Skill;
            });
            ASSERT_NE(skill, log.commands.end()) << "the fight was played on auto alone";
            skill->slot = 9;
        }
    }

    BattleResult Send(const StageFight& fought, Sent sent) {
        BattleSubmission report = fought.report;
        report.ticket = fought.ticket;  // the approval's, which the squad's screen carries online
        Change(sent, report.fightLog, report.victory, report.turnsTaken);
        now = now + TimeSpan::FromSeconds(fought.fight.seconds + 1);
        return FromJson<BattleResult>(Call("SubmitBattleResult", ToJson(report))).value_or(BattleResult{});
    }

    TempFolder folder;
    std::unique_ptr<service::Store> store = service::OpenStore({folder.Path(), ""});
    std::string player = "P1";
    DateTime now = kMonday;
    std::vector<std::string> squad = kSquad;
};

struct StageCase {
    std::string name;
    DateTime day;
    std::vector<std::string> squad;
    std::function<std::string(DateTime)> stageId;  // the service's
    std::function<void()> select;                  // what the player picks in the game
    // The weekly event's score, which the won fight raises.
    std::function<int(ReplayedFights&)> score;
    std::optional<balance::Investment> invested;
    bool won = true;
};

class ReplayedStageFights : public ReplayedFights, public testing::WithParamInterface<StageCase> {};

int WeeklyBossScore(ReplayedFights& test) {
    return FromJson<WeeklyBossEventStatus>(test.Call("GetWeeklyBossEventStatus", Json::Object()))->score;
}
int RelicHuntScore(ReplayedFights& test) {
    return FromJson<WeeklyRelicEventStatus>(test.Call("GetWeeklyRelicEventStatus", Json::Object()))->score;
}

void SelectChapter(const ChapterData* chapter, int stage, ContentDifficultyTier tier = ContentDifficultyTier::Tier1) {
    ASSERT_TRUE(chapter);
    ASSERT_TRUE(CampaignContext::TrySelectDifficulty(tier));
    CampaignContext::SelectChapter(chapter);
    CampaignContext::SelectStage(chapter->StageAt(stage));
}

std::string HuntedBoss() {
    return WeeklyRelicEventSchedule::BossIdForWindow(WeeklyRelicEventSchedule::Current(kWednesday));
}

const StageCase kStages[] = {
    {"Story", kMonday, kSquad, [](DateTime) { return std::string("3-10"); },
     [] { SelectChapter(ChapterData::LoadStory(3), 10); }, nullptr},
    {"Hard", kMonday, kEpics, [](DateTime) { return std::string("Hard_1-1"); },
     [] { SelectChapter(ChapterData::LoadStory(1), 1, ContentDifficultyTier::Tier2); }, nullptr, kHardEntry},
    // Levels alone are not what the hard tier asks for.
    {"HardLost", kMonday, kSquad, [](DateTime) { return std::string("Hard_1-1"); },
     [] { SelectChapter(ChapterData::LoadStory(1), 1, ContentDifficultyTier::Tier2); }, nullptr, std::nullopt, false},
    {"Dungeon", kMonday, kSquad,
     [](DateTime day) { return fmt::format("Dungeon_{}_1", DungeonWeeklyRotation::GetWeekIndex(day)); },
     [] { SelectChapter(ChapterData::Load("Chapters/Chapter_Dungeon_Test"), 1); }, nullptr},
    {"Faction", kMonday, kHumans, [](DateTime) { return std::string("21-1"); },
     [] { SelectChapter(ChapterData::Load("FactionChapters/Chapter_Faction_Humans"), 1); }, nullptr},
    {"WeeklyBoss", kMonday, kSquad, [](DateTime) { return std::string("Boss_IceGolem_4"); },
     [] { BossContext::Select(BossDatabase::GetById("IceGolem"), 4); }, WeeklyBossScore},
    {"RelicHunt", kWednesday, kSquad, [](DateTime) { return fmt::format("Boss_{}_4", HuntedBoss()); },
     [] { BossContext::Select(BossDatabase::GetById(HuntedBoss()), 4); }, RelicHuntScore},
};

TEST_P(ReplayedStageFights, TheServicesRunPaysTheGamesOutcomeAndRefusesWhatTheFightDidNotDo) {
    const StageCase& kind = GetParam();
    Prepare(kind.day, kind.squad, HeroData::kMaxLevel, kind.invested);
    const std::string stageId = kind.stageId(now);
    const int scoreBefore = kind.score ? kind.score(*this) : 0;

    for (const Sent forged : {Sent::CommandChanged, Sent::ClaimChanged}) {
        SCOPED_TRACE(forged == Sent::CommandChanged ? "one command changed" : "a claim the run does not make");
        const PlayerProfile before = Stored();
        const BattleResult refused = Send(FightStage(stageId, kind.select), forged);
        EXPECT_FALSE(refused.validated);
        EXPECT_NE(refused.errorCode, "");
        EXPECT_EQ(refused.goldEarned, 0);
        const PlayerProfile after = Stored();
        EXPECT_EQ(std::tuple(after.gold, after.gems, after.experience),
                  std::tuple(before.gold, before.gems, before.experience));
        EXPECT_EQ(ToJsonText(after.stageStars), ToJsonText(before.stageStars));
        if (kind.score) EXPECT_EQ(kind.score(*this), scoreBefore);
    }

    const PlayerProfile before = Stored();
    const StageFight fought = FightStage(stageId, kind.select);
    const BattleResult settled = Send(fought, Sent::AsPlayed);
    EXPECT_EQ(settled.errorCode, "");
    const PlayerProfile after = Stored();
    ASSERT_EQ(fought.fight.victory, kind.won) << "the scene's fight";
    if (!kind.won) {
        EXPECT_EQ(std::tuple(settled.starsEarned, settled.goldEarned), std::tuple(0, 0));
        EXPECT_EQ(after.gold, before.gold);
        return;
    }
    EXPECT_TRUE(settled.validated);
    EXPECT_EQ(settled.starsEarned, VictoryStars(fought.fight.livingHeroes, static_cast<int>(squad.size())));
    EXPECT_GT(settled.goldEarned, 0);
    EXPECT_EQ(after.gold, before.gold + settled.goldEarned);
    if (kind.score) EXPECT_GT(kind.score(*this), scoreBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ReplayedStageFights, testing::ValuesIn(kStages),
                         [](const auto& info) { return info.param.name; });

// The arena: the defender's team as the start froze it, fought in the scene, and the attack settled by the service's
// run of it.
class ReplayedArenaFights : public ReplayedFights {
protected:
    // Who won and the log, as the game sent them.
    std::optional<std::pair<bool, FightLog>> sent;

    struct ArenaFight {
        ArenaMatchTicketSnapshot match;
        RecordedFight fight;
        FightSetup frozen;
    };
    ArenaFight Attack() {
        const Json candidates = Call("GetArenaChallengeCandidates", Json::Object({{"arenaChallengeRulesVersion", 2}}));
        const auto target = FromJson<LadderEntry>(candidates["entries"].Items().front());
        if (!target) {
            ADD_FAILURE() << "no one to attack: " << candidates.Dump();
            return {};
        }
        const std::string stageId = "PvP_" + target->playerId;
        BattleSubmission start{.stageId = stageId, .heroInstanceIds = squad};
        ArenaCombatSnapshotContract::PopulateCapabilities(start);
        const Json approval = Call("BeginBattle", ToJson(start));
        const ArenaTicketReading reading = ArenaTicketCodec::TryParseAndValidate(
            approval["arenaTicket"], {approval["ticket"].AsString(), stageId, target->playerId, player, squad});
        if (!reading.match) {
            ADD_FAILURE() << reading.errorCode << ": " << approval.Dump();
            return {};
        }
        const std::optional<FightSetup> frozen =
            service::ArenaFightSetup(*store->BeginRead(), player, reading.match->ticket);
        if (!frozen) {
            ADD_FAILURE() << "no match was frozen";
            return {};
        }

        SignInAsStored();
        // What the game sends at the end of the match: the attack is the service's to settle below.
        sent.reset();
        server->On(&IBackendService::SubmitLadderAttack).AnswerWith([this](std::string, bool won, FightLog log) {
            sent.emplace(won, std::move(log));
            return LadderAttackResult{.success = true, .attackerWon = won};
        });
        PvPContext::StartLadderMatch(std::make_shared<LadderEntry>(*target));
        std::string error;
        EXPECT_TRUE(PvPContext::ApplyAuthoritativeArenaMatchTicket(*reading.match, stageId, squad, error)) << error;
        HandOver(stageId, approval["fightSeed"].AsString());
        game.Load("Battle");
        ArenaFight fought{*reading.match, Play(FightKind::Arena), *frozen};
        EXPECT_EQ(fought.fight.setup.seed, frozen->seed) << "the scene did not fight the approval's match";
        EXPECT_TRUE(sent && sent->first == fought.fight.victory && ToJson(sent->second) == ToJson(fought.fight.log))
            << "the game sends what it fought";
        const service::RulesLock lock(service::RulesTurn::InTurn);
        ExpectTheGamesOutcome(service::PlayFightAgain(fought.frozen, fought.fight.log), fought.fight);
        return fought;
    }

    Json Send(const ArenaFight& fought, Sent sent) {
        const ArenaMatchTicketSnapshot& match = fought.match;
        FightLog log = fought.fight.log;
        bool won = fought.fight.victory;
        int actions = fought.fight.actions;
        Change(sent, log, won, actions);
        if (sent == Sent::ClaimChanged) won = !fought.fight.victory;  // an attack claims only who won
        now = now + TimeSpan::FromSeconds(fought.fight.seconds + 1);
        return Call("SubmitLadderAttack", Json::Object({{"targetPlayerId", match.targetPlayerId},
                                                        {"attackerWon", won},
                                                        {"ticket", match.ticket},
                                                        {"arenaTicketSchemaVersion", match.schemaVersion},
                                                        {"arenaSnapshotRevision", match.snapshotRevision},
                                                        {"arenaCombatRevision", match.combatRevision},
                                                        {"matchHash", match.matchHash},
                                                        {"fightLog", ToJson(log)}}));
    }
};

TEST_F(ReplayedArenaFights, TheServicesRunSettlesTheAttackAsTheSceneFoughtIt) {
    Prepare(kMonday);
    for (const Sent forged : {Sent::CommandChanged, Sent::ClaimChanged}) {
        SCOPED_TRACE(forged == Sent::CommandChanged ? "one command changed" : "a claim the run does not make");
        const PlayerProfile before = Stored();
        const ArenaFight fought = Attack();
        ASSERT_TRUE(fought.fight.victory) << "the attack was lost in the scene";
        const Json refused = Send(fought, forged);
        // A win that the run does not reach is refused; the only other claim an attack makes is a loss.
        EXPECT_FALSE(refused["attackerWon"].AsBool());
        if (forged == Sent::CommandChanged) EXPECT_EQ(refused["errorCode"].AsString(), "battle_integrity_review");
        const PlayerProfile after = Stored();
        EXPECT_EQ(after.pvpWins, before.pvpWins);
        EXPECT_LE(after.pvpRating, before.pvpRating);
        EXPECT_EQ(after.gold, before.gold);
    }

    const PlayerProfile before = Stored();
    const ArenaFight fought = Attack();
    const auto result = FromJson<LadderAttackResult>(Send(fought, Sent::AsPlayed));
    ASSERT_TRUE(result && result->success) << (result ? result->errorCode : "unreadable");
    EXPECT_EQ(result->attackerWon, fought.fight.victory);
    EXPECT_EQ(Stored().pvpWins, before.pvpWins + (fought.fight.victory ? 1 : 0));
}

// A raid attempt: the pool as the attempt found it, fought in the scene, and the damage that the service's run of it
// deals is what the pool loses. P1 leads a guild of three, who each fight once with the squad.
class ReplayedRaidFights : public ReplayedFights {
protected:
    // A squad that the boss fells in a few minutes of play, long before its pool runs dry.
    static constexpr int kRaidLevel = 30;

    ReplayedRaidFights() {
        for (const char* who : {"P1", "P2", "P3"}) {
            if (who != player) AddPlayer(who);
            auto tx = store->Begin();
            tx->SetDisplayName(who, std::string("Hero") + who);
            tx->Commit();
            player = who;
            Prepare(kMonday, kSquad, kRaidLevel);
        }
        player = "P1";
        Call("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));
        const Json made = Call("GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Emberwatch"}}));
        EXPECT_TRUE(made["ok"].AsBool()) << made.Dump();
        for (const char* who : {"P2", "P3"}) {
            player = who;
            EXPECT_TRUE(Call("GuildJoin", Json::Object({{"guildId", made["guild"]["id"]}}))["ok"].AsBool());
        }
        player = "P1";
        EXPECT_TRUE(Call("RaidStart", Json::Object({{"raidBossId", ""}, {"difficultyTier", 0}}))["ok"].AsBool());
        const RaidBossDefinition* boss =
            RaidBossDatabase::GetById(Call("RaidGetStatus", Json::Object())["raidBossId"].AsString());
        now = now.AddHours(boss ? boss->prepHours : 24).AddMinutes(1);
    }

    int64_t Pool() { return Call("RaidGetStatus", Json::Object())["remainingHP"].AsInt64(); }

    struct RaidFight {
        std::string ticket;
        RecordedFight fight;
    };
    // Played by hand for a few turns and then on auto to its end, unless `play` plays it otherwise.
    RaidFight Attempt(const std::function<void()>& play = {}) {
        const Json status = Call("RaidGetStatus", Json::Object());
        Json party = Json::Array();
        for (const std::string& id : squad) party.Push(HeroDatabase::GetById(id)->heroName);
        const Json begun = Call("RaidBeginAttempt", Json::Object({{"heroIds", party}, {"difficultyTier", 0}}));
        EXPECT_TRUE(begun["ok"].AsBool()) << begun.Dump();
        const std::string ticket = begun["ticket"].AsString();
        const std::optional<FightSetup> frozen = service::RaidFightSetup(*store->BeginRead(), player, ticket);
        if (!frozen) {
            ADD_FAILURE() << "no attempt was frozen";
            return {};
        }

        SignInAsStored();
        RaidContext::Select(RaidBossDatabase::GetById(status["raidBossId"].AsString()), begun["remainingHP"].AsInt64(),
                            static_cast<RaidDifficulty>(begun["difficultyTier"].AsInt()),
                            status["maxPoolHP"].AsInt64());
        RaidContext::AuthorizeAttempt(ticket, begun["remainingHP"].AsInt64(), begun["partyPower"].AsInt64(),
                                      begun["dynamicCap"].AsInt64(), begun["startRemainingHP"].AsInt64(),
                                      begun["startPoolFraction"].AsDouble());
        RaidContext::SetAttemptFightSeed(begun["fightSeed"].AsString());
        game.Load("Battle");
        FightRecorder recorder(FightKind::Raid);
        if (play) {
            play();
        } else {
            ByHand();
            for (int turn = 0; turn < 3 && !Battle().IsOver(); ++turn) TakeATurn(turn < 2);
            game.Tap("AUTO");
            if (Battle().speedMultiplier == 1) game.Tap("1x");
            WaitUntil([] { return Battle().IsOver(); }, 600);
        }
        game.Wait(1.5);
        RaidFight fought{ticket, recorder.Finish()};
        EXPECT_EQ(fought.fight.setup.seed, frozen->seed) << "the scene did not fight the attempt's fight";
        EXPECT_EQ(fought.fight.setup.raidPoolHp, frozen->raidPoolHp);
        const service::RulesLock lock(service::RulesTurn::InTurn);
        ExpectTheGamesOutcome(service::PlayFightAgain(*frozen, fought.fight.log), fought.fight);
        return fought;
    }

    Json Send(const RaidFight& fought, Sent sent) {
        FightLog log = fought.fight.log;
        bool won = fought.fight.victory;
        int actions = fought.fight.actions;
        Change(sent, log, won, actions);
        const int64_t damage = fought.fight.damageDealt + (sent == Sent::ClaimChanged ? 1 : 0);
        now = now + TimeSpan::FromSeconds(fought.fight.seconds + 1);
        return Call("RaidSubmitAttempt", Json::Object({{"ticket", fought.ticket},
                                                       {"damageDealt", damage},
                                                       {"heroIdsUsed", Json::Array()},
                                                       {"fightLog", ToJson(log)}}));
    }
};

TEST_F(ReplayedRaidFights, ThePoolLosesTheDamageOfTheServicesRunOfTheAttempt) {
    const std::pair<const char*, Sent> forgeries[] = {{"P1", Sent::CommandChanged}, {"P2", Sent::ClaimChanged}};
    for (const auto& [who, forged] : forgeries) {
        SCOPED_TRACE(forged == Sent::CommandChanged ? "one command changed" : "a claim the run does not make");
        player = who;
        const int64_t pool = Pool();
        const RaidFight fought = Attempt();
        ASSERT_GT(fought.fight.damageDealt, 0);
        const Json refused = Send(fought, forged);
        EXPECT_FALSE(refused["ok"].AsBool()) << refused.Dump();
        EXPECT_EQ(Pool(), pool);
    }

    player = "P3";
    const int64_t pool = Pool();
    const RaidFight fought = Attempt();
    const Json paid = Send(fought, Sent::AsPlayed);
    ASSERT_TRUE(paid["ok"].AsBool()) << paid.Dump();
    EXPECT_EQ(paid["acceptedDamage"].AsInt64(), fought.fight.damageDealt);
    EXPECT_EQ(Pool(), pool - fought.fight.damageDealt);
}

// A retreat as the game makes it, from the pause menu in the boss's wind-up, after the burn on the boss ticked as its
// turn began: the pool loses what the game dealt and submits, that tick too.
TEST_F(ReplayedRaidFights, ARetreatInTheBossesWindUpIsPaidWhatTheGameDealt) {
    Scenes::Register("GuildRaid", [] {});
    // Ignaris's second skill burns.
    PlayerProfile stored = Stored();
    // The scene fields the first three heroes owned, the squad that the attempt begins with.
    stored.ownedHeroes.insert(
        stored.ownedHeroes.begin(),
        OwnedHeroData{.heroId = "Ignaris", .level = kRaidLevel, .stars = HeroData::MAX_STARS, .instanceId = "Ignaris"});
    ++stored.progressionRevision;
    auto tx = store->BeginForPlayer(player);
    tx->SaveProfile(player, {stored.progressionRevision, ToJsonText(stored)});
    tx->Commit();
    squad = {"Ignaris", "Archer_01", "Warrior_01"};
    const int64_t pool = Pool();
    const RaidFight fought = Attempt([&] {
        if (!Battle().autoAttack) game.Tap("AUTO");
        RetreatWhen([] {
            const BattleUnitPtr boss = Battle().GetActiveUnit();
            return boss && !boss->IsPlayer() && Battle().TurnReached() == TurnPoint::Begun &&
                   std::ranges::any_of(boss->statusEffects, [](const ActiveStatusEffect& effect) {
                       return effect.type == StatusEffectType::Burn && effect.durationConsumedThisTurn;
                   });
        });
    });
    ASSERT_FALSE(fought.fight.victory);
    EXPECT_EQ(fought.fight.log.commands.back().kind, FightCommandKind::Retreat);
    ASSERT_TRUE(RaidCombatController::LastOutcome());
    EXPECT_EQ(RaidCombatController::LastOutcome()->damageDealt, fought.fight.damageDealt) << "what the game submits";
    const Json paid = Send(fought, Sent::AsPlayed);
    ASSERT_TRUE(paid["ok"].AsBool()) << paid.Dump();
    EXPECT_EQ(paid["acceptedDamage"].AsInt64(), fought.fight.damageDealt);
    EXPECT_EQ(Pool(), pool - fought.fight.damageDealt);
}

}  // namespace
}  // namespace qv::test
