/*
 * Drives the real game through a fixed series of legs, each a script of taps and waits handed to
 * the `Driver`, and supplies the tools to boot, summarise and copy the save they leave behind. The
 * legs share no variables: what one leaves for the next lives in the profile behind
 * `GameServices::Player()` and in `Prefs`, so their order in `kLegs` matters. Where a script could
 * run to its end without the deed having happened, the leg checks the profile or the stored record
 * and throws `DriverError`. `GrowOld` divides the journey, as the legs before it play from the map
 * or the tutorial and those after it start from the main menu.
 */
#include "faults/played_save.h"

#include <filesystem>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/record.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "guild/service/guild_manager.h"
#include "journeys/journey_steps.h"
#include "platform/prefs.h"
#include "raid/local_raid_backend.h"
#include "raid/rules/raid_records.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {
namespace {

// Counts calls of `StepFrames`, 1800 in all, and not seconds.
constexpr int kBootLimitFrames = 30 * 60;

// Auto is switched on so that the battle plays itself out while the script waits for CONTINUE.
void WinTheFirstBattle(Driver& game) {
    game.Run(R"(until-text Welcome 30
                tap Welcome
                tap @BattleControls/Auto
                until-text CONTINUE 240
                wait 3
                tap CONTINUE
                until-scene StageSelect 5
                wait 1)");
}

// From the map: a stage, Diza as the leader, and the battle until `ending` shows.
void FightWithDiza(Driver& game, std::string_view stage, std::string_view ending) {
    // `stage` is the name of a node on the map, so "Stage_2" makes the first command "tap
    // @Stage_2".
    game.Run(fmt::format(R"(tap @{}
                            wait 1
                            tap @BattleButton
                            until-scene HeroSelect 5
                            wait 1)",
                         stage));
    test::ChooseSquad(game, {"Diza"});
    // The quotes keep an ending of two words, such as NEXT LEVEL, together as one argument. The
    // ending is awaited but not tapped, so the caller decides what becomes of the result.
    game.Run(fmt::format("tap @BattleButton \n until-text \"{}\" 240", ending));
}

// Stops with the level-up still on the screen, which is the state that `UpgradeArmour` starts
// from.
void WinAndLevelUp(Driver& game) {
    game.Wait(2);
    FightWithDiza(game, "Stage_2", "NEXT LEVEL");
}

void UpgradeArmour(Driver& game) {
    // The last sitting ended on its level-up, so the popup that was showing comes back first.
    game.Run("until-text \"NEXT LEVEL\" 10 \n wait 1 \n tap CONTINUE");
    game.Run("until-text \"UPGRADE GEAR\" 10 \n wait 1 \n tap \"UPGRADE GEAR\"");
    // All three steps tap the same target, `TutorialFocus`, so the instruction's text is what
    // shows that the lesson has moved on. A tap before it appears could land on the step before.
    for (const char* instruction : {"Open the GEAR tab", "Tap a piece of GEAR", "tap the +1 LEVEL button"}) {
        game.UntilText(instruction, 5);
        game.Run("wait 1 \n tap @TutorialFocus");
    }
    // Goes no further than the preview of 1-3; the stage itself is fought in `WinAHero`.
    game.Run("until-text \"GEAR UPGRADED\" 5 \n tap \"CONTINUE TO 1-3\" \n until-text \"SUGGESTED POWER\" 5");
}

// Sweeps the stage that `WinAndLevelUp` won, so it has to come after that leg.
void ClaimStarsAndSweep(Driver& game) {
    OpenFirstMap(game);
    game.Run(R"(tap @RewardTile_5
                wait 3
                tap @Stage_2
                wait 1
                tap SIMULATION
                wait 1
                tap @Tick_4
                tap @Confirm
                until-text "BATTLES WON" 5
                wait 1)");
    // The script only waits after tapping the reward tile, so the claim is looked up in the
    // profile. The sweep needs no such check, as its script waits for BATTLES WON.
    if (GameServices::Player()->claimedChapterStarRewards.empty()) throw DriverError("no stars were claimed");
}

