/*
 * Keeps one selection for the whole program, which the functions here read and change. Every
 * change of tier goes through SetDifficultyUnchecked, which drops the stage, the squad and the
 * battle approval before it tells the listeners. Callers should therefore settle chapter and tier
 * first, then stage and party, or a later tier change wipes those choices.
 */
#include "campaign/campaign_context.h"

#include "base/log.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/battle_approval_gate.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/current_player.h"
#include "events/boss/boss_context.h"

namespace qv::CampaignContext {
namespace {

struct Selection {
    const ChapterData* chapter = nullptr;
    const StageData* stage = nullptr;
    std::string returnScene;
    ContentDifficultyTier tier = ContentDifficultyTier::Tier1;
    std::string leaderHeroId;
    std::array<std::string, 2> squadHeroIds;
};

// The chapter and stage pointers are not owned, so the data behind them must outlive the
// selection.
Selection selection;

// The chapter and the return scene stay, since a change of tier happens within them.
void ForgetStageAndSquad() {
    selection.stage = nullptr;
    selection.leaderHeroId.clear();
    selection.squadHeroIds = {};
}

void SetDifficultyUnchecked(ContentDifficultyTier tier) {
    // Choosing the current tier again must not cost the player the stage and squad or wake the
    // listeners.
    if (tier == selection.tier) return;
    selection.tier = tier;
    ForgetStageAndSquad();
    BattleApprovalGate::Clear();
    // Raised last, so a listener that reads the context finds the new tier and no stage.
    DifficultyChanged().Raise(tier);
    Log::Info("[CampaignContext] Difficulty set to {}", tier);
}

// Without a profile there is no progress to look at, so only the first tier is allowed.
bool CanSelect(const PlayerProfile* profile, ContentDifficultyTier tier) {
    return profile ? CampaignDifficultyProgression::CanSelect(*profile, tier) : tier == ContentDifficultyTier::Tier1;
}

}  // namespace

const ChapterData* SelectedChapter() { return selection.chapter; }
const StageData* SelectedStage() { return selection.stage; }

void SelectChapter(const ChapterData* chapter) {
    selection.chapter = chapter;
    // A null chapter counts as unsupported too. If the tier does not change here, the stage and
    // squad of the previous chapter stay selected.
    if (!CampaignDifficultyProgression::SupportsChapter(chapter)) SetDifficultyUnchecked(ContentDifficultyTier::Tier1);
    Log::Info("[CampaignContext] Selected chapter: {}", chapter ? chapter->chapterName : "null");
}

void SelectStage(const StageData* stage) {
    selection.stage = stage;
    BossContext::Clear();
    Log::Info("[CampaignContext] Selected stage: {}", stage ? stage->stageName : "null");
}

void Clear() {
    selection.chapter = nullptr;
    selection.returnScene.clear();
    // Needed even though the tier is reset next: on Tier1 that call returns early and would leave
    // the stage and squad in place.
    ForgetStageAndSquad();
    SetDifficultyUnchecked(ContentDifficultyTier::Tier1);
    Log::Info("[CampaignContext] Cleared selection");
}

const std::string& StageSelectReturnSceneName() { return selection.returnScene; }

void SetStageSelectReturnScene(std::string sceneName) {
    selection.returnScene = IsBlank(sceneName) ? "" : std::move(sceneName);
}

ContentDifficultyTier SelectedDifficultyTier() { return selection.tier; }

bool IsHardCampaign() {
    // The tier alone is not enough, since Tier2 can be selected while no chapter is.
    return selection.tier == ContentDifficultyTier::Tier2 &&
           CampaignDifficultyProgression::SupportsChapter(selection.chapter);
}

bool TrySelectDifficulty(ContentDifficultyTier tier, const PlayerProfile* profile) {
    // If there is no current player either, only Tier1 passes.
    if (!CanSelect(profile ? profile : CurrentPlayer::Get().get(), tier)) return false;
    SetDifficultyUnchecked(tier);
    return true;
}

void EnsureDifficultyIsStillAvailable(const PlayerProfile* profile) {
    // Unlike TrySelectDifficulty, this does not fall back on the current player: a null profile
    // puts Tier2 back to Tier1.
    if (!CanSelect(profile, selection.tier)) SetDifficultyUnchecked(ContentDifficultyTier::Tier1);
}

Event<ContentDifficultyTier>& DifficultyChanged() {
    // Built on first use, so a subscriber that runs during static initialisation still finds a
    // live event.
    static Event<ContentDifficultyTier> event;
    return event;
}

const std::string& LeaderHeroId() { return selection.leaderHeroId; }
const std::array<std::string, 2>& SquadHeroIds() { return selection.squadHeroIds; }

void SetParty(std::string leaderHeroId, std::string squadSlot1HeroId, std::string squadSlot2HeroId) {
    // Logged first, because the moves below empty the strings.
    Log::Info("[CampaignContext] Party set: leader={}, slot1={}, slot2={}", leaderHeroId, squadSlot1HeroId,
              squadSlot2HeroId);
    selection.leaderHeroId = std::move(leaderHeroId);
    selection.squadHeroIds = {std::move(squadSlot1HeroId), std::move(squadSlot2HeroId)};
}

std::vector<std::string> GetSelectedPartyIds() {
    std::vector<std::string> ids{selection.leaderHeroId, selection.squadHeroIds[0], selection.squadHeroIds[1]};
    // Closes the gaps: leader "a" with slots "" and "c" gives {"a", "c"}, so an index no longer
    // tells the slot.
    std::erase(ids, "");
    return ids;
}

// Only the leader counts; filled squad slots without one are no party.
bool HasPartySelected() { return !selection.leaderHeroId.empty(); }

bool IsCanonicalFactionStageId(std::string_view stageId) {
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    return position && FactionCampaignProgression::IsFactionStage(position->chapter, position->stage);
}

}  // namespace qv::CampaignContext
