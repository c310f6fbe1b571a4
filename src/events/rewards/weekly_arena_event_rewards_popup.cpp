/*
 * Builds the Arena Clash rewards popup: rank reward rows, a rules note, a participation track and
 * three buttons. Show keeps one popup at a time through a static pointer, which Close and
 * OnDestroy clear. Build lays out the frame first, because the rows, texts and buttons hang on the
 * panel it creates, and starts the progress refresh last. Arena rewards are converted to the boss
 * reward record so that the shared base class can draw them. While enabled, the popup listens for
 * rejected progress projections.
 */
#include "events/rewards/weekly_arena_event_rewards_popup.h"

#include "arena/main_menu_ranking_panel.h"
#include "base/clock.h"
#include "engine/assets/assets.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "events/weekly_arena_event_manager.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 5850;
#define QV_RPG "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/"
constexpr const char* ArenaIconPath = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";
constexpr const char* BlueButtonPath = QV_RPG "Component/Button/Button_Rectangle_01_Convex_Blue.Png";
constexpr const char* GrayButtonPath = QV_RPG "Component/Button/Button_Rectangle_01_Convex_Gray.Png";
#undef QV_RPG

// The base class draws rows from WeeklyBossEventReward, so arena rewards are copied over field by
// field. An empty reward stays empty, which makes BuildRows skip that rank instead of drawing a
// blank row. A field added to the rows must be copied here too.
std::optional<WeeklyBossEventReward> AsRow(const std::optional<WeeklyArenaEventReward>& reward) {
    if (!reward) return std::nullopt;
    return WeeklyBossEventReward{.eventId = reward->eventId,
                                 .rank = reward->rank,
                                 .tierLabel = reward->tierLabel,
                                 .gems = reward->gems,
                                 .relicShardKey = reward->relicShardKey,
                                 .relicShardCount = reward->relicShardCount,
                                 .tomeKey = reward->tomeKey,
                                 .tomeCount = reward->tomeCount};
}

}  // namespace

void WeeklyArenaEventRewardsPopup::Show() {
    if (_active) {
        Widget(_active).RootCanvas().ToFront();
        return;
    }
    // The pointer is set before Build runs, so IsOpen and Active already answer for this popup
    // during its layout.
    _active = &Widget::Overlay("WeeklyArenaEventRewardsPopup", kSortingOrder).With<WeeklyArenaEventRewardsPopup>();
    _active->Build();
}

void WeeklyArenaEventRewardsPopup::Close() {
    // Cleared before the overlay is destroyed, so a Show that follows at once builds a new popup
    // instead of raising the one going away.
    if (_active == this) _active = nullptr;
    WeeklyEventRewardsPopup::Close();
}

void WeeklyArenaEventRewardsPopup::OnEnable() {
    auto& rejected = WeeklyArenaEventManager::InstantProgressProjectionRejected();
    // Drops the subscription already held before taking a new one, so that enabling again does not
    // leave two handlers for one event.
    rejected.Unsubscribe(_subscription);
    _subscription = rejected.Subscribe(this, &WeeklyArenaEventRewardsPopup::OnInstantProgressProjectionRejected);
}

void WeeklyArenaEventRewardsPopup::OnDisable() {
    WeeklyArenaEventManager::InstantProgressProjectionRejected().Unsubscribe(_subscription);
    _subscription = 0;
}

void WeeklyArenaEventRewardsPopup::OnDestroy() {
    // The comparison matters when a newer popup has replaced this one: the late destruction of the
    // old one must not clear the new one's pointer.
    if (_active == this) _active = nullptr;
}

// The base class shows the same rune for every shard; here the icon follows the reward's key, with
// that rune as the fallback.
Sprite WeeklyArenaEventRewardsPopup::ShardIconFor(std::string_view key) const { return LoadRelicShardSprite(key); }