void WinAHero(Driver& game) {
    OpenFirstMap(game);
    FightWithDiza(game, "Stage_3", "CONTINUE");
    game.Wait(3);
    // Counts on the journey having owned a single hero until now: two or more means that the win
    // brought one.
    if (GameServices::Player()->ownedHeroes.size() < 2) throw DriverError("no hero was won");
}

// Years later: the player has met every lesson and saved up for the features.
void GrowOld(Driver& game) {
    // A reference to the live profile, so the edits below take effect in memory at once and reach
    // the disk with `SavePlayer`.
    PlayerProfile& player = *GameServices::Player();
    player.tutorialComplete = true;
    player.tutorialStep = TutorialState::STEP_COMPLETE;
    player.playerLevel = 100;
    // With the free spin gone the Orrery has to charge gems, which is what `SpinTheOrrery` checks.
    player.rouletteFreeSpinUsed = true;
    player.gems += 3000;
    player.gold += 60'000;
    player.battlePassXp += 250;
    // Ten stages to a chapter, both counted from one: 0 gives "1-1", 13 gives "2-4" and 19 gives
    // "2-10", each with three stars.
    for (int stage = 0; stage < 20; ++stage) {
        player.ApplyVerifiedStageProgress(fmt::format("{}-{}", stage / 10 + 1, stage % 10 + 1), 3);
    }
    for (OwnedHeroData& hero : player.ownedHeroes) {
        hero.level = HeroData::kMaxLevel;
        hero.stars = HeroData::MAX_STARS;
    }
    RelicBossOnboarding::MarkIntroDone();
    GameServices::SavePlayer();
    game.Run("load MainMenu \n wait 2");
}

// The hero won last is announced on the menu, and a new day opens the login reward tracks by themselves; these legs
// close them, and leave the rewards unclaimed.
void ToTheMenu(Driver& game) {
    game.Run("until-scene MainMenu 10 \n wait 2");
    // Tapped only when seen, since the announcement does not stand there in each leg that comes
    // this way.
    if (game.Sees("HERO UNLOCKED!")) game.Run("tap @HeroUnlockPopup/Panel/Close \n wait 1");
    test::Steps::CloseTheLoginRewards(game);
}

void SpinTheOrrery(Driver& game) {
    ToTheMenu(game);
    // Copied before the spin, because the profile's own number changes underneath.
    const int64_t gems = GameServices::Player()->gems;
    // The reveal says "tap to continue" for one card and "tap for next reward" before more.
    game.Run(R"(tap SUMMON
                wait 2
                tap @Button_Spin
                wait 8)");
    if (GameServices::Player()->gems >= gems) throw DriverError("the spin was not paid for");
}

// The shop's lesson gives the first chest; then a pouch of gold for gems.
void BuyAChestAndGold(Driver& game) {
    // The chest is proved by the wait for TAP TO CONTINUE; the purchase of gold shows in the gems
    // and gold of `Ledger`.
    ToTheMenu(game);
    game.Run(R"(tap SHOP
                until-scene Shop 5
                wait 1
                tap FREE
                wait 1
                tap BUY
                wait 2
                tap OPEN
                until-text "TAP TO CONTINUE" 10
                tap "TAP TO CONTINUE"
                wait 1
                tap Gold
                wait 1
                tap 100
                wait 3)");
}

