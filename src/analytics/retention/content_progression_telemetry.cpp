/*
 * Measures how far the player has cleared two campaign tiers and reports it to analytics, only for
 * opted-in members of the relic path experiment. Each event takes the same path: TryCapture fixes
 * account, assignment and both frontiers in one Subject, BuildAnalysisBody wraps the fields, and
 * TrackFor sends them with a check to be run at delivery. Snapshots are asked for on scene loads,
 * on applied profiles and twice a second, and a set of keys shared for the whole run lets each
 * distinct state through once. Mode funnel steps bypass that set.
 */
#include "analytics/content_progression_telemetry.h"

#include <algorithm>
#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/retention_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {
namespace {

using Assignment = RetentionExperimentAssignment;
using RetentionExperimentRegistry::RelicPathExperimentId;
using telemetry::HasClear;

constexpr std::string_view FrontierEvent = "verified_content_frontier";
constexpr std::string_view ContentCapEvent = "content_cap_state";
constexpr std::string_view ModeFunnelEvent = "mode_funnel_step";
constexpr int CampaignChapterCount = 9;
constexpr int StagesPerChapter = 10;
constexpr int kStageCount = CampaignChapterCount * StagesPerChapter;
constexpr int kMaxAtomLength = 64;
constexpr float kSampleIntervalSeconds = 0.5f;

struct SceneMode {
    std::string_view scene;
    std::string_view mode;
};

constexpr SceneMode kSceneModes[] = {
    {"QV_GameModes_Pro", "mode_hub"}, {"QV_Arena_Pro", "arena"},         {"ArenaReference", "arena"},
    {"QV_GuildHome_Pro", "guild"},    {"Guild", "guild_discovery"},      {"GuildRaid", "raid"},
    {"Bosses", "relic_boss"},         {"BossStageSelect", "relic_boss"}, {"QV_FactionSelect_Pro", "faction_campaign"},
};

// How far one tier of the story is cleared. Stages count from 1 through all the chapters.
struct TierFrontier {
    ContentDifficultyTier tier;
    int sequentialClears = 0;  // without a gap
    int totalClears = 0;

    // One pass finds both counts. The running total equals the ordinal only while no stage has
    // been missed, so after the first gap sequentialClears can't move again. With stages 1, 2 and
    // 4 cleared, ordinal 4 brings the total to 3, which leaves 2 sequential and 3 total clears.
    TierFrontier(const PlayerProfile& profile, ContentDifficultyTier ofTier) : tier(ofTier) {
        for (int ordinal = 1; ordinal <= kStageCount; ++ordinal) {
            if (HasClear(profile, StageIdForOrdinal(ordinal)) && ++totalClears == ordinal) sequentialClears = ordinal;
        }
    }

    // Ordinal 10 is chapter 1, stage 10, and ordinal 11 is chapter 2, stage 1. Ordinal 0, with
    // nothing cleared, gives 0 in both functions instead of chapter 1.
    static int ChapterOf(int ordinal) { return ordinal > 0 ? (ordinal - 1) / StagesPerChapter + 1 : 0; }
    static int StageOf(int ordinal) { return ordinal > 0 ? (ordinal - 1) % StagesPerChapter + 1 : 0; }
    std::string StageIdForOrdinal(int ordinal) const {
        return CampaignDifficultyProgression::GetStageKey(tier, ChapterOf(ordinal), StageOf(ordinal));
    }

