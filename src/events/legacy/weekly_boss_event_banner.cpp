/*
 * Shows one card for two weekly events, boss rush and arena, and picks the one that matters most
 * at the moment. Ensure creates the single banner, builds the card hidden and requests both
 * statuses; when they arrive, ApplyState combines them with the local schedules to choose event,
 * texts and countdown target. Update repeats the request at intervals and keeps countdown and
 * position current. Taps use the event chosen last, held in _showingArenaEvent and _previewMode.
 */
#include "events/legacy/weekly_boss_event_banner.h"

#include <fmt/format.h>

#include <cmath>

#include "app/game_services.h"
#include "arena/main_menu_ranking_panel.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "events/rewards/weekly_boss_event_rewards_popup.h"
#include "events/weekly_arena_event_manager.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_boss_event_schedule.h"
#include "offers/legacy/offer_banners.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_manager.h"

namespace qv::legacy {
namespace {

// A macro, since adjacent string literals join at compile time and a constant could not be joined
// that way.
#define QV_RPG "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/"
constexpr const char* FontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
constexpr const char* BossDungeonIconPath = QV_RPG "Component/IconMisc/Icon_BossDungeon.png";
constexpr const char* ArenaIconPath = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";
constexpr const char* BgPath = QV_RPG "Component/Frame/BasicFrame_Gradient.png";
constexpr const char* SkullFlagPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_flag_skull.png";
constexpr const char* ChestPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_chest_special.png";
constexpr const char* InfoButtonPath = QV_RPG "Component/Button/Button_Circle_01_Blue.Png";
#undef QV_RPG

Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color) {
    const FontSource font = Assets::Has(FontPath) ? FontSource(FontPath) : FontSource();
    return parent.Add(name).Text(text, {.size = size, .bold = true, .color = color, .font = font, .wrap = false});
}

// The anchors span the parent's width, so a size's x is added to that width: -124 makes the title
// 124 narrower than the card.
Widget TopBand(const Widget& widget, Vec2 position, Vec2 size) {
    return widget.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position(position).Size(size);
}
Widget BottomBand(const Widget& widget, Vec2 position, Vec2 size) {
    return widget.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Position(position).Size(size);
}

// Text that does not parse gives the fallback, so a claim countdown still has a target from the
// schedule.
DateTime ParseUtc(const std::string& text, DateTime fallback) {
    const auto parsed = DateTime::Parse(text);
    return parsed ? *parsed : fallback;
}

// No status, or one that reports failure, counts as nothing to claim even if canClaim is set.
bool BossClaims(const std::optional<WeeklyBossEventStatus>& status) {
    return status && status->success && status->canClaim;
}
// The arena has a second kind of reward, for progress, and either one is enough.
bool ArenaClaims(const std::optional<WeeklyArenaEventStatus>& status) {
    return status && status->success && (status->canClaim || status->canClaimProgress);
}

std::string ScoreLine(int score, bool success, const char* otherwise) {
    return success && score > 0 ? "Score " + Grouped(score) : otherwise;
}

std::string RankLine(int rank) { return rank >= 1 ? fmt::format("Rank #{}", rank) : "Reward ready"; }

}  // namespace

void WeeklyBossEventBanner::Ensure(const Widget& parent) {
    // One banner at a time: a second call does nothing until OnDestroy has cleared _active.
    if (!parent || _active) return;
    WeeklyBossEventBanner& banner = parent.Add("WeeklyBossEventBanner").Stretch().With<WeeklyBossEventBanner>();
    _active = &banner;
    banner._parent = parent;
    // Built before the request, because ApplyState returns at once without a card.
    banner.BuildFallback();
    banner.RefreshFromBackend();
}

bool WeeklyBossEventBanner::IsBannerVisible() {
    return _active && _active->_card && _active->_card->IsActiveInHierarchy();
}

void WeeklyBossEventBanner::OnDestroy() {
    if (_active == this) _active = nullptr;
}

std::string WeeklyBossEventBanner::FormatDuration(TimeSpan span) {
    // A time already past counts as 0. Days and hours round down, but under an hour minutes round
    // up: 1500 minutes give 1d 1h, 90.5 give 1h 30m and 0.3 gives 1m.
    const double minutes = std::max(0.0, span.TotalMinutes());
    const auto whole = static_cast<int64_t>(std::floor(minutes));
    if (minutes >= 24 * 60) return fmt::format("{}d {}h", whole / (24 * 60), whole / 60 % 24);
    if (minutes >= 60) return fmt::format("{}h {}m", whole / 60, whole % 60);
    return fmt::format("{}m", static_cast<int64_t>(std::ceil(minutes)));
}

