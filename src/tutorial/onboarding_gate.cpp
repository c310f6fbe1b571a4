/*
 * Answers whether an introduction may start now, from the cleared stages, the session index,
 * title-data switches and experiment groups. Allows and NotifyBeatStarted share the active beat
 * and the count of started ones, so a caller has to ask before it reports a start. Both live in
 * memory and begin afresh with each run of the game.
 */
#include "tutorial/onboarding_gate.h"

#include "analytics/analytics_tracker.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/retention_telemetry.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "core/records/title_config.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/templates.h"
#include "platform/prefs.h"
#include "summon/roulette_manager.h"
#include "tutorial/onboarding_support.h"

namespace qv::OnboardingGate {
namespace {

constexpr const char* ChapterOneClearKey = "1-10";
constexpr int MaxDeferredBeatsPerSession = 1;
// Only ever set by older versions of the game, which showed every introduction at once.
constexpr const char* PrefLegacyChain = "tut_legacy_chain";
constexpr const char* ReturnGapPromiseTitleDataKey = "retention_return_gap_promise_v1";
constexpr const char* RetentionRoadmapTitleDataKey = "retention_roadmap_preview_v1";
constexpr int kLastRoadmapDay = 7;

int startedThisSession = 0;
Beat activeBeat = Beat::None;
bool everyScreenExists = false;

}  // namespace

bool FirstRunComplete() { return Onboarding::HasCleared(ChapterOneClearKey); }
bool LegacyChain() { return Prefs::GetBool(PrefLegacyChain); }
bool SecondSessionReached() { return RetentionTelemetry::SessionIndex() > 1; }

bool ReturnGapPromiseEnabled() {
    // Both are needed, so the title-data switch can turn the feature off for the treatment group
    // too.
    return IsExplicitlyEnabled(ReturnGapPromiseTitleDataKey) &&
           RetentionExperimentRegistry::IsTreatment(RetentionExperimentRegistry::ReturnGapExperimentId);
}

bool RetentionRoadmapEnabled() {
    return IsExplicitlyEnabled(RetentionRoadmapTitleDataKey) &&
           RetentionExperimentRegistry::IsTreatment(RetentionExperimentRegistry::RelicPathExperimentId);
}

bool AllowsRetentionRoadmapPreview() {
    // Allows makes the session and chapter tests as well, but skips them for the legacy chain, so
    // they are repeated here. Day 7 still passes, day 8 does not.
    return RetentionRoadmapEnabled() && SecondSessionReached() && FirstRunComplete() &&
           RetentionTelemetry::DayIndex() <= kLastRoadmapDay && Allows(Beat::RetentionRoadmap);
}

bool AllowsContextualIntro(Beat beat) {
    // Unlike Allows, this asks neither for the end of chapter 1 nor for a free place in the run.
    return beat == Beat::None || beat == Beat::Skill || beat == Beat::Energy || LegacyChain() || SecondSessionReached();
}

bool Allows(Beat beat) {
    if (beat == Beat::None || LegacyChain()) return true;
    if (!SecondSessionReached() || !FirstRunComplete()) return false;
    // Once the roulette has started the count is 1: the roulette still passes as the active beat,
    // while the shop fails on 1 < 1.
    return beat == activeBeat || startedThisSession < MaxDeferredBeatsPerSession;
}

void AssumeEveryScreenExists() { everyScreenExists = true; }

bool CanIntroduce(Beat beat) {
    if (everyScreenExists) return true;
    if (beat == Beat::Roulette) return Templates::Exists("UI/RoulettePanel");
    if (beat == Beat::Arena) return Scenes::Exists("QV_Arena_Pro");
    if (beat == Beat::Shop) return Scenes::Exists(SceneLoader::SCENE_SHOP);
    if (beat == Beat::RelicBoss) return Scenes::Exists(SceneLoader::SCENE_BOSSES);
    return true;
}

void NotifyBeatStarted(Beat beat) {
    // Showing the active beat again neither counts nor is tracked a second time.
    if (beat == Beat::None || beat == activeBeat) return;
    activeBeat = beat;
    AnalyticsTracker::TrackOnboardingBeatStarted(ToString(beat), ++startedThisSession);
}

bool IsRouletteIntroPending() {
    // The first test is false without a profile and so guards the dereference after it.
    return Onboarding::IsTutorialComplete() && RouletteManager::HasFreeSpin(*GameServices::Player()) &&
           Allows(Beat::Roulette) && Onboarding::HasCleared("1-3");
}

bool IsExplicitlyEnabled(const std::string& titleDataKey) {
    const TitleConfig* config = GameServices::Instance() ? GameServices::Instance()->TitleConfig() : nullptr;
    const std::string* value = config ? Lookup(config->balanceValues, titleDataKey) : nullptr;
    // Missing services, config or key read as off, as does any other text. Case and outer spaces
    // do not matter, so " On " counts as on.
    return value && Contains(std::array{"1", "true", "on", "enabled"}, ToLower(Trim(*value)));
}

void ResetForTutorialReplay() {
    startedThisSession = 0;
    activeBeat = Beat::None;
    Prefs::DeleteKey(PrefLegacyChain);
}

}  // namespace qv::OnboardingGate