void WeeklyArenaEventRewardsPopup::Build() {
    // One reading of the clock serves the current window, the next window and the countdown, so
    // the subtitle cannot mix two moments.
    const DateTime now = Clock::UtcNow();
    BuildFrame({.panelSize = {1180, 930},
                .iconName = "ArenaIcon",
                .icon = Assets::TryLoadSprite(ArenaIconPath),
                .title = "ARENA CLASH",
                .subtitle = WeeklyEventRewardTexts::CalendarSubtitle(WeeklyArenaEventSchedule::Current(now),
                                                                     WeeklyArenaEventSchedule::Next(now), now,
                                                                     WeeklyArenaEventSchedule::ActiveHours)});
    BuildRows([](int rank) { return AsRow(WeeklyArenaEventRewardTiers::ForRank(rank, "")); });
    _rulesNote =
        AddText(_panel, "RulesNote", BuildRulesNote(UseV2Schedule()), 17, {0.85f, 0.88f, 1, 1}, Align::Center, true)
            .Anchors({0, 0}, {1, 0})
            .Pivot({0.5f, 0})
            .Position({0, 240})
            .Size({-120, 74});
    _progressText = AddText(_panel, "ProgressTrack", "Loading Arena Clash progress...", 18, Gold, Align::Center, true)
                        .Anchors({0, 0}, {1, 0})
                        .Pivot({0.5f, 0})
                        .Position({0, 150})
                        .Size({-160, 40});
    BuildMilestoneTrack();
    // The popup closes before the ranking panel opens, and nothing after Close touches its
    // members.
    AddButton("LeaderboardButton", "LEADERBOARD", BlueButtonPath, {-320, 51}, {270, 78}, [this] {
        Close();
        MainMenuRankingPanel::ShowArenaEvent();
    });
    // Starts disabled, in step with the loading text above it.
    _claimProgressButton =
        AddButton("ClaimProgressButton", "CLAIM PROGRESS", BlueButtonPath, {0, 51}, {270, 78}, [this] {
            ClaimProgress();
        }).Interactable(false);
    // Relies on AddButton naming each label "Text"; renaming it there breaks this lookup.
    _claimProgressButtonText = _claimProgressButton.Find("Text");
    AddButton("CloseButton", "CLOSE", GrayButtonPath, {320, 51}, {230, 78}, [this] { Close(); });
    // Comes last because the progress text, the claim button and its label must be stored by then.
    // Build does not await the returned task.
    RefreshProgressStatus();
}

// Both conditions are needed: a preview window that overlaps a running clash does not count as
// previewing.
bool WeeklyArenaEventRewardsPopup::IsPreviewingUpcomingEvent() {
    const DateTime now = Clock::UtcNow();
    return !WeeklyArenaEventSchedule::Current(now).isActive && WeeklyArenaEventSchedule::IsPreviewWindow(now);
}

// Picks the clash whose rules the player should read. A running clash uses its own version, and so
// does one in its claim window until the next preview opens; otherwise the next clash decides.
// With version 1 being claimed and version 2 next, the answer is false before the preview and true
// once it starts.
bool WeeklyArenaEventRewardsPopup::UseV2Schedule() {
    const DateTime now = Clock::UtcNow();
    const WeeklyEventWindow current = WeeklyArenaEventSchedule::Current(now);
    if (current.isActive) return current.scoringVersion > 1;
    if (current.isClaimWindow && !WeeklyArenaEventSchedule::IsPreviewWindow(now)) return current.scoringVersion > 1;
    return WeeklyArenaEventSchedule::Next(now).scoringVersion > 1;
}

std::string WeeklyArenaEventRewardsPopup::BuildRulesNote(bool bountyScoring) {
    if (bountyScoring) {
        return "EVENT PTS and EVENT RANK are separate from your Arena rank. Win to earn the exact bounty shown on the "
               "opponent card; higher-ranked opponents pay more. A rival pays once per UTC day. Every verified battle, "
               "win or loss - including repeats - advances participation rewards.";
    }
    return "This Arena Clash uses the original placement score: verified offense wins give 100 points + 10 per Arena "
           "rank climbed (max 300). Starting with the next Clash, opponent cards show exact bounties and a separate "
           "win-or-loss participation track.";
}

}  // namespace qv