void FoundAGuildAndGiveToIt(Driver& game) {
    ToTheMenu(game);
    game.Run(R"(tap GUILD
                until-scene Guild 10
                wait 1
                tap "+  CREATE GUILD"
                wait 1
                tap ACCEPT
                wait 1
                tap @CreateModal/Box/Input
                wait 1
                type "Lantern Keep"
                tap CREATE
                wait 2)");
    // Checked before the gift, so that a failed founding is not reported as a refused donation.
    if (GameServices::Player()->playerGuildId.empty()) throw DriverError("no guild was founded");
    const Task<GuildOpResult> gift = GuildManager::DonateGoldAsync(1'000);
    // The gift is a direct call and not a tap, and the game has to be stepped while it is pending.
    // The loop gives up after 600 steps, and the next line reads `Result` only once the task has
    // completed.
    for (int frame = 0; frame < 600 && !gift.IsCompleted(); ++frame) StepFrames();
    if (!gift.IsCompleted() || !gift.Result().success) throw DriverError("the gift was refused");
    game.Wait(1);
}

void ClaimAPassTier(Driver& game) {
    ToTheMenu(game);
    game.Run(R"(tap "BATTLE PASS"
                until-scene BattlePass 5
                wait 2
                tap @Free_1
                wait 3)");
    if (!GameServices::Player()->IsFreeTierClaimed(1)) throw DriverError("the pass's first tier was not claimed");
}

// From the game modes, as the tab and its button lead.
void EnterMode(Driver& game, std::string_view tab, std::string_view scene) {
    // The name of the tab completes a node's name: "Arena" with "QV_Arena_Pro" taps
    // `@ModeTab_Arena` and then waits for that scene. The game modes must already be open.
    game.Run(fmt::format(R"(tap @ModeTab_{}
                            wait 1
                            tap @EnterButton
                            until-scene {} 10
                            wait 1)",
                         tab, scene));
}

// From a mode's screen: Diza and Dedadev into its fight, at the fastest speed and on auto.
void AttackWithDizaAndDedadev(Driver& game) {
    game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
    test::ChooseSquad(game, {"Diza", "Dedadev"});
    game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20");
    // Both controls are read before they are tapped, since a tap on auto that is already on would
    // turn it off.
    if (game.Sees("1x")) game.Run("tap 1x");
    if (game.Sees("AUTO: OFF")) game.Run("tap @BattleControls/Auto");
}

void AttackInTheArena(Driver& game) {
    ToTheMenu(game);
    game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
    EnterMode(game, "Arena", "QV_Arena_Pro");
    // Taps DIZA until the name has left the screen, five times at most, so a screen that goes on
    // showing it cannot hold the leg forever.
    for (int line = 0; line < 5 && game.Sees("DIZA"); ++line) game.Run("tap DIZA \n wait 1");
    AttackWithDizaAndDedadev(game);
    // A win before the ticket's minimum age waits for it on the result panel.
    game.Run(R"(until-text CONTINUE 300
                until-text VICTORY! 20
                wait 2
                tap CONTINUE
                until-scene QV_Arena_Pro 10
                wait 2)");
    if (GameServices::Player()->pvpDailyAttacks == 0) throw DriverError("no arena attack was counted");
}

// The boss wakes a day after its summons; the journey's clock stays, and the summons goes back a day instead.
void SummonedADayAgo() {
    auto raid = FromJsonText<RaidMetaRecord>(Prefs::GetString(LocalRaidBackend::META_KEY));
    if (!raid) throw DriverError("no raid was summoned");
    // The extra minute puts the waking moment clearly in the past instead of right on its
    // boundary.
    const int64_t day = kTicksPerDay + kTicksPerMinute;
    // All three moments move by the same amount, so the lengths of the raid's phases stay as they
    // were.
    for (int64_t* moment : {&raid->startedAtUtcTicks, &raid->activeEndsUtcTicks, &raid->cooldownEndsUtcTicks}) {
        *moment -= day;
    }
    Prefs::SetString(LocalRaidBackend::META_KEY, ToJsonText(*raid));
    Prefs::Save();
}

// The leader of a guild of one summons the raid's boss, attacks it once it is awake and claims what the damage earned.
void AttackTheRaidBoss(Driver& game) {
    ToTheMenu(game);
    game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
    EnterMode(game, "Raid", "GuildRaid");
    game.Run("wait 1 \n tap \"START NORMAL RAID\" \n wait 2");
    // Has to run after the summons has written its record and before the raid's screen is entered
    // again, since it changes the stored record and nothing on the screen.
    SummonedADayAgo();
    game.Run("tap BACK \n until-scene QV_GameModes_Pro 5 \n wait 1");
    EnterMode(game, "Raid", "GuildRaid");  // which reads the raid again
    game.Wait(1);
    AttackWithDizaAndDedadev(game);
    // On auto the fight needs no more taps, so the script just waits for the return to the raid's
    // screen.
    game.Run(R"(until-scene GuildRaid 400
                wait 2
                tap CONTINUE
                wait 1
                tap "CLAIM REWARDS"
                wait 2)");
    const auto contribution = FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY));
    if (!contribution || contribution->totalDamage == 0) throw DriverError("the raid attack credited nothing");
    if (contribution->tiersClaimed == 0) throw DriverError("no raid tier was claimed");
}