void WeeklyBossEventBanner::BuildFallback() {
    _card = Widget(this)
                .Add("BossRushCard")
                .Place({1, 1}, CardSize, TopPosition)
                .Sliced(Assets::TryLoadSprite(BgPath), {0.02f, 0.03f, 0.07f, 0.96f})
                .CatchTaps()
                .Button(this, [this] { OnTap(); })
                .NoFeedback();
    _accent = _card.Add("Accent").Anchors({0.12f, 0.12f}, {0.88f, 0.12f}).Size({0, 5}).Image(Gold);
    // Faded, since the card's texts lie over it.
    _card.Add("RewardChest").Centered({118, 92}).Icon(Assets::TryLoadSprite(ChestPath), {1, 1, 1, 0.35f});
    _icon = _card.Add("BossIcon").Place({0, 1}, {58, 58}, {42, -46}).Icon(Assets::TryLoadSprite(SkullFlagPath));
    // Narrower, between the boss icon and the info button in the corners.
    _titleText = TopBand(AddText(_card, "Title", "BOSS RUSH", 24, {1, 0.91f, 0.63f, 1}), {20, -12}, {-124, 34});
    _subtitleText = TopBand(AddText(_card, "Subtitle", "SOON", 18, {0.88f, 0.91f, 1, 1}), {0, -48}, {-34, 24});
    _timerText = BottomBand(AddText(_card, "Timer", "", 18, Gold), {0, 38}, {-28, 28});
    _scoreText = BottomBand(AddText(_card, "Score", "", 15, {0.78f, 0.88f, 1, 1}), {0, 16}, {-34, 22});
    _ctaText = BottomBand(AddText(_card, "Cta", "PRIZES", 15, kWhite), {0, 66}, {-70, 24});
    const Widget info = _card.Add("RewardsInfo")
                            .Place({1, 1}, {44, 44}, {-28, -28})
                            .Icon(Assets::TryLoadSprite(InfoButtonPath), {1, 1, 1, 0.98f})
                            .Button(this, [this] { ShowSelectedRewards(); })
                            .NoFeedback();
    AddText(info, "Text", "i", 24, kWhite).Stretch();
    // Hidden until ApplyState finds an event to show.
    _card.Active(false);
}

Task<> WeeklyBossEventBanner::RefreshFromBackend() {
    // One request at a time; the flag is cleared below after success and failure alike.
    if (_refreshing) co_return;
    _refreshing = true;
    // Set before the requests, so a failure waits just as long for the next try.
    _nextBackendRefresh = Time::UnscaledNow() + 30;
    std::optional<WeeklyBossEventStatus> boss;
    std::optional<WeeklyArenaEventStatus> arena;
    // The statuses come in turn, so a fault in the second keeps the first, while a fault in the
    // first leaves both empty.
    try {
        boss = co_await WeeklyBossEventManager::GetStatus();
        arena = co_await WeeklyArenaEventManager::GetStatus();
    } catch (const std::exception& fault) {
        Log::Warning("[WeeklyEventBanner] Status refresh failed: {}", fault.what());
    }
    // The banner may have been destroyed during the waits, so this comes before any member is
    // touched.
    if (!IsAlive()) co_return;
    // Overwrites old values even after a failure; without a status the card still follows the
    // schedule.
    _status = boss;
    _arenaStatus = arena;
    _refreshing = false;
    ApplyState();
}

// The first match wins: boss claim, arena claim, boss live, arena live, boss preview, arena
// preview, else hidden. An unclaimed arena reward therefore takes the card even while the boss
// event is live. Each branch that shows the card sets _showingArenaEvent before SetVisuals, which
// reads it to choose the icon, and _targetUtc before the countdown is drawn.
void WeeklyBossEventBanner::ApplyState() {
    if (!_card) return;
    const DateTime now = Clock::UtcNow();
    const WeeklyEventWindow boss = WeeklyBossEventSchedule::Current(now);
    const WeeklyEventWindow arena = WeeklyArenaEventSchedule::Current(now);
    _previewMode = false;
    if (BossClaims(_status)) {
        _showingArenaEvent = false;
        SetVisuals("BOSS RUSH", "REWARD READY", "CLAIM", Green, RankLine(_status->rank));
        _targetUtc = ParseUtc(_status->claimUntilUtc, boss.claimUntilUtc);
    } else if (ArenaClaims(_arenaStatus)) {
        _showingArenaEvent = true;
        SetVisuals("ARENA CLASH", "REWARD READY", "CLAIM", Green, RankLine(_arenaStatus->rank));
        _targetUtc = ParseUtc(_arenaStatus->claimUntilUtc, arena.claimUntilUtc);
    } else if (boss.isActive) {
        _showingArenaEvent = false;
        // The event counts as live by the schedule alone, so without a status the score line asks
        // for points instead.
        SetVisuals("BOSS RUSH", "LIVE NOW", "RANK", Red,
                   ScoreLine(_status ? _status->score : 0, _status && _status->success, "Earn points now"));
        _targetUtc = boss.endUtc;
    } else if (arena.isActive) {
        _showingArenaEvent = true;
        SetVisuals("ARENA CLASH", "LIVE NOW", "RANK", Red,
                   ScoreLine(_arenaStatus ? _arenaStatus->score : 0, _arenaStatus && _arenaStatus->success,
                             "Win Arena battles"));
        _targetUtc = arena.endUtc;
    } else if (WeeklyBossEventSchedule::IsPreviewWindow(now)) {
        _showingArenaEvent = false;
        _previewMode = true;
        SetVisuals("BOSS RUSH", "SOON", "PRIZES", Blue, "24h notice");
        _targetUtc = WeeklyBossEventSchedule::Next(now).startUtc;
    } else if (WeeklyArenaEventSchedule::IsPreviewWindow(now)) {
        _showingArenaEvent = true;
        _previewMode = true;
        SetVisuals("ARENA CLASH", "SOON", "PRIZES", Blue, "24h notice");
        _targetUtc = WeeklyArenaEventSchedule::Next(now).startUtc;
    } else {
        _card.Active(false);
        return;
    }
    _card.Active(true);
    ApplyPlacement();
    UpdateCountdownText();
}

