/*
 * Builds the rows of the tournaments and events lists and decides what each says and where a tap
 * leads. Each build reads the clock and the statuses held by the popup, and a claimable reward
 * takes precedence over live, and live over upcoming. Rows go down the panel in the order they are
 * built, through the shared _rowY cursor, so that order is also the order on screen. Most taps
 * open a popup through OpenInPlace, while the dungeon row closes the list and changes scene.
 */
#include <fmt/format.h>

#include "app/scene_loader.h"
#include "arena/main_menu_ranking_panel.h"
#include "base/clock.h"
#include "base/log.h"
#include "battle/rules/element_matrix.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/scenes.h"
#include "events/limited_progress_event_catalog.h"
#include "events/limited_progress_event_popup.h"
#include "events/limited_progress_event_schedule.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_relic_event_schedule.h"
#include "offers/hub/event_hub_signatures.h"
#include "offers/hub/event_hub_style.h"
#include "offers/main_menu_event_hub_popup.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

using EventHubSignatures::FormatDuration;
using EventHubStyle::AddText;
using EventHubStyle::KeepItemsWhole;

constexpr const char* ArenaIconPath = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";
constexpr const char* BossIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/Icon_BossDungeon.png";
constexpr const char* RelicHuntIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/"
    "icon_gemstone_rune.png";
constexpr const char* DungeonEventIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_PictoIcons/512/function_icon_key.png";

std::string Tr(const std::string& key) { return LocalizationManager::Get(key); }
std::string Format(const std::string& key, std::vector<std::string> arguments) {
    return LocalizationManager::Format(key, arguments);
}

// The changing part of a row. An empty timer means that there is no countdown to show, as while a
// status is still being fetched.
struct Phase {
    std::string status;
    Color color;
    std::string timer;
};

// Works for any schedule type with static Current and Next. A claimable reward is tested before
// the window, so an event that is live and has a reward waiting reads as reward ready, without a
// timer.
template <class Schedule>
Phase TournamentPhase(bool claimable, DateTime now, const char* endsKey, const char* startsKey,
                      const std::string& bossName = {}) {
    using Popup = MainMenuEventHubPopup;
    if (claimable) return {Tr("limited_event.reward_ready"), Popup::Green, ""};
    const WeeklyEventWindow current = Schedule::Current(now);
    // With a boss name the text takes two arguments, the name first and then the duration; without
    // one it takes the duration alone. The keys passed in must have placeholders to match.
    const auto timer = [&](const char* key, TimeSpan span) {
        return bossName.empty() ? Format(key, {FormatDuration(span)}) : Format(key, {bossName, FormatDuration(span)});
    };
    if (current.isActive) return {Tr("limited_event.live_now"), Popup::Red, timer(endsKey, current.endUtc - now)};
    return {Tr("limited_event.upcoming"), Popup::Blue, timer(startsKey, Schedule::Next(now).startUtc - now)};
}

// False until a status has arrived, and also when the request failed, whatever canClaim holds in
// that reply.
template <class Status>
bool Claimable(const std::optional<Status>& status) {
    return status && status->success && status->canClaim;
}

std::string RelicBossName(DateTime now) {
    const WeeklyEventWindow current = WeeklyRelicEventSchedule::Current(now);
    const DateTime start =
        current.isActive || current.isClaimWindow ? current.startUtc : WeeklyRelicEventSchedule::Next(now).startUtc;
    return WeeklyEventRewardTexts::BossDisplayName(WeeklyRelicEventSchedule::BossIdForStart(start));
}

// A tick is 100 ns, so 10,000 of them make a millisecond: one second after the epoch is 10,000,000
// ticks, which gives 1000.
int64_t UtcNowMs() { return (Clock::UtcNow() - DateTime(1970, 1, 1)).ticks / 10000; }

}  // namespace

// The switch is on the element's group, not on the element itself, so elements of one group share
// a name. Groups outside 0 to 3 read as neutral.
std::string MainMenuEventHubPopup::LocalizedElementName(Element element) {
    switch (static_cast<int>(ElementMatrix::GetGroup(element))) {
        case 0: return Tr("event_hub.element.frost");
        case 1: return Tr("event_hub.element.flame");
        case 2: return Tr("event_hub.element.storm");
        case 3: return Tr("event_hub.element.gloam");
        default: return Tr("event_hub.element.neutral");
    }
}

