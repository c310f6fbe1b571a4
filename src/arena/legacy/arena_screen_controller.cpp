/*
 * Runs the arena hub: it binds the layout's elements by path on creation, fills them from the
 * player profile and LadderManager, and sends its buttons to other screens and panels. RefreshAll
 * is the common path, used at start, after claimed rewards and by the callback given to the
 * defence panel. Update handles only what changes by itself: the countdown, the balances and the
 * screen size. An element that the layout lacks leaves an empty Ref, which the setters skip.
 */
#include "arena/legacy/arena_screen_controller.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/legacy/arena_leaderboard_panel.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_hub_texts.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "arena/ui/arena_defense_panel.h"
#include "arena/ui/arena_tiers_popup.h"
#include "arena/ui/ladder_reward_popup.h"
#include "base/clock.h"
#include "base/format.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/assets/assets.h"
#include "engine/async/wait.h"
#include "heroes/hero_tiles.h"
#include "shop/rules/shop_icon_registry.h"

namespace qv::legacy {
namespace {

using Controller = ArenaScreenController;

// A path that leads nowhere gives an empty Ref, so the caller must test the result before using
// it.
template <class T>
Ref<T> Bound(const Widget& root, std::string_view path) {
    const Widget found = root.Find(path);
    return found ? Ref<T>(found) : Ref<T>();
}

void SetText(const Ref<Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

bool IsOfflineBackend() { return GameServices::IsOffline(); }

}  // namespace

QV_COMPONENT(ArenaScreenController);

std::string Controller::BuildRankContext(int rank) {
    return ArenaHubTexts::BuildRankContext(rank, LadderManager::TotalPlayers);
}

int Controller::NextTierThreshold(int rank) { return ArenaHubTexts::NextTierThreshold(rank); }

Color Controller::GetRankColor(int rank) {
    // The bounds are inclusive: rank 10 is still HighTier, 11 and 100 are MidTier, and 101 is
    // LowTier.
    if (rank < 11) return HighTier;
    return rank <= 100 ? MidTier : LowTier;
}

void Controller::OnCreate() { BindScene(); }

// Runs from OnCreate, so the Refs are in place before OnFirstFrame wires the buttons and fills the
// texts. Clearing _rows before collecting them lets it run again without doubling the opponent
// rows.
void Controller::BindScene() {
    const Widget root(this);
    _rankText = Bound<Text>(root, "RankPanel/RankForegroundText");
    _rankContextText = Bound<Text>(root, "RankPanel/RankContextText");
    _winsText = Bound<Text>(root, "RankPanel/StatValue_WINS");
    _lossesText = Bound<Text>(root, "RankPanel/StatValue_LOSSES");
    _attemptsText = Bound<Text>(root, "RankPanel/StatValue_DAILY ATTEMPTS");
    _infoButton = Bound<Button>(root, "RankPanel/InfoButton");
    _defensePowerText = Bound<Text>(root, "DefensePanel/TeamPowerBox/TeamPowerText");
    _editTeamButton = Bound<Button>(root, "DefensePanel/EditTeamButton");
    _refreshButton = Bound<Button>(root, "OpponentsPanel/RefreshButton");
    // The label is looked up among inactive children too, so a label hidden in the layout is still
    // found.
    if (const Widget refresh = root.Find("OpponentsPanel/RefreshButton"))
        _refreshLabel = refresh->GetComponentInChildren<Text>(Inactive::Include);
    _leaderboardButton = Bound<Button>(root, "LeaderboardButton");
    _backButton = Bound<Button>(root, "BackButton");
    _homeButton = Bound<Button>(root, "HomeButton");
    _gemText = Bound<Text>(root, "GemChip/Label");
    _goldText = Bound<Text>(root, "CoinChip/Label");
    for (auto [path, plus] : {std::pair{"GemChip/Plus", &_gemPlus}, std::pair{"CoinChip/Plus", &_coinPlus}}) {
        // With hands back a Button by reference, so only the element itself has to exist in the
        // layout.
        if (const Widget found = root.Find(path)) *plus = &found.With<Button>();
    }
    _rewardTitle = Bound<Text>(root, "OpponentsPanel/DailyRewardPanel/RewardTitle");
    _rewardSummary = Bound<Text>(root, "OpponentsPanel/DailyRewardPanel/Rewards");
    _grantedTimer = Bound<Text>(root, "OpponentsPanel/DailyRewardPanel/GrantedTimer");
    _viewTiersButton = Bound<Button>(root, "OpponentsPanel/DailyRewardPanel/ViewTiersButton");
    _rewardGemIcon = Bound<Image>(root, "OpponentsPanel/DailyRewardPanel/RewardGemIcon");
    for (int n = 1; n <= 3; ++n) {
        const Widget slot = root.Find(fmt::format("DefensePanel/DefenseSlot{}", n));
        if (!slot) continue;
        _defenseSlots[n - 1] = GetOrCreatePortraitImage(slot);
        for (const char* mark : {"LayerLabSlotBorder", "Plus", "EmptyIcon"}) slot.Find(mark).Active(false);
    }
    // A label of nothing but whitespace does not count as idle text. In that case the member keeps
    // its default.
    if (_refreshLabel && _refreshLabel->GetText().find_first_not_of(" \t\r\n") != std::string::npos)
        _refreshButtonIdleText = _refreshLabel->GetText();
    _rows.clear();
    for (int n = 1; n <= 3; ++n) {
        const Widget go = root.Find(fmt::format("OpponentsPanel/OpponentRow_0{}", n));
        if (!go) continue;
        Row row{.go = go,
                .rankShield = Bound<Image>(go, "RankShield"),
                .name = Bound<Text>(go, "NameText"),
                .power = Bound<Text>(go, "PowerText"),
                .difficulty = Bound<Text>(go, "DifficultyLabel"),
                .attack = Bound<Button>(go, "AttackButton")};
        for (int i = 0; i < 3; ++i) {
            if (const Widget slot = go.Find(fmt::format("HeroSlot_0{}", i + 1)))
                row.heroSlots[i] = GetOrCreatePortraitImage(slot);
            row.pips[i] = Bound<Image>(go, fmt::format("DifficultyPip_{}", i));
        }
        _rows.push_back(row);
        // Rows start hidden, so that placeholder content in the layout does not pass for an
        // opponent.
        go.Active(false);
    }
}

// The order matters. The offline merge and the gem sprite must come before RefreshAll, which shows
// the results of both. Claiming comes after it and refreshes the screen again only if there were
// rewards.
void Controller::OnFirstFrame() {
    EnsurePolishedRuntimeLayout();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (profile && IsOfflineBackend()) {
        PvPManager::RefreshDailyAttacks(*profile);
        PvPManager::MergePrefsIntoProfile(*profile);
    }
    if (const ShopIconRegistry* icons = ShopIconRegistry::Load(); icons && !icons->gemIcon.empty())
        _gemSprite = Assets::LoadSprite(icons->gemIcon);
    WireButtons();
    UpdateCurrencyChips();
    RefreshAll();
    ClaimPendingLadderRewards();
    StartRoutine(RelayoutNextFrame());
}

// Serves OnFirstFrame and CheckLayoutChange, which both lay out at once and then once more here,
// as the sizes that the layout reads can still settle after the current frame.
Routine Controller::RelayoutNextFrame() {
    co_await NextFrame();
    EnsurePolishedRuntimeLayout();
}

void Controller::WireButtons() {
    const auto wire = [this](const Ref<Button>& button, void (Controller::*action)()) {
        if (button) button->SetHandler(this, action);
    };
    wire(_refreshButton, &Controller::RefreshOpponents);
    wire(_editTeamButton, &Controller::OpenDefenseSetup);
    wire(_leaderboardButton, &Controller::OpenLeaderboard);
    wire(_viewTiersButton, &Controller::OpenTiers);
    wire(_infoButton, &Controller::OpenTiers);
    wire(_backButton, &Controller::GoBack);
    wire(_homeButton, &Controller::GoHome);
    wire(_gemPlus, &Controller::OpenShop);
    wire(_coinPlus, &Controller::OpenShop);
}

void Controller::OnEnable() {
    // Unsubscribing first leaves exactly one subscription, however often the screen is enabled.
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    LadderManager::ArenaStateChanged().Subscribe(this, &Controller::HandleArenaStateChanged);
}

void Controller::OnDisable() {
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    // A queued refresh does not carry over to the next time the screen is enabled.
    _opponentRefreshQueued = false;
}

// Cheap enough for each frame, because all three calls compare with a remembered value and touch
// the widgets only when it differs.
void Controller::Update() {
    UpdateGrantedTimer();
    UpdateCurrencyChips();
    CheckLayoutChange();
}

void Controller::RefreshAll() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::Instance() || !profile) return;
    // Tells whether the wins, losses and attempts may be shown as fact. Online that depends on
    // LadderManager having the arena state. Offline the local profile is the source, so they count
    // as known once the daily attacks are refreshed.
    bool known = LadderManager::HasAuthoritativeArenaState();
    if (IsOfflineBackend()) {
        PvPManager::RefreshDailyAttacks(*profile);
        known = true;
    }
    // A live rank counts only from 1 up. With CurrentRank at 0 and a stored ladderRank of 240, the
    // screen shows 240.
    const int rank = LadderManager::CurrentRank >= 1 ? LadderManager::CurrentRank : profile->ladderRank;
    RefreshRecord(*profile, known);
    UpdateRankHero(rank);
    UpdateRewardStrip(rank);
    RefreshOpponents();
    RefreshDefenseTeam();
    // The power is computed from the profile itself, so it is shown even while the record still
    // reads as dashes.
    RefreshDefensePower(*profile, true);
}

