/*
 * Decides which hub modes and chapters are open, and words the hint for those that are not.
 * RefreshLock writes the lock and its texts into the mode, and EnterLockedReason reads them, so it
 * has to run first and again after progress. The chapter questions are worked out afresh from the
 * current player on each call. The mode's id picks the rule: dungeons ask the weekly rotation,
 * while a campaign chapter needs the last stage of the one before it.
 */
#include "menu/game_modes/hub_mode.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"

namespace qv {
namespace {

constexpr const char* LastCampaignChapterNumberPrefsKey = "QV_GameModesPro_LastCampaignChapterNumber";
constexpr int kStagesInChapter = 10;

// From a stage id such as "3-10".
std::string ClearStageText(std::string_view stageId) {
    // "3-10" becomes "Clear Chapter 3 • Stage 10 to unlock".
    return fmt::format("Clear Chapter {} to unlock", Replace(stageId, "-", " • Stage "));
}

std::string RequiredClearKey(const HubChapter& previous) {
    // A count below 1 is read as 10, and a larger one is capped at 10. For chapter 2, a count of 8
    // gives "2-8", while 0 and 12 both give "2-10".
    const int stages = previous.stageCount < 1 ? kStagesInChapter : std::min(previous.stageCount, kStagesInChapter);
    return fmt::format("{}-{}", previous.number, stages);
}

std::string ResolveDungeonUnlockRequirement(const ChapterData* dungeon) {
    using namespace DungeonWeeklyRotation;
    // The chapter's own stage id wins. The shared constants serve a chapter that names none or
    // could not be loaded.
    if (dungeon && !IsBlank(dungeon->dungeonUnlockStageId)) return dungeon->dungeonUnlockStageId;
    return std::string(UsesHardCampaignBalance(dungeon) ? SunkenSunUnlockRequirementStageId : UnlockRequirementStageId);
}

void RefreshFactionLock(HubMode& mode, const PlayerProfile* player) {
    const bool earned = player && FactionCampaignProgression::HasTrustedMainCampaignUnlock(*player);
    // Syncing means that the player's progress has earned the unlock but the onboarding does not
    // yet let them in. The mode stays locked then, with texts that ask for patience instead of
    // another clear.
    const bool syncing = earned && !FactionTalentOnboarding::CanEnterFactionCampaigns();
    mode.locked = !earned || syncing;
    mode.subtitleLocked = syncing ? "Syncing Access" : "Clear to Unlock";
    mode.lockNote = syncing ? "Faction access is syncing. Please try again shortly."
                            : "Clear Chapter 4 • Stage 10 to unlock Factions.";
    mode.sceneName = SceneLoader::SCENE_FACTIONS;
}

}  // namespace

bool HubMode::Is(std::string_view modeId) const { return EqualsIgnoreCase(id, modeId); }

// A mode with any other id keeps the lock that the scene gave it.
void HubMode::RefreshLock() {
    const auto player = GameServices::Player();
    if (Is("dungeons")) {
        // By the first dungeon, not by whichever chapter was selected last: the second must not lock the whole mode.
        locked = !player || !DungeonWeeklyRotation::IsUnlocked(*player);
        lockNote = ClearStageText(DungeonWeeklyRotation::UnlockRequirementStageId) + " Dungeons.";
    } else if (Is("arena")) {
        locked = !ArenaOnboarding::IsArenaUnlocked();
        // A note from the scene is kept, unlike the dungeon and faction notes, which are
        // overwritten on each refresh.
        if (IsBlank(lockNote)) lockNote = "Clear Chapter 2 • Stage 10 to unlock Arena.";
    } else if (Is("factions")) {
        RefreshFactionLock(*this, player.get());
    }
}

std::string HubMode::ResolveChapterAssetPath(int index) const {
    const HubChapter& chapter = chapters.at(index);
    // An explicit path comes first. Otherwise dungeon number 2 gets the Sunken Sun asset, any
    // other dungeon number the primary one, and the remaining modes the story chapter of that
    // number.
    if (!chapter.campaignChapterAssetPath.empty()) return chapter.campaignChapterAssetPath;
    if (Is("dungeons")) {
        return std::string(chapter.number == 2 ? DungeonWeeklyRotation::SunkenSunDungeonAssetPath
                                               : DungeonWeeklyRotation::PrimaryDungeonAssetPath);
    }
    return ChapterData::StoryAssetPath(chapter.number);
}

const ChapterData* HubMode::LoadChapter(int index) const { return ChapterData::Load(ResolveChapterAssetPath(index)); }

bool HubMode::IsChapterUnlocked(int index) const {
    const auto player = GameServices::Player();
    // An empty list counts as open, and is caught here before an index into it is used.
    if (DevStageUnlock::All() || chapters.empty()) return true;
    if (Is("dungeons")) return player && DungeonWeeklyRotation::IsUnlocked(LoadChapter(index), *player);
    // The first chapter has none before it, so this test also keeps index - 1 in range below.
    if (index == 0 || !Is("campaign")) return true;
    return player && Contains(player->clearedStages, RequiredClearKey(chapters.at(index - 1)));
}

bool HubMode::HasClaimableStarRewards(int index) const {
    const auto player = GameServices::Player();
    return player && Is("campaign") && ChapterStarRewardManager::HasClaimableReward(LoadChapter(index), *player);
}

// Meant for a locked chapter. Outside dungeons, index 0 has no chapter before it and the lookup
// would throw, but IsChapterUnlocked reports that index as open.
std::string HubMode::ChapterLockHint(int index) const {
    return ClearStageText(Is("dungeons") ? ResolveDungeonUnlockRequirement(LoadChapter(index))
                                         : RequiredClearKey(chapters.at(index - 1)));
}

std::string HubMode::EnterLockedReason(int index) const {
    // The mode's lock outranks the chapter's. An empty answer means that Enter is open.
    if (locked) return lockNote;
    return IsChapterUnlocked(index) ? "" : StageStates::LockedReason(LoadChapter(index), 1);
}

int HubMode::InitialChapterIndex() const {
    // The lesson leads into the first dungeon, and ends nowhere else.
    if (Is("dungeons") && DungeonOnboarding::IsIntroPending()) return 0;
    // Starts at the last chapter and steps back to the nearest open one: with five chapters and
    // the first three open, 4 goes down to 2. It stops at 0 even if that one is locked, and an
    // empty list gives 0 as well.
    int index = Is("campaign") || Is("dungeons") ? std::max(0, Count(chapters) - 1) : 0;
    while (index > 0 && !IsChapterUnlocked(index)) --index;
    return index;
}

void HubMode::RememberChapter(int index) const {
    if (!Is("campaign")) return;
    // Stores the chapter's number, not its index, so the value does not depend on the order of the
    // list.
    Prefs::SetInt(LastCampaignChapterNumberPrefsKey, chapters.at(index).number);
    Prefs::Save();
}

}  // namespace qv
