/*
 * Loads the game's definitions ahead of use by calling each source once, mostly for the effect and
 * not for the result. The server calls it while its parts are being built, before the store opens
 * and before the listener exists. A kind of definition that the rules newly read needs a line of
 * its own here, or its first reading falls on a player's call.
 */
#include "service/rule_definitions.h"

#include "base/data_assets.h"
#include "base/log.h"
#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/definitions/relic_database.h"
#include "core/definitions/skill_data.h"
#include "economy/rules/player_level_data.h"
#include "events/boss/boss_database.h"
#include "offers/shop_item_data.h"
#include "progression/rules/battle_pass_season.h"
#include "progression/rules/daily_reward_data.h"
#include "progression/rules/mission_data.h"
#include "raid/raid_boss_database.h"

namespace qv::service {

void LoadRuleDefinitions() {
    HeroDatabase::EnsureLoaded();
    ItemDatabase::EnsureLoaded();
    GearDatabase::EnsureLoaded();
    RelicDatabase::EnsureLoaded();
    BossDatabase::EnsureLoaded();
    // The returned list is dropped; the call is made so that the raid bosses are loaded by now.
    RaidBossDatabase::AllRaidBosses();
    // Every stage of the story, the hard chapters, the dungeons and the factions, with their enemies and skills.
    size_t chapters = 0;
    // Both folders hold the same type and add up to one figure, which serves only the log line at
    // the end.
    for (const char* folder : {"Chapters", "FactionChapters"})
        chapters += DataAssets::LoadAll<ChapterData>(folder).size();
    DataAssets::LoadAll<EnemyDefinition>("Enemies");
    DataAssets::LoadAll<SkillData>("EnemySkills");
    // Here too the values are not used: asking for the scaling and the active level table now
    // spares the first fight or level-up from being the one that asks first.
    CampaignEnemyScaling::Instance();
    PlayerLevelDatabase::GetActive();
    DataAssets::LoadAll<ShopItemData>("Shop");
    DataAssets::LoadAll<MissionData>("Missions");
    DataAssets::LoadAll<BattlePassData>("BattlePass");
    DataAssets::LoadAll<DailyRewardData>("DailyReward");
    // Logged last, so the line appears only once every load above has returned.
    Log::Info("[Service] Loaded the rules' definitions: {} heroes, {} chapters", HeroDatabase::AllHeroes().size(),
              chapters);
}

}  // namespace qv::service