// Order is part of the data: the gems from `GrowOld` go towards the later purchases, and the guild
// has to be founded before its raid. A leg that is added must be able to begin from a launch on
// what the leg above it saved.
constexpr Leg kLegs[] = {
    {"the first battle", WinTheFirstBattle},
    {"a win and a level-up", WinAndLevelUp},
    {"the armour upgrade", UpgradeArmour},
    {"a star claim and a sweep", ClaimStarsAndSweep},
    {"a win that brings a hero", WinAHero},
    {"years later", GrowOld},
    {"a spin of the Orrery", SpinTheOrrery},
    {"a chest and a purchase of gold", BuyAChestAndGold},
    {"a guild founded and a gift", FoundAGuildAndGiveToIt},
    {"a pass claim", ClaimAPassTier},
    {"an arena attack", AttackInTheArena},
    {"a raid attack", AttackTheRaidBoss},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const Leg> JourneyLegs() { return kLegs; }

void FinishBoot(Driver& game) {
    for (int frame = 0; SceneLoader::IsBootScene(Scenes::ActiveName()); ++frame) {
        // On reaching the limit it leaves the loop through the driver's own wait, with no time
        // allowed, where "the first screen" names what was missing.
        if (frame == kBootLimitFrames) return game.UntilText("the first screen", 0);
        StepFrames();
    }
}

void OpenFirstMap(Driver& game) {
    // The chapter is chosen before the load, so that the stage screen opens on it.
    CampaignContext::SelectChapter(ChapterData::LoadStory(1));
    game.Load(SceneLoader::SCENE_STAGESELECT);
    game.Wait(1);
    if (game.Sees("STAY HERE")) game.Run("tap \"STAY HERE\" \n wait 0.5");
}

// Needs a loaded player. Lists are written in the order the profile holds them, so the same
// belongings in another order make a different text.
std::string Ledger() {
    const PlayerProfile& player = *GameServices::Player();
    std::string text = fmt::format("level {} xp {} gold {} gems {} energy {}/{}", player.playerLevel, player.experience,
                                   player.gold, player.gems, player.energy, player.maxEnergy);
    for (const auto& [item, count] : player.inventory) text += fmt::format(", {} {}", count, item);
    for (const auto& [hero, count] : player.heroShards) text += fmt::format(", {} shards of {}", count, hero);
    for (const auto& [stage, stars] : player.stageStars) text += fmt::format(", {} stars on {}", stars, stage);
    for (const std::string& claim : player.claimedChapterStarRewards) text += ", claimed " + claim;
    for (const OwnedHeroData& hero : player.ownedHeroes) text += fmt::format(", {} level {}", hero.heroId, hero.level);
    // Only membership is noted, so two journeys whose guilds have different ids still compare
    // equal.
    if (!player.playerGuildId.empty()) text += ", in a guild";
    for (const int tier : player.claimedFreeTiers) text += fmt::format(", pass tier {}", tier);
    text += fmt::format(", rank {} after {} attacks and {} wins", player.ladderRank, player.pvpDailyAttacks,
                        player.pvpWins);
    // A raid's contribution begins with nothing, whether or not its record is written yet.
    if (Prefs::HasKey(LocalRaidBackend::META_KEY)) {
        const auto raid = FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY))
                              .value_or(RaidContributionRecord{});
        text +=
            fmt::format(", a raid summoned, {} raid damage and {} tiers claimed", raid.totalDamage, raid.tiersClaimed);
    }
    text += ", gear levels";
    for (const OwnedGearData& gear : player.ownedGear) text += fmt::format(" {}", gear.level);
    return text;
}

void CopySave(const std::string& from, const std::string& to) {
    // The target goes first because the plain `copy` fails on files that already exist. Without
    // the recursive option it takes the files directly inside `from` and not those in its
    // subfolders. The two paths must differ, or the source would be deleted before it is read.
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to);
}

}  // namespace qv::test
