/*
 * Builds two rank reward popups, one for the boss rush and one for the relic hunt, on the shared
 * base class. Each class keeps its own static pointer, so each has at most one current popup, and
 * showing it again raises it. The relic popup also asks for the player's personal target; when one
 * is granted, it adds a button that leads to that boss's stages. The target is resolved again on
 * the press, and the relic popup's steps are reported to telemetry.
 */
#include "events/rewards/weekly_boss_event_rewards_popup.h"

#include "analytics/content_progression_telemetry.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/main_menu_ranking_panel.h"
#include "base/clock.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_schedule.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace WeeklyEventRewardTexts;
using ContentProgressionTelemetry::TrackModeFunnel;

constexpr int kSortingOrder = 5850;
constexpr Vec2 kPanelSize{1180, 840};
constexpr const char* BlueButtonPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Blue.Png";
constexpr const char* GrayButtonPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Gray.Png";
constexpr const char* BossIconPath =
    "Assets/Layer Lab/GUI "
    "Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/icon_flag_skull.png";
constexpr const char* FallbackIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/"
    "icon_gemstone_rune.png";
constexpr const char* kRelicMode = "relic_hunt";
constexpr const char* kRelicSource = "relic_rewards_popup";

// Combines the current relic window with the player's level and leaves the grant to the authority.
// Empty means there is no player or no authorized target. Nothing is cached, so two calls on the
// same popup can differ when the week, level or grant changes.
std::optional<WeeklyRelicPersonalBracket> CurrentBracket() {
    const auto player = GameServices::Player();
    if (!player) return std::nullopt;
    return PersonalRelicHuntAuthority::TryResolveAuthorizedBracket(WeeklyRelicEventSchedule::Current(Clock::UtcNow()),
                                                                   player->playerLevel);
}

// Fills in the mode and source, so that all relic events from this popup are reported under the
// same pair.
void ReportRelic(std::string_view phase, std::string_view reason, bool actionable, const EventBody& extra = {}) {
    TrackModeFunnel(kRelicMode, phase, kRelicSource, reason, actionable, extra);
}

// Takes the pointer by reference so that it can fill in the static of whichever popup class calls
// it. Build is private to those classes, so each Show has to call it after this returns.
template <class Popup>
void ShowOnce(Popup*& active, const char* name) {
    if (active) {
        Widget(active).RootCanvas().ToFront();
        return;
    }
    const Widget root = Widget::Overlay(name, kSortingOrder);
    active = &root.With<Popup>();
}

}  // namespace

void WeeklyBossEventRewardsPopup::Show() {
    // Must be read before ShowOnce, which leaves the pointer set in both cases. Without it,
    // raising an open popup would build its widgets a second time.
    const bool building = !_active;
    ShowOnce(_active, "WeeklyBossEventRewardsPopup");
    if (building) _active->Build();
}

void WeeklyBossEventRewardsPopup::Close() {
    // Forgets the popup before its overlay is destroyed, so that a Show right after Close starts a
    // fresh one.
    if (_active == this) _active = nullptr;
    WeeklyEventRewardsPopup::Close();
}

void WeeklyBossEventRewardsPopup::OnDestroy() {
    // Covers destruction that did not go through Close. The comparison keeps an old popup from
    // clearing the pointer of a newer one.
    if (_active == this) _active = nullptr;
}

void WeeklyBossEventRewardsPopup::Build() {
    const DateTime now = Clock::UtcNow();
    BuildFrame({.panelSize = kPanelSize,
                .iconName = "BossIcon",
                .icon = Assets::TryLoadSprite(BossIconPath),
                .title = "WEEKLY BOSS RUSH",
                .subtitle = CalendarSubtitle(WeeklyBossEventSchedule::Current(now), WeeklyBossEventSchedule::Next(now),
                                             now, WeeklyBossEventSchedule::ActiveHours)});
    BuildRows([](int rank) { return WeeklyBossEventRewardTiers::ForRank(rank, ""); });
    BuildNote("Boss kills give event points. Higher chapters and harder boss stages are worth much more.");
    // Here the boss board opens after the popup has closed; the handler uses no member once Close
    // returns.
    AddButton("LeaderboardButton", "LEADERBOARD", BlueButtonPath, {-164, 64}, {286, 82}, [this] {
        Close();
        MainMenuRankingPanel::ShowBossEvent();
    });
    AddButton("CloseButton", "CLOSE", GrayButtonPath, {166, 64}, {230, 82}, [this] { Close(); });
}

void WeeklyRelicEventRewardsPopup::Show() {
    const bool building = !_active;
    ShowOnce(_active, "WeeklyRelicEventRewardsPopup");
    if (building) _active->Build();
}

void WeeklyRelicEventRewardsPopup::Close() {
    if (_active == this) _active = nullptr;
    WeeklyEventRewardsPopup::Close();
}

void WeeklyRelicEventRewardsPopup::OnDestroy() {
    if (_active == this) _active = nullptr;
}

