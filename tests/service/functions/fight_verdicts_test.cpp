#include <gtest/gtest.h>

#include <chrono>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "service/functions/fight_verdicts.h"
#include "support/test_battle.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

// A relic boss's escort, fought by a hero that can neither fall nor hurt: only the action cap ends it.
FightSetup EndlessFight() {
    static const HeroData stone = HeroWith("Stone", {.hp = 1'000'000'000, .attack = 1});
    std::vector<const HeroData*> heroes = HeroDatabase::AllHeroes();
    heroes.push_back(&stone);
    HeroDatabase::SetCatalogue(heroes);
    auto player = std::make_shared<PlayerProfile>();
    player->ownedHeroes = {{.heroId = stone.name, .instanceId = "stone"}};
    return {.kind = FightKind::RelicBoss,
            .seed = 7,
            .player = player,
            .squad = {stone.name},
            .relicBossId = "IceGolem",
            .relicBossStage = 1};
}

// A client may send such a fight with every result: the service tells the operator once a second, not every time, and
// each run is still the defeat that the game's own fight ends in. The second is the machine's own, so a busy machine
// that takes longer over the stream lets one more line through for each second it took.
TEST(FightVerdicts, AFightThatRunsOutOfActionsIsLoggedOnceForAStreamOfThem) {
    const FightSetup setup = EndlessFight();
    const FightLog onAuto{.commands = {{.kind = FightCommandKind::AutoOn}}};
    const auto start = std::chrono::steady_clock::now();
    for (int result = 0; result < 4; ++result) {
        const FightVerdict run = service::PlayFightAgain(setup, onAuto);
        EXPECT_TRUE(run.logAgrees && run.actionCapReached);
        EXPECT_FALSE(run.victory);
        EXPECT_EQ(run.actions, Fight::MAX_COMBAT_ACTIONS);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(TimesLogged("Combat action cap reached"), 1);
    EXPECT_LE(TimesLogged("Combat action cap reached"), 1 + seconds.count());
    EXPECT_FALSE(WasLogged("[BattleManager]")) << "the game's own line is the game's";
}

}  // namespace
}  // namespace qv::test