    bool IsComplete() const { return sequentialClears == kStageCount; }
    std::string LastStageId() const { return sequentialClears > 0 ? StageIdForOrdinal(sequentialClears) : "none"; }
    // Completion is tested first because ordinal 91 would ask for a stage in a tenth chapter,
    // which the campaign doesn't have.
    std::string NextStageId() const { return IsComplete() ? "content_cap" : StageIdForOrdinal(sequentialClears + 1); }
    double Percent() const { return telemetry::RoundNonNegative(sequentialClears * 100.0 / kStageCount, 1); }
};

// A member of the experiment, as they are now.
struct Subject {
    // The order of the members matters: account must be set before the two frontiers, whose
    // initializers read its profile. FrontierFields also unpacks them by position, so a new or
    // moved member has to be matched there.
    AccountFence account;
    Assignment assignment;
    TierFrontier main{*account.profile, ContentDifficultyTier::Tier1};
    TierFrontier hard{*account.profile, ContentDifficultyTier::Tier2};
};

// Not cleared on an account change, which works because SampleKey starts with the hashed player
// id.
std::set<std::string>& SessionSnapshots() {
    static std::set<std::string> keys;
    return keys;
}

// Empty without consent or a valid assignment. The assignment is looked up first: that lookup
// demands a profile owner, and the frontiers then dereference the captured profile.
std::optional<Subject> TryCapture() {
    if (!AnalyticsConsent::IsOptedIn()) return std::nullopt;
    const auto assignment = RetentionExperimentRegistry::TryGetCurrentAssignment(RelicPathExperimentId);
    if (!assignment) return std::nullopt;
    return Subject{AccountFence::Capture(), *assignment};
}

// Delivery may come after the caller has returned, so the callback holds its own copies of account
// and assignment. It passes only if that account is still current and the registry still gives an
// identical assignment, so a switch of account in between stops the event.
bool TrackFor(const Subject& subject, std::string_view eventName, const EventBody& body) {
    const auto deliveryFenceIsCurrent = [account = subject.account, captured = subject.assignment] {
        const auto current = RetentionExperimentRegistry::TryGetCurrentAssignment(RelicPathExperimentId);
        return account.IsCurrent() && current && RetentionExperimentRegistry::SameAssignment(*current, captured);
    };
    return AnalyticsTracker::TrackWithDeliveryCallbacks(
        eventName, body, {.requiredPlayerId = subject.account.playerId, .isDeliveryAllowed = deliveryFenceIsCurrent});
}

EventBody BuildAnalysisBody(const EventBody& fields) {
    EventBody body{{"schema_version", 1}, {"frontier_profile_authority", "trusted_profile_snapshot"}};
    RetentionExperimentRegistry::AppendAssignmentMetadata(body, RelicPathExperimentId);
    body.Set("relic_path_economy_contract", "relic_path_d2_d3_d7_v1");
    return body.Merge(fields).Merge({{"day_index", RetentionTelemetry::DayIndex()},
                                     {"session_index", RetentionTelemetry::SessionIndex()},
                                     {"screen_name", ScreenViewTracker::CurrentScreen()}});
}

// Holds the values whose change deserves a new sample. Energy, revision and reason are left out:
// spending energy from 20 to 15 gives the same key and no event, while a higher level gives a new
// one. A state that comes back later in the run matches its old key and stays silent.
std::string SampleKey(const Subject& subject) {
    const PlayerProfile& profile = *subject.account.profile;
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}",
                       AnalyticsTracker::HashScopedId("content-frontier-owner:", subject.account.playerId),
                       subject.main.sequentialClears, subject.main.totalClears, subject.hard.sequentialClears,
                       subject.hard.totalClears, profile.playerLevel, profile.ownedHeroes.size(),
                       profile.factionCampaignEnabled, subject.assignment.variant, subject.assignment.assignmentId);
}

EventBody FrontierFields(const Subject& subject, std::string_view reason) {
    const PlayerProfile& profile = *subject.account.profile;
    const auto& [account, assignment, main, hard] = subject;
    return {{"sample_reason", ContentProgressionTelemetry::NormalizeAtom(reason, "unknown")},
            {"progression_revision", std::max<int64_t>(0, profile.progressionRevision)},
            {"player_level", std::max(1, profile.playerLevel)},
            {"owned_hero_count", Count(profile.ownedHeroes)},
            {"energy", std::max(0, profile.energy)},
            {"max_energy", std::max(0, profile.maxEnergy)},
            {"frontier_stage_id", main.LastStageId()},
            {"frontier_chapter", TierFrontier::ChapterOf(main.sequentialClears)},
            {"frontier_stage", TierFrontier::StageOf(main.sequentialClears)},
            {"next_stage_id", main.NextStageId()},
            {"verified_sequential_clears", main.sequentialClears},
            {"verified_main_stage_clears", main.totalClears},
            {"total_main_campaign_stages", kStageCount},
            {"campaign_completion_percent", main.Percent()},
            {"campaign_complete", main.IsComplete()},
            {"hard_campaign_frontier_stage_id", hard.LastStageId()},
            {"hard_campaign_next_stage_id", hard.NextStageId()},
            {"verified_hard_sequential_clears", hard.sequentialClears},
            {"verified_hard_stage_clears", hard.totalClears},
            {"hard_campaign_completion_percent", hard.Percent()},
            {"hard_campaign_complete", hard.IsComplete()}};
}

