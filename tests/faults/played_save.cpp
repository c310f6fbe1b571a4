#include "faults/played_save.h"

#include <filesystem>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"

namespace qv::test {
namespace {

constexpr int kBootLimitFrames = 30 * 60;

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
    game.Run(fmt::format(R"(tap @{}
                            wait 1
                            tap @BattleButton
                            until-scene HeroSelect 5
                            wait 1
                            tap @LeaderSlot
                            wait 0.5
                            tap @Card_Diza
                            wait 0.5
                            tap @BattleButton
                            until-text "{}" 240)",
                         stage, ending));
}

void WinAndLevelUp(Driver& game) {
    game.Wait(2);
    FightWithDiza(game, "Stage_2", "NEXT LEVEL");
}

void UpgradeArmour(Driver& game) {
    game.Run("until-text \"UPGRADE GEAR\" 10 \n wait 1 \n tap \"UPGRADE GEAR\"");
    for (const char* instruction : {"Open the GEAR tab", "Tap a piece of GEAR", "tap the UPGRADE button"}) {
        game.UntilText(instruction, 5);
        game.Run("wait 1 \n tap @TutorialFocus");
    }
    game.Run("until-text \"GEAR UPGRADED\" 5 \n tap \"CONTINUE TO 1-3\" \n until-text \"SUGGESTED POWER\" 5");
}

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
    if (GameServices::Player()->claimedChapterStarRewards.empty()) throw DriverError("no stars were claimed");
}

void WinAHero(Driver& game) {
    OpenFirstMap(game);
    FightWithDiza(game, "Stage_3", "CONTINUE");
    game.Wait(3);
    if (GameServices::Player()->ownedHeroes.size() < 2) throw DriverError("no hero was won");
}

constexpr Leg kLegs[] = {
    {"the first battle", WinTheFirstBattle}, {"a win and a level-up", WinAndLevelUp},
    {"the armour upgrade", UpgradeArmour},   {"a star claim and a sweep", ClaimStarsAndSweep},
    {"a win that brings a hero", WinAHero},
};

}  // namespace

std::span<const Leg> JourneyLegs() { return kLegs; }

void FinishBoot(Driver& game) {
    for (int frame = 0; SceneLoader::IsBootScene(Scenes::ActiveName()); ++frame) {
        if (frame == kBootLimitFrames) return game.UntilText("the first screen", 0);
        StepFrames();
    }
}

void OpenFirstMap(Driver& game) {
    CampaignContext::SelectChapter(ChapterData::LoadStory(1));
    game.Load(SceneLoader::SCENE_STAGESELECT);
    game.Wait(1);
    if (game.Sees("STAY HERE")) game.Run("tap \"STAY HERE\" \n wait 0.5");
}

std::string Ledger() {
    const PlayerProfile& player = *GameServices::Player();
    std::string text = fmt::format("level {} xp {} gold {} gems {} energy {}/{}", player.playerLevel, player.experience,
                                   player.gold, player.gems, player.energy, player.maxEnergy);
    for (const auto& [item, count] : player.inventory) text += fmt::format(", {} {}", count, item);
    for (const auto& [hero, count] : player.heroShards) text += fmt::format(", {} shards of {}", count, hero);
    for (const auto& [stage, stars] : player.stageStars) text += fmt::format(", {} stars on {}", stars, stage);
    for (const std::string& claim : player.claimedChapterStarRewards) text += ", claimed " + claim;
    for (const OwnedHeroData& hero : player.ownedHeroes) text += fmt::format(", {} level {}", hero.heroId, hero.level);
    text += ", gear levels";
    for (const OwnedGearData& gear : player.ownedGear) text += fmt::format(" {}", gear.level);
    return text;
}

void CopySave(const std::string& from, const std::string& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to);
}

}  // namespace qv::test