void WeeklyBossEventBanner::SetVisuals(const char* title, const char* subtitle, const char* cta, Color accent,
                                       const std::string& score) {
    _titleText.SetText(title);
    _subtitleText.SetText(subtitle);
    _ctaText.SetText(cta);
    _scoreText.SetText(score);
    _accent.With<Image>().SetColor(accent);
    _timerText.With<Text>().SetColor({0.98f, 0.94f, 0.68f, 1});
    // If the sprite cannot be loaded, the current icon stays.
    if (const Sprite icon = Assets::TryLoadSprite(_showingArenaEvent ? ArenaIconPath : BossDungeonIconPath)) {
        _icon.Icon(icon);
    }
}

bool WeeklyBossEventBanner::ShownEventClaims() const {
    return _showingArenaEvent ? ArenaClaims(_arenaStatus) : BossClaims(_status);
}

void WeeklyBossEventBanner::UpdateCountdownText() {
    if (!_timerText) return;
    const DateTime now = Clock::UtcNow();
    const bool live = _showingArenaEvent ? WeeklyArenaEventSchedule::Current(now).isActive
                                         : WeeklyBossEventSchedule::Current(now).isActive;
    // A claim outranks the live state: 90 minutes before the target this reads "Claim ends in 1h
    // 30m".
    const char* prefix = ShownEventClaims() ? "Claim ends in " : live ? "Ends in " : "Starts in ";
    _timerText.SetText(prefix + FormatDuration(_targetUtc - now));
}

// The card moves to its stacked position when another offer's banner is visible or the profile
// says an offer is due, which also covers a banner not yet shown. Without a profile, visibility
// alone decides.
void WeeklyBossEventBanner::ApplyPlacement() {
    const auto player = GameServices::Player();
    const bool premium = WelcomeOfferBanner::IsBannerVisible() || RuvavirAscensionOfferBanner::IsBannerVisible() ||
                         (player && (WelcomeOfferManager::IsPromoActive(*player) ||
                                     RuvavirAscensionOfferManager::ShouldShowInStore(*player)));
    _card.Position(premium ? StackedPosition : TopPosition);
}

// Requests go on while the card is hidden, which is how it can appear when an event begins;
// countdown and position are refreshed for a visible card.
void WeeklyBossEventBanner::Update() {
    const float now = Time::UnscaledNow();
    if (now >= _nextBackendRefresh) RefreshFromBackend();
    if (_card && _card->IsActiveInHierarchy() && now >= _nextCountdownRefresh) {
        _nextCountdownRefresh = now + 1;
        ApplyPlacement();
        UpdateCountdownText();
    }
}

void WeeklyBossEventBanner::OnTap() {
    // Boss taps and previews open the rewards. For a claimable or live arena event, canClaim opens
    // the ranking panel, but canClaimProgress alone leads to the rewards popup.
    if (_previewMode || !_showingArenaEvent) {
        ShowSelectedRewards();
    } else if (_arenaStatus && _arenaStatus->success && _arenaStatus->canClaim) {
        MainMenuRankingPanel::ShowArenaEvent();
    } else {
        WeeklyArenaEventRewardsPopup::Show();
    }
}

// Also the info button's action, so it goes by the event shown, not by which one is live.
void WeeklyBossEventBanner::ShowSelectedRewards() {
    if (_showingArenaEvent) {
        WeeklyArenaEventRewardsPopup::Show();
    } else {
        WeeklyBossEventRewardsPopup::Show();
    }
}

}  // namespace qv::legacy