EventBody ContentCapFields(const Subject& subject) {
    using Relics = WeeklyRelicEventSchedule;
    const PlayerProfile& profile = *subject.account.profile;
    const bool arena = HasClear(profile, "2-10");
    const bool dungeon = HasClear(profile, "3-10");
    const bool faction = HasClear(profile, "4-10") && profile.factionCampaignEnabled;
    const bool tier2 =
        ContentDifficultyTierContract::IsPlayable(TieredContentMode::Campaign, ContentDifficultyTier::Tier2);
    const bool hardUnlocked = tier2 && CampaignDifficultyProgression::IsHardUnlocked(profile);
    const int relicBosses = CountIf(Relics::BossRotation, [&](std::string_view boss) {
        return Relics::RequiredPlayerLevel(boss) <= profile.playerLevel;
    });
    const auto hunt =
        PersonalRelicHuntAuthority::TryResolveAuthorizedBracket(Relics::Current(Clock::UtcNow()), profile.playerLevel);
    // The first match wins, so the furthest state is tested first. A player with the hard tier
    // unlocked is hard_campaign_active even if the arena is not.
    const auto state = [&] {
        if (subject.hard.IsComplete()) return "hard_campaign_cap";
        if (hardUnlocked) return "hard_campaign_active";
        if (!arena) return "pre_mode_unlock";
        return faction ? "diversified_campaign" : "mid_campaign_unlocks";
    };
    // The cap is judged by tier 2 where that is playable, otherwise by tier 1: with 90 main and 12
    // hard stages cleared, content_cap_reached is false in the first case and true in the second.
    // The mode count runs from 1 to 5, as relic bosses add one however many are open; arena,
    // dungeon and three bosses without faction make 4.
    return {
        {"content_cap_state", state()},
        {"content_cap_reached", (tier2 ? subject.hard : subject.main).IsComplete()},
        {"campaign_tier_2_available", tier2},
        {"campaign_tier_2_unlocked", hardUnlocked},
        {"arena_unlocked", arena},
        {"dungeon_unlocked", dungeon},
        {"faction_campaign_unlocked", faction},
        {"relic_bosses_unlocked", relicBosses},
        {"all_relic_bosses_unlocked", relicBosses == Count(Relics::BossRotation)},
        {"personal_relic_hunt_authorized", hunt.has_value()},
        {"personal_relic_is_lower_bracket", hunt && hunt->isLowerBracket},
        {"actionable_mode_count", 1 + (relicBosses > 0) + arena + dungeon + faction},
        {"treatment_surface_eligible", subject.assignment.variant == RetentionExperimentRegistry::TreatmentVariant}};
}

// Extras can add fields but never replace one. The key is normalized before the lookup, so "Screen
// Name" becomes screen_name, which the body already has, and is dropped. Strings are normalized
// too; other values go in unchanged.
void MergeSafeExtra(EventBody& body, const EventBody& extra) {
    using ContentProgressionTelemetry::NormalizeAtom;
    for (const auto& [givenKey, value] : extra.Members()) {
        const std::string key = NormalizeAtom(givenKey, "");
        if (key.empty() || body.Has(key)) continue;
        body.Set(key, value.IsString() ? Json(NormalizeAtom(value.AsString(), "none")) : value);
    }
}

// Takes a sample whenever the progression may have changed.
class ProgressionSampler : public Singleton<ProgressionSampler> {
    void OnEnable() override {
        Scenes::Loaded().Subscribe(this, &ProgressionSampler::OnSceneLoaded);
        GameServices::AuthoritativeProfileApplied().Subscribe(
            this, [] { ContentProgressionTelemetry::TrackVerifiedSnapshot("authoritative_profile_applied"); });
        // Polling picks up changes that raise neither event. The triggers may overlap, as the
        // snapshot keys drop repeats; the reason sent therefore names whichever trigger saw the
        // state first.
        StartRoutine(SampleRegularly());
    }