// Unknown counts become dashes, but the daily maximum is shown either way: with a maximum of 10
// the text is "7 / 10" when known and "-- / 10" when not.
void Controller::RefreshRecord(const PlayerProfile& profile, bool known) {
    SetText(_winsText, known ? std::to_string(profile.pvpWins) : "--");
    SetText(_lossesText, known ? std::to_string(profile.pvpLosses) : "--");
    const int max = PvPManager::MaxDailyAttacksToday(&profile);
    SetText(_attemptsText, known ? fmt::format("{} / {}", profile.pvpDailyAttacks, max) : fmt::format("-- / {}", max));
}

void Controller::RefreshDefensePower(const PlayerProfile& profile, bool known) {
    // When not known, the text keeps what it showed before. There are no dashes here, unlike in
    // RefreshRecord.
    if (known) SetText(_defensePowerText, Grouped(PvPManager::ComputePlayerDefensePower(profile)));
}

void Controller::UpdateRankHero(int rank) {
    SetText(_rankText, ArenaHubTexts::RankText(rank, LadderManager::TotalPlayers));
    SetText(_rankContextText, BuildRankContext(rank));
}

void Controller::UpdateRewardStrip(int rank) {
    // A rank below 1 is not looked up at all, and both texts are then built from an empty reward.
    const std::optional<PendingLadderReward> reward =
        rank < 1 ? std::nullopt : LadderRewardTiers::ForRank(rank, std::string());
    SetText(_rewardTitle, ArenaHubTexts::RewardTitle(reward));
    SetText(_rewardSummary, ArenaHubTexts::RewardSummary(reward));
    if (_rewardGemIcon && _gemSprite) {
        _rewardGemIcon->SetSprite(_gemSprite);
        _rewardGemIcon->SetPreserveAspect(true);
    }
    if (_viewTiersButton) _viewTiersButton->SetInteractable(true);
}

