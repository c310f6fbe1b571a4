// The player's campaign choices, carried from one screen to the next: chapter, stage, tier, squad, and the scene that
// the stage map goes back to. A change of tier forgets the stage and the squad.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "core/enums.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;
struct StageData;

namespace CampaignContext {

const ChapterData* SelectedChapter();
const StageData* SelectedStage();
// A chapter without a hard tier puts the tier back to normal.
void SelectChapter(const ChapterData* chapter);
// Ends a relic boss selection.
void SelectStage(const StageData* stage);
void Clear();

const std::string& StageSelectReturnSceneName();
void SetStageSelectReturnScene(std::string sceneName);

ContentDifficultyTier SelectedDifficultyTier();
bool IsHardCampaign();
// Without a profile, the current player's progress decides.
bool TrySelectDifficulty(ContentDifficultyTier tier, const PlayerProfile* profile = nullptr);
// Goes back to normal unless this profile shows the hard tier unlocked.
void EnsureDifficultyIsStillAvailable(const PlayerProfile* profile);
Event<ContentDifficultyTier>& DifficultyChanged();

// An empty id is an empty place.
const std::string& LeaderHeroId();
const std::array<std::string, 2>& SquadHeroIds();
void SetParty(std::string leaderHeroId, std::string squadSlot1HeroId, std::string squadSlot2HeroId);
std::vector<std::string> GetSelectedPartyIds();
bool HasPartySelected();

bool IsCanonicalFactionStageId(std::string_view stageId);

}  // namespace CampaignContext
}  // namespace qv