    void OnSceneLoaded(const Scene& scene) {
        ContentProgressionTelemetry::TrackVerifiedSnapshot("scene_loaded");
        const std::string mode = ContentProgressionTelemetry::ModeForScene(scene.name);
        if (!mode.empty()) {
            ContentProgressionTelemetry::TrackModeFunnel(mode, "surface_viewed", "scene_loaded", scene.name, true);
        }
    }

    Routine SampleRegularly() {
        while (true) {
            if (GameServices::Instance() && GameServices::Instance()->IsInitialized()) {
                ContentProgressionTelemetry::TrackVerifiedSnapshot("initial_or_rebound_profile");
            }
            co_await RealSeconds(kSampleIntervalSeconds);
        }
    }
};

}  // namespace

void ContentProgressionTelemetry::Bootstrap() { ProgressionSampler::EnsureInstance("[ContentProgressionTelemetry]"); }

// The key is recorded only once a subject exists, so a player who opts in later is still sampled.
// It is recorded before sending, so a state that the tracker refuses is not tried again in this
// run.
bool ContentProgressionTelemetry::TrackVerifiedSnapshot(std::string_view reason) {
    const auto subject = TryCapture();
    if (!subject || !SessionSnapshots().insert(SampleKey(*subject)).second) return false;
    EventBody body = BuildAnalysisBody(FrontierFields(*subject, reason));
    const bool frontierAccepted = TrackFor(*subject, FrontierEvent, body);
    // Merge changes body in place, so the frontier event has to go out before the cap fields are
    // added. The cap event stands on the left of && so that it is sent even if the frontier event
    // was refused; the result is true only if both were accepted.
    return TrackFor(*subject, ContentCapEvent, body.Merge(ContentCapFields(*subject))) && frontierAccepted;
}

bool ContentProgressionTelemetry::TrackModeFunnel(std::string_view mode, std::string_view phase,
                                                  std::string_view source, std::string_view reason, bool actionable,
                                                  const EventBody& extra) {
    const auto subject = TryCapture();
    if (!subject) return false;
    EventBody body = BuildAnalysisBody({{"mode", NormalizeAtom(mode, "unknown")},
                                        {"phase", NormalizeAtom(phase, "unknown")},
                                        {"source", NormalizeAtom(source, "unknown")},
                                        {"reason", NormalizeAtom(reason, "none")},
                                        {"actionable", actionable},
                                        {"frontier_stage_id", subject->main.LastStageId()},
                                        {"next_stage_id", subject->main.NextStageId()},
                                        {"campaign_complete", subject->main.IsComplete()},
                                        {"hard_campaign_complete", subject->hard.IsComplete()},
                                        {"hard_campaign_next_stage_id", subject->hard.NextStageId()}});
    // Comes after the standard fields, as MergeSafeExtra protects only keys that the body already
    // holds.
    MergeSafeExtra(body, extra);
    return TrackFor(*subject, ModeFunnelEvent, body);
}

std::string ContentProgressionTelemetry::ModeForScene(std::string_view sceneName) {
    const SceneMode* row = FindBy(kSceneModes, &SceneMode::scene, sceneName);
    return row ? std::string(row->mode) : "";
}

// " Boss Rush! " becomes boss_rush_. Blank input takes the fallback, which goes through the same
// steps, so an empty fallback gives an empty result. The replacement works on whole code points,
// so a symbol of several bytes becomes one underscore.
std::string ContentProgressionTelemetry::NormalizeAtom(std::string_view value, std::string_view fallback) {
    std::u32string atom = DecodeUtf8(Utf16Prefix(OrElse(ToLower(Trim(value)), fallback), kMaxAtomLength));
    for (char32_t& character : atom) {
        if (!IsLetter(character) && !IsDigit(character) && character != '-') character = '_';
    }
    return EncodeUtf8(atom);
}

}  // namespace qv