void MainMenuEventHubPopup::BuildTournaments() {
    const DateTime now = Clock::UtcNow();
    // Either kind of arena reward turns the row green, but only the rank reward changes where the
    // tap leads. With canClaim false and canClaimProgress true the row reads reward ready and
    // opens the rewards popup, not the ranking panel.
    const bool arenaClaims =
        _arenaStatus && _arenaStatus->success && (_arenaStatus->canClaim || _arenaStatus->canClaimProgress);
    const bool arenaRankClaim = Claimable(_arenaStatus);
    const Phase arena =
        TournamentPhase<WeeklyArenaEventSchedule>(arenaClaims, now, "limited_event.ends_in", "limited_event.starts_in");
    // arenaRankClaim is captured by value, so the tap follows the status the row was built from. A
    // newer status changes the target only once the row is rebuilt.
    BuildRow({"ArenaClashRow", ArenaIconPath, Tr("event_hub.arena_title"), arena.status, arena.color, arena.timer,
              [this, arenaRankClaim] {
                  if (arenaRankClaim) {
                      OpenInPlace(MainMenuRankingPanel::ShowArenaEvent, MainMenuRankingPanel::IsOpen);
                  } else {
                      OpenInPlace(WeeklyArenaEventRewardsPopup::Show, WeeklyArenaEventRewardsPopup::IsOpen);
                  }
              }});
    const Phase boss = TournamentPhase<WeeklyBossEventSchedule>(Claimable(_bossStatus), now, "limited_event.ends_in",
                                                                "limited_event.starts_in");
    BuildRow({"BossRushRow", BossIconPath, Tr("event_hub.boss_title"), boss.status, boss.color, boss.timer,
              [this] { OpenInPlace(WeeklyBossEventRewardsPopup::Show, WeeklyBossEventRewardsPopup::IsOpen); }});
    // The relic texts have keys of their own because they take the boss's name as well as the
    // duration.
    const Phase relic = TournamentPhase<WeeklyRelicEventSchedule>(
        Claimable(_relicStatus), now, "event_hub.relic_ends_in", "event_hub.relic_starts_in", RelicBossName(now));
    // The boss's name makes this timer longer than the others; its title and status are short.
    BuildRow({"RelicHuntRow", RelicHuntIconPath, Tr("event_hub.relic_title"), relic.status, relic.color, relic.timer,
              [this] { OpenInPlace(WeeklyRelicEventRewardsPopup::Show, WeeklyRelicEventRewardsPopup::IsOpen); }, 390});
}

void MainMenuEventHubPopup::BuildEvents() {
    BuildLimitedEventRow();
    BuildDungeonRow();
}

void MainMenuEventHubPopup::BuildLimitedEventRow() {
    const DateTime now = Clock::UtcNow();
    // The local schedule is only the first answer, so that the row has a title and icon before a
    // status arrives. A successful status replaces it, provided that its kind can be parsed.
    LimitedProgressEventKind kind = LimitedProgressEventSchedule::CurrentOrNext(now).kind;
    const auto& status = _limitedProgressStatus;
    if (status && status->success) {
        if (const auto parsed = LimitedProgressEventCatalog::TryParseKind(status->eventKind)) kind = *parsed;
    }
    const LimitedProgressEventPresentation& presentation = LimitedProgressEventCatalog::Get(kind);
    // Remaining time is measured from the server's own time when the status carries one, which
    // keeps a wrong device clock out of the countdown. With serverUtcMs at 30,000 and an end at
    // 90,000 the result is 60 s. A moment already past is clamped to zero.
    const int64_t statusNow = status && status->serverUtcMs > 0 ? status->serverUtcMs : UtcNowMs();
    const auto until = [statusNow](int64_t ms) {
        return FormatDuration(TimeSpan::FromSeconds(static_cast<double>(std::max<int64_t>(0, ms - statusNow)) / 1000));
    };
    Phase phase;
    // The order matters: the fields of a missing or failed status must not be read as event state,
    // and a reward outranks a live event. Any set bit in claimableMask counts as a reward; its
    // countdown appears only in the claim window, so during the live event the timer is empty.
    if (!status) {
        phase = {Tr("limited_event.syncing"), Blue, ""};
    } else if (!status->success) {
        phase = {Tr("limited_event.unavailable_short"), Red, ""};
    } else if (status->claimableMask != 0) {
        phase = {Tr("limited_event.reward_ready"), Green,
                 status->isClaimWindow ? Format("limited_event.claim_ends_in", {until(status->claimUntilUtcMs)}) : ""};
    } else if (status->isActive) {
        phase = {Tr("limited_event.live_now"), Red, Format("limited_event.ends_in", {until(status->endUtcMs)})};
    } else {
        phase = {Tr("limited_event.upcoming"), presentation.accent,
                 Format("limited_event.starts_in", {until(status->startUtcMs)})};
    }
    BuildRow({"LimitedProgressEventRow", presentation.iconPath, Tr(presentation.titleKey),
              phase.status + "  •  " + Tr(presentation.rowSubtitleKey), phase.color, phase.timer, [this] {
                  // Copied at the tap, not when the row is built, so the popup gets the latest
                  // status this list holds. The opener then owns its copy and no longer depends on
                  // the member.
                  const auto held = _limitedProgressStatus;
                  OpenInPlace([held] { LimitedProgressEventPopup::Show(held); }, LimitedProgressEventPopup::IsOpen);
              }});
}