// Tries the portrait, then the card art, then a generic icon, so an unknown boss or a failed
// sprite load still ends at the fallback path.
Sprite WeeklyRelicEventRewardsPopup::LoadWeekBossSprite() {
    const DateTime now = Clock::UtcNow();
    WeeklyEventWindow window = WeeklyRelicEventSchedule::Current(now);
    // During the hunt and its claim window the picture is that week's boss; outside both it
    // already shows the next one.
    if (!window.isActive && !window.isClaimWindow) window = WeeklyRelicEventSchedule::Next(now);
    const BossDefinition* boss = BossDatabase::GetById(WeeklyRelicEventSchedule::BossIdForStart(window.startUtc));
    const Sprite portrait = boss ? Assets::TryLoadSprite(boss->portrait) : Sprite{};
    if (portrait) return portrait;
    const Sprite card = boss ? Assets::TryLoadSprite(boss->cardArt) : Sprite{};
    return card ? card : Assets::TryLoadSprite(FallbackIconPath);
}

void WeeklyRelicEventRewardsPopup::Build() {
    // Resolved once for the whole layout, so the report, the scoring note and the choice of
    // buttons agree with one another.
    const auto bracket = CurrentBracket();
    _hasBracket = bracket.has_value();
    ReportRelic("surface_viewed", _hasBracket ? "server_authorized_target" : "global_only_or_authority_unavailable",
                _hasBracket);
    BuildFrame({.panelSize = kPanelSize,
                .iconName = "WeekBossIcon",
                .icon = LoadWeekBossSprite(),
                .iconSize = 96,
                .title = "RELIC HUNT",
                .subtitle = RelicHuntSubtitle(Clock::UtcNow()),
                // Its two lines would run under the boss's portrait in the corner.
                .subtitleInset = 330});
    BuildRows([](int rank) { return WeeklyRelicEventRewardTiers::ForRank(rank, ""); });
    BuildNote(RelicHuntScoringNote(bracket));

    // Reports the choice before closing. Both layouts below share this handler and the next, so
    // their telemetry stays the same whether or not a personal target exists.
    const auto leaderboard = [this] {
        ReportRelic("selected", "global_leaderboard", true);
        Close();
        MainMenuRankingPanel::ShowRelicEvent();
    };
    const auto close = [this] {
        ReportRelic("dismissed", "close_button", false);
        Close();
    };
    // Without a target only two buttons are placed, at -164 and 166 around the panel's middle.
    // With one, the outer two move to -330 and 330 to make room for the hunt button at 0.
    if (!bracket) {
        AddButton("LeaderboardButton", "LEADERBOARD", BlueButtonPath, {-164, 64}, {286, 82}, leaderboard);
        AddButton("CloseButton", "CLOSE", GrayButtonPath, {166, 64}, {230, 82}, close);
        return;
    }
    AddButton("LeaderboardButton", "LEADERBOARD", BlueButtonPath, {-330, 64}, {286, 82}, leaderboard);
    // The label uses the target found during Build, but the handler does not capture it:
    // OpenPersonalHunt looks it up again.
    AddButton("PersonalHuntButton", "HUNT " + ToUpper(BossDisplayName(bracket->personalBossId)), BlueButtonPath,
              {0, 64}, {330, 82}, [this] { OpenPersonalHunt(); });
    AddButton("CloseButton", "CLOSE", GrayButtonPath, {330, 64}, {230, 82}, close);
}

void WeeklyRelicEventRewardsPopup::OpenPersonalHunt() {
    const auto player = GameServices::Player();
    // The popup may have stayed open while the week or the grant changed, so the target behind the
    // label is not reused. If none is granted now, the player gets a message and the popup stays
    // open.
    const auto bracket = CurrentBracket();
    if (!bracket) {
        ReportRelic("blocked", "authority_changed", false);
        Toast::Show("Relic Hunt target changed. Please reopen the event.", 2.5f);
        return;
    }
    const BossDefinition* boss = BossDatabase::GetById(bracket->personalBossId);
    // A granted target must also exist in the local database and be within the player's level: a
    // boss that requires level 20 blocks a player at 18. Testing boss and player first keeps the
    // level comparison from reading through null.
    if (!boss || !player || boss->requiredPlayerLevel > player->playerLevel) {
        ReportRelic("blocked", "boss_asset_or_level_mismatch", false);
        Toast::Show("This Relic Hunt target is unavailable. Please retry.", 2.5f);
        return;
    }
    const char* reason = bracket->isLowerBracket ? "personal_lower_bracket" : "personal_global_bracket";
    ReportRelic("selected", reason, true,
                {{"personal_boss_id", bracket->personalBossId},
                 {"global_boss_id", bracket->globalBossId},
                 {"personal_lower_bracket", bracket->isLowerBracket}});
    // The boss is selected before the scene change, so the choice is in place when stage select is
    // requested.
    BossContext::Select(boss, 0);
    // From here on only free and static functions are called, so nothing depends on the popup
    // still existing.
    Close();
    ReportRelic("routed", "boss_stage_select", true);
    SceneLoader::GoToBossStageSelect();
}

}  // namespace qv