void Controller::UpdateGrantedTimer() {
    const DateTime now = Clock::UtcNow();
    // Counts to the next midnight in UTC, not in local time, and drops the fraction. At 22:30:00
    // UTC this gives 5400. The result is never negative, so the initial -1 lets the first call
    // write the text.
    const int seconds = static_cast<int>((now.Date().AddDays(1) - now).TotalSeconds());
    if (seconds == _lastGrantedSecond) return;
    _lastGrantedSecond = seconds;
    SetText(_grantedTimer, ArenaHubTexts::GrantedIn(seconds));
}

void Controller::UpdateCurrencyChips() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    if (profile->gems != _lastGems) {
        _lastGems = profile->gems;
        SetText(_gemText, Grouped(profile->gems));
    }
    if (profile->gold != _lastGold) {
        _lastGold = profile->gold;
        SetText(_goldText, Grouped(profile->gold));
    }
}

void Controller::RefreshDefenseTeam() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    for (size_t i = 0; i < _defenseSlots.size(); ++i) {
        // A team shorter than the slots is fine: with two saved heroes, the third slot gets an
        // empty id and is shown as empty.
        const std::string heroId = profile && i < profile->pvpDefenseTeam.size() ? profile->pvpDefenseTeam[i] : "";
        SetHeroSlot(_defenseSlots[i], heroId.empty() ? nullptr : HeroDatabase::GetById(heroId));
    }
}

