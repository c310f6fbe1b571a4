// Introduces the faction campaigns after stage 4-10, and talents once the first faction token is earned. A screen
// captures the introduction, checks PresentationSurfaceIsClear and IsCurrent, and calls NotifyPresentationStarted.
#pragma once

#include <optional>
#include <string>

#include "app/game_services.h"

namespace qv {

struct ChapterData;

namespace FactionTalentOnboarding {

QV_ENUM(Stage, Dormant = 0, FactionIntroPending = 10, AwaitFirstTrustedToken = 20, TalentIntroPending = 30,
        Complete = 100);

inline constexpr const char* HubSelectedAction = "factions_selected";
inline constexpr const char* HubEnteredAction = "factions_entered";
inline constexpr const char* BannerSelectedAction = "faction_banner_selected";
inline constexpr const char* CampaignEnteredAction = "faction_campaign_entered";
inline constexpr const char* StageOneAction = "faction_stage_1_tap";
inline constexpr const char* TalentHeroOpenedAction = "faction_talent_hero_opened";
inline constexpr const char* TalentTabOpenedAction = "faction_talents_tab_opened";
inline constexpr const char* TalentTreeSelectedAction = "faction_talent_tree_selected";
inline constexpr const char* RoadmapSequencePrefix = "retention_roadmap_";

// The hero whose talents are shown, and the token that pays for them.
struct TalentIntro {
    AccountFence fence;
    std::string heroId;
    std::string tokenKey;
};

// Nothing when the backend and the profile disagree about who is playing.
std::optional<std::string> TryResolveStablePlayerId(const AccountFence& fence);
// The same account, and it may still use the factions.
bool IsCurrent(const AccountFence& fence);
bool CanEnterFactionCampaigns();
bool CanPresentForCurrentAccount();

std::optional<Stage> TryGetCurrentStage();
std::optional<AccountFence> TryCaptureFactionIntro();
std::optional<TalentIntro> TryCaptureTalentIntro();
bool IsFactionIntroPending();
bool IsTalentIntroPending();

bool PresentationSurfaceIsClear();
void NotifyPresentationStarted(const AccountFence& fence);

// The main menu points at an owed introduction once a run. A player who has left its pointer there (with a tap on
// Diza, by following it or by going to another screen) comes back to a clear menu, and meets it again at the next
// start.
bool MenuPointerIsDue(const AccountFence& fence);
void NotifyMenuPointerShown(const AccountFence& fence);
// It gave way to a screen opened over the menu, and comes back once that closes.
void NotifyMenuPointerGaveWay(const AccountFence& fence);

void MarkTalentIntroDone(const AccountFence& fence, const std::string& heroId);

// Screens call these whether or not an introduction is running.
void NotifyHubEntered();
void NotifyBannerSelected();
void NotifyCampaignEntered();
void NotifyStageOneSelected(const ChapterData* chapter, int stageNumber);
void NotifyTalentHeroOpened(const std::string& heroId);
void NotifyTalentTabOpened(const std::string& heroId);
void NotifyTalentTreeSelected(const std::string& heroId);

std::string TalentHeroDisplayName(const std::string& heroId);
std::string TalentFactionDisplayName(const std::string& heroId);

// The main menu's one-time preview of the relic path. True when it showed.
bool TryShowRetentionRoadmapPreview();

void ResetForTutorialReplay();
void RestartForAccountChange();

}  // namespace FactionTalentOnboarding
}  // namespace qv