void MainMenuEventHubPopup::BuildDungeonRow() {
    // One reading of the clock serves both the element and the reset time, so the two can't fall
    // on different sides of a weekly reset.
    const DateTime now = Clock::UtcNow();
    const Element element = DungeonWeeklyRotation::GetElement(now);
    const bool hard = MainMenuEventHub::ShouldSurfaceHardDungeon();
    BuildRow({"DungeonWeekRow", DungeonEventIconPath,
              Tr(hard ? "event_hub.dungeon_hard_title" : "event_hub.dungeon_normal_title"),
              Format("event_hub.element_week", {LocalizedElementName(element)}),
              DungeonWeeklyRotation::GetAccentColor(element),
              Format("event_hub.resets_in", {FormatDuration(DungeonWeeklyRotation::GetNextResetUtc(now) - now)}),
              [this] {
                  // The list is closed for good here, not through OpenInPlace, because the tap
                  // leaves for another scene and there is no popup to come back from.
                  TryClose(true);
                  OpenDungeon();
              }});
    // Placed by the cursor as BuildRow left it, so it must follow that call. The text runs from 8
    // above the cursor to 68 below it, and moving the cursor by 84 leaves a gap of 16. The width
    // is the panel's less 140, or 70 on each side.
    AddText(_panel, "DungeonRewards",
            KeepItemsWhole(Tr(hard ? "event_hub.dungeon_hard_rewards" : "event_hub.dungeon_normal_rewards")), 20,
            MutedText, Align::Left)
        .Anchors({0, 1}, {1, 1})
        .Pivot({0.5f, 1})
        .Position({0, _rowY + 8})
        .Size({-140, 76});
    // Three lines of the rewards' list, with room for the row below.
    _rowY -= 84;
}

// Hard or normal is decided again at the tap instead of being carried over from the row. If the
// chapter can't be loaded, only a warning is logged and the player stays in the current scene.
void MainMenuEventHubPopup::OpenDungeon() {
    const bool hard = MainMenuEventHub::ShouldSurfaceHardDungeon();
    const ChapterData* chapter =
        DungeonWeeklyRotation::LoadChapter(hard ? DungeonWeeklyRotation::SunkenSunDungeonChapterNumber
                                                : DungeonWeeklyRotation::PrimaryDungeonChapterNumber);
    if (!chapter) {
        const std::string_view path =
            hard ? DungeonWeeklyRotation::SunkenSunDungeonAssetPath : DungeonWeeklyRotation::PrimaryDungeonAssetPath;
        Log::Warning("[MainMenuEventHub] Dungeon chapter asset missing at {} - cannot route.", path);
        return;
    }
    // The chapter and the return scene are set before the load is requested, so both are in place
    // when the next scene starts. The active scene's name must also be read before the load, while
    // it is still the one to return to.
    CampaignContext::SelectChapter(chapter);
    CampaignContext::SetStageSelectReturnScene(Scenes::ActiveName());
    SceneLoader::LoadScene(SceneLoader::SCENE_STAGESELECT);
}

}  // namespace qv