// Puts a slot into one of three states. Without a hero, the border, plus and empty icon show and
// an earlier tile is hidden. With a hero, a full tile covers the slot and the portrait image stays
// transparent. If no tile can be made, the portrait image shows the hero's picture instead.
void Controller::SetHeroSlot(const Ref<Image>& portrait, const HeroData* hero) {
    if (!portrait) return;
    const Widget slot = Widget(portrait).Parent();
    if (!hero) {
        slot.Find("HeroCardAvatar").Active(false);
        slot.Find("LayerLabSlotBorder").Active(true);
        SetPortraitImage(portrait, Sprite());
        return;
    }
    portrait->SetSprite(Sprite());
    portrait->SetAlpha(0);
    for (const char* mark : {"LayerLabSlotBorder", "Plus", "EmptyIcon"}) slot.Find(mark).Active(false);
    // The old tile goes before the new one is made. Otherwise each refresh would add another tile
    // to the slot.
    slot.Find("HeroCardAvatar").Destroy();
    const Widget tile = HeroTiles::CreateHeroTileNoStats(hero, slot, true);
    if (!tile) {
        SetPortraitImage(portrait, Assets::LoadSprite(hero->portrait));
        return;
    }
    // This name is how the next call finds the tile to hide or destroy, so it must match the
    // lookups above.
    tile->SetName("HeroCardAvatar");
    const Vec2 size = slot->Size();
    // An axis that has no size yet counts as 90. The smaller ratio decides, which keeps the tile's
    // proportions. For example, a 98 by 98 slot and a 196 by 245 tile give 0.5 and 0.4, and the
    // final scale is 1.3 * 0.4 = 0.52.
    const float w = size.x > 0 ? size.x / HeroTiles::kSize.x : 90.0f / HeroTiles::kSize.x;
    const float h = size.y > 0 ? size.y / HeroTiles::kSize.y : 90.0f / HeroTiles::kSize.y;
    tile.Scale(1.3f * std::min(w, h));
}

void Controller::SetPortraitImage(const Ref<Image>& image, const Sprite& sprite) {
    if (!image) return;
    image->SetType(ImageType::Simple);
    image->SetPreserveAspect(true);
    image->SetCatchesTaps(false);
    image->SetSprite(sprite);
    // Without a sprite the image is made fully transparent, and the plus and empty icon below take
    // its place.
    image->SetColor(kWhite.WithAlpha(sprite ? 1.0f : 0.0f));
    const Widget slot = Widget(image).Parent();
    slot.Find("Plus").Active(!sprite);
    slot.Find("EmptyIcon").Active(!sprite);
}

// Reuses the slot's Portrait child or adds one, so repeated binding does not pile up children. The
// image starts transparent and becomes visible only through SetPortraitImage.
Ref<Image> Controller::GetOrCreatePortraitImage(const Widget& slot) {
    Widget portrait = slot.Find("Portrait");
    if (!portrait) portrait = slot.Add("Portrait");
    // The margin of 9 on each side leaves an 80 by 80 portrait in a 98 by 98 slot.
    portrait.Stretch({9, 9, 9, 9}).Scale(1);
    Image& image = portrait.With<Image>();
    image.SetType(ImageType::Simple);
    image.SetPreserveAspect(true);
    image.SetCatchesTaps(false);
    image.SetColor(kWhite.WithAlpha(0));
    // A newly added portrait would otherwise come after the border among the slot's children.
    if (const Widget border = slot.Find("LayerLabSlotBorder")) portrait->SetSiblingIndex(border->SiblingIndex());
    return &image;
}

Task<> Controller::ClaimPendingLadderRewards() {
    const std::vector<PendingLadderReward> rewards = co_await LadderManager::ClaimPendingRewards();
    // The screen can be gone by the time the claim returns, so no member may be touched before
    // this check.
    if (rewards.empty() || !IsAlive()) co_return;
    LadderRewardPopup::Show(rewards);
    RefreshAll();
}

void Controller::OpenTiers() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Picks the rank as RefreshAll does, but falls back to 0 when there is no profile, so the
    // popup can still open.
    const int rank = LadderManager::CurrentRank >= 1 ? LadderManager::CurrentRank : (profile ? profile->ladderRank : 0);
    ArenaTiersPopup::Show(rank);
}

void Controller::OpenDefenseSetup() {
    // The panel outlives a scene load, and this screen with it.
    ArenaDefensePanel::Show([self = Ref<Controller>(this)] {
        if (self) self->RefreshAll();
    });
}

void Controller::OpenLeaderboard() { ArenaLeaderboardPanel::Show(); }

void Controller::GoBack() {
    AudioManager::PlayButtonClick();
    SceneLoader::GoToGameModes();
}

void Controller::GoHome() {
    AudioManager::PlayButtonClick();
    SceneLoader::LoadScene(SceneLoader::SCENE_MAINMENU);
}

void Controller::OpenShop() {
    AudioManager::PlayButtonClick();
    SceneLoader::LoadScene(SceneLoader::SCENE_SHOP);
}

}  // namespace qv::legacy
