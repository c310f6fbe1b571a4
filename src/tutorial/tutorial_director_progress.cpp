// The step on the profile is only a cache of the progress that the backend has confirmed.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/server_session.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {

using namespace TutorialState;

namespace {

// Stage ids with this chapter number do not count as campaign progress.
constexpr int kDungeonChapter = 10;

// 1-2 and 2-1 pass, while 1-1 and 10-3 do not. An id without exactly two parts fails, and a part
// that is not a number is read as 0 and fails the range checks.
bool IsCampaignStageBeyondFirst(const std::string& stageId) {
    const std::vector<std::string> parts = Split(stageId, '-');
    if (parts.size() != 2) return false;
    const int chapter = ParseInt(parts[0]).value_or(0);
    const int stage = ParseInt(parts[1]).value_or(0);
    return chapter >= 1 && chapter != kDungeonChapter && stage >= 1 && (chapter > 1 || stage > 1);
}

// Acts only when the loaded profile belongs to the signed-in player, so one account's bootstrap is
// not ended on the strength of another's profile.
void EndFreshAccountBootstrap() {
    const auto server = GameServices::Server();
    const std::string playerId = GameServices::SignedInPlayerId();
    if (server && GameServices::Player()->playerId == playerId) {
        server->CompleteFreshAccountBootstrap(playerId, server->AccountGeneration());
    }
}

struct Route {
    int step;
    const char* destination;
    const char* reason;
};

// The furthest progress is tested first: a profile with both 1-1 and 2-3 cleared is complete and
// does not go back to the stage 2 hand-off. The flag changes only the reason that is reported, not
// the step.
Route RouteFor(const PlayerProfile& profile, bool allowLegacyCompletion) {
    if (TutorialDirector::HasTrustedLaterCampaignClear(profile)) {
        return {STEP_COMPLETE, "main_menu",
                allowLegacyCompletion ? "trusted_legacy_campaign_progress" : "trusted_later_campaign_progress"};
    }
    if (TutorialDirector::HasTrustedStageClear(profile, FIRST_BATTLE_STAGE_ID)) {
        return {STEP_GOTO_STAGE2, "stage_2_pointer", "trusted_first_battle_clear"};
    }
    return {STEP_ACTIVE, TutorialDirector::FirstBattleSequenceId, "missing_trusted_first_battle_clear"};
}

}  // namespace

// Either record is enough: the stage in the cleared list, or at least one star for it.
bool TutorialDirector::HasTrustedStageClear(const PlayerProfile& profile, const std::string& stageId) {
    return !stageId.empty() && (Contains(profile.clearedStages, stageId) || profile.GetStarsForStage(stageId) > 0);
}

bool TutorialDirector::HasTrustedLaterCampaignClear(const PlayerProfile& profile) {
    return AnyOf(profile.clearedStages, IsCampaignStageBeyondFirst) ||
           AnyOf(profile.stageStars, [](const StageStarRecord& record) {
               return record.stars > 0 && IsCampaignStageBeyondFirst(record.stageId);
           });
}

bool TutorialDirector::TrustedProgressRequiresFirstBattle(const PlayerProfile& profile) {
    return RouteFor(profile, false).step == STEP_ACTIVE;
}

// Moves the step on only for a successful, validated result with stars on the first stage. When
// the first battle is not owed it returns at once and reports nothing, so a repeated result does
// not move the step again.
bool TutorialDirector::OnServerConfirmedBattleResult(const std::string& stageId, const BattleResult& result,
                                                     const std::string& source) {
    if (!RequiresFirstBattle()) return false;
    const auto report = [&](const char* reason, bool success) {
        AnalyticsTracker::TrackTutorialRouting(source, "stage_2_pointer", reason, success, Current());
        return success;
    };
    if (!result.success || !result.validated || result.starsEarned <= 0) {
        return report("unconfirmed_battle_result", false);
    }
    // An empty stageId is accepted and stands for the result's own stage; one that is given must
    // agree with the result.
    if (result.stageId != FIRST_BATTLE_STAGE_ID || OrElse(stageId, result.stageId) != result.stageId) {
        return report("wrong_battle_stage", false);
    }
    // Reported before SetStep, so the event carries the step that the player is leaving.
    report(result.alreadyProcessed ? "verified_battle_result_replay" : "verified_battle_result", true);
    EndFreshAccountBootstrap();
    SetStep(STEP_GOTO_STAGE2, false);
    TutorialPopup::Hide("server_confirmed_first_battle");
    Log::Info("[TutorialDirector] Server confirmed Battle 1-1; routing to the stage-2 hand-off.");
    return true;
}

// Derives the step anew from the cleared stages and stars, so it can also move a profile back: one
// marked complete without any clear returns to the first battle. When step and completion flag
// already agree, nothing is written or reported, which makes repeated calls harmless.
bool TutorialDirector::ReconcileServerConfirmedProgress(const std::string& source, bool allowLegacyCompletion) {
    const auto player = GameServices::Player();
    if (!player) return false;
    const Route route = RouteFor(*player, allowLegacyCompletion);
    const bool complete = route.step == STEP_COMPLETE;
    if (player->tutorialStep == route.step && player->tutorialComplete == complete) return false;
    AnalyticsTracker::TrackTutorialRouting(source, route.destination, route.reason, true, Current());
    player->tutorialComplete = complete;
    SetStep(route.step, false);
    return true;
}

}  // namespace qv
