/*
 * Fills the ladder screen from the player's profile and LadderManager's shared rank, and turns its
 * buttons into panels, popups and scene changes. OnFirstFrame wires the buttons and runs
 * RefreshAll, which writes what is known at once and starts LoadOpponents without waiting for it.
 * That coroutine shows the rank again when the entries arrive and then rebuilds the cards.
 * _opponentsLoading keeps a second load from starting beside the first, and the load checks after
 * its awaits that the screen and the session it began with are still current. ArenaStateChanged
 * events refresh just the record and the attacks left.
 */
#include "arena/legacy/pvp_screen_controller.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/ladder_attack_start.h"
#include "arena/ladder_manager.h"
#include "arena/legacy/pvp_leaderboard_panel.h"
#include "arena/legacy/pvp_opponent_card.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_hub_texts.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "arena/ui/arena_tiers_popup.h"
#include "arena/ui/ladder_reward_popup.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/assets/assets.h"
#include "shop/rules/shop_icon_registry.h"
#include "ui/common/toast.h"

namespace qv::legacy {
namespace {

using Controller = PvPScreenController;

// An empty reference is skipped, so a layout may leave out a text without its callers having to
// check.
void SetText(const Ref<Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// Offline play counts as known. Online, wins, losses and attacks show "--" until LadderManager
// holds authoritative state, so that stale profile numbers are not shown as facts.
bool KnowsLadderState() { return GameServices::IsOffline() || LadderManager::HasAuthoritativeArenaState(); }

// LadderManager's rank wins when it is at least 1; otherwise the rank stored in the profile is
// used. With CurrentRank 0 and ladderRank 57 the result is 57. A result below 1 means unranked to
// the callers.
int RankOf(const PlayerProfile* profile) {
    if (LadderManager::CurrentRank >= 1) return LadderManager::CurrentRank;
    return profile ? profile->ladderRank : 0;
}

}  // namespace

QV_COMPONENT(PvPScreenController);

// Compares the objects themselves as well as the player id, so a replaced profile or backend ends
// the request even if the id is the same. The instance comparison must stay ahead of
// services->CurrentPlayer(), because after an await the old services pointer may be followed only
// if it is still the live instance.
bool Controller::LegacyArenaRequestContextIsCurrent(const GameServices* services,
                                                    const std::shared_ptr<PlayerProfile>& profile,
                                                    const std::shared_ptr<IBackendService>& backend) {
    return services && backend && profile && GameServices::Instance() == services &&
           services->CurrentPlayer() == profile && services->Backend() == backend &&
           backend->PlayerId() == profile->playerId;
}

std::string Controller::AttacksText(int attacksLeft, int max, bool known) {
    if (!known) return fmt::format("-- / {}", max);
    // Clamped to the day's limit: with a max of 5, 7 left prints "5 / 5" and -1 prints "0 / 5".
    // std::clamp needs max to be zero or more.
    return fmt::format("{} / {}", std::clamp(attacksLeft, 0, max), max);
}

void Controller::SetRewardSlot(const Ref<Image>& icon, const Ref<Text>& text, const Sprite& picture, bool show,
                               const std::string& amount) {
    if (icon) {
        // A slot without a picture hides its icon but can still show its amount, since the text
        // below depends on show alone.
        Widget(icon).Active(show && picture);
        if (show && picture) {
            icon->SetSprite(picture);
            icon->SetPreserveAspect(true);
        }
    }
    if (text) {
        Widget(text).Active(show);
        text->SetText(amount);
    }
}

void Controller::OnFirstFrame() {
    // The instance is tested before Player() is asked for, a pattern the other methods repeat.
    // Without a profile the wiring below still takes place.
    if (const std::shared_ptr<PlayerProfile> profile = GameServices::Instance() ? GameServices::Player() : nullptr) {
        PvPManager::RefreshDailyAttacks(*profile);
        PvPManager::MergePrefsIntoProfile(*profile);
    }
    if (refreshOpponentsButton) {
        _refreshOpponentsLabel = Widget(refreshOpponentsButton)->GetComponentInChildren<Text>(Inactive::Include);
        // A label that is blank or just whitespace keeps the default "REFRESH". The idle text has
        // to be read before RefreshAll below, because a load overwrites the label with
        // "REFRESHING...".
        if (_refreshOpponentsLabel &&
            _refreshOpponentsLabel->GetText().find_first_not_of(" \t\r\n") != std::string::npos)
            _refreshOpponentsIdleLabel = _refreshOpponentsLabel->GetText();
        refreshOpponentsButton->OnClick().Subscribe(this, &Controller::RefreshOpponents);
    }
    if (editDefenseButton) editDefenseButton->OnClick().Subscribe(this, &Controller::OpenDefenseSetup);
    if (openLeaderboardButton) openLeaderboardButton->OnClick().Subscribe(this, &Controller::OpenLeaderboard);
    if (claimRewardButton) claimRewardButton->OnClick().Subscribe(this, &Controller::OnClaimDailyReward);
    if (backButton) backButton->OnClick().Subscribe(this, &Controller::GoBack);
    defenseSetupPanel.Active(false);
    leaderboardPanel.Active(false);
    RefreshAll();
    // Started after the first fill of the screen. If rewards come back, it runs RefreshAll a
    // second time.
    ClaimPendingLadderRewards();
}

void Controller::OnEnable() {
    // Removing the subscription first means that enabling the component again cannot leave two
    // handlers for one event.
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    LadderManager::ArenaStateChanged().Subscribe(this, &Controller::HandleArenaStateChanged);
}

void Controller::OnDisable() { LadderManager::ArenaStateChanged().Unsubscribe(Owner(this)); }

void Controller::Update() { UpdateNextResetText(); }

// The daily attacks are refreshed before ShowRank, which prints the profile's count.
// RefreshOpponents only starts a load, so the defence and team power are written without waiting
// for the entries.
void Controller::RefreshAll() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Instance() ? GameServices::Player() : nullptr;
    if (!profile) return;
    PvPManager::RefreshDailyAttacks(*profile);
    SetText(ratingText, std::to_string(profile->pvpRating));
    ShowRank(profile.get());
    RefreshOpponents();
    RefreshDefenseTeam();
    SetText(teamPowerText, Grouped(PvPManager::ComputePlayerDefensePower(*profile)));
}

// The rank is worked out once and handed on, so the rank text, the reward strip and the hero line
// agree with each other.
void Controller::ShowRank(const PlayerProfile* profile) {
    const int rank = RankOf(profile);
    SetText(rankText, rank < 1 ? "Unranked" : fmt::format("#{}", rank));
    RefreshPlayerStats(profile);
    UpdateRewardStrip(rank);
    UpdateRankHero(rank);
}

void Controller::RefreshPlayerStats(const PlayerProfile* profile) {
    if (!profile) return;
    const bool known = KnowsLadderState();
    SetText(winsText, known ? std::to_string(profile->pvpWins) : "--");
    SetText(lossesText, known ? std::to_string(profile->pvpLosses) : "--");
    SetText(attacksRemainingText,
            AttacksText(profile->pvpDailyAttacks, PvPManager::MaxDailyAttacksToday(profile), known));
}

void Controller::UpdateRankHero(int rank) {
    SetText(rankHeroText, ArenaHubTexts::RankText(rank, LadderManager::TotalPlayers));
    SetText(rankContextText, ArenaHubTexts::BuildRankContext(rank, LadderManager::TotalPlayers));
}

void Controller::ResolveRewardSprites() {
    if (_spritesResolved) return;
    // Set before the loading, so the lookups run once per component and a picture that could not
    // be found is not looked up again. For each slot an override from the layout wins over the
    // registry, the item database or the fixed icon path.
    _spritesResolved = true;
    _cachedGems = gemsSpriteOverride;
    if (!_cachedGems) {
        if (const ShopIconRegistry* icons = ShopIconRegistry::Load(); icons && !icons->gemIcon.empty())
            _cachedGems = Assets::LoadSprite(icons->gemIcon);
    }
    _cachedShards = shardsSpriteOverride;
    if (!_cachedShards) {
        if (const ItemData* shard = ItemDatabase::GetByName("RelicShardEpic"); shard && !shard->icon.empty())
            _cachedShards = Assets::LoadSprite(shard->icon);
    }
    _cachedGear = gearSpriteOverride ? gearSpriteOverride : Assets::LoadSprite("icon/sword");
}

void Controller::UpdateRewardStrip(int rank) {
    ResolveRewardSprites();
    // Unranked players get no reward, which makes both amounts 0 and hides the gem and shard slots
    // while emptying their texts.
    const std::optional<PendingLadderReward> reward =
        rank >= 1 ? LadderRewardTiers::ForRank(rank, std::string()) : std::nullopt;
    SetText(claimRewardLabel, ArenaHubTexts::RewardTitle(reward));
    // Stays tappable even without a reward, because the button opens the tiers popup and does not
    // itself claim.
    if (claimRewardButton) claimRewardButton->SetInteractable(true);
    const int gems = reward ? reward->gems : 0;
    const int shards = reward ? reward->shardCount : 0;
    SetRewardSlot(rewardGemsIcon, rewardGemsText, _cachedGems, gems > 0, reward ? std::to_string(gems) : "");
    SetRewardSlot(rewardShardsIcon, rewardShardsText, _cachedShards, shards > 0, reward ? std::to_string(shards) : "");
    // show is false here, so the gear slot is hidden for every rank.
    SetRewardSlot(rewardGearIcon, rewardGearText, _cachedGear, false, "");
}

void Controller::UpdateNextResetText() {
    if (!nextResetText) return;
    const DateTime now = Clock::UtcNow();
    // Whole seconds until the next UTC midnight: at 23:59:30 this is 30, and exactly at midnight
    // it is 86400.
    const int seconds = static_cast<int>((now.Date().AddDays(1) - now).TotalSeconds());
    // Update calls this each frame; the text is rebuilt only when the second has changed.
    if (seconds == _lastResetSecond) return;
    _lastResetSecond = seconds;
    nextResetText->SetText(ArenaHubTexts::GrantedIn(seconds));
}

// Leaves rank, reward strip and opponents alone, so a state change during a load cannot start
// another one. A disabled screen ignores the event.
void Controller::HandleArenaStateChanged() {
    if (!IsActiveAndEnabled()) return;
    RefreshPlayerStats(GameServices::Instance() ? GameServices::Player().get() : nullptr);
}

void Controller::RefreshDefenseTeam() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Instance() ? GameServices::Player() : nullptr;
    if (!defenseSlotContainer || !profile) return;
    // Slots are matched to the team by child order. With five slots and a team of three, indexes 3
    // and 4 get an empty id and are drawn as empty.
    const std::vector<Node*> slots = defenseSlotContainer->Children();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Widget slot(slots[i]);
        const Ref<Image> portrait = slot.Find("Portrait") ? Ref<Image>(slot.Find("Portrait")) : Ref<Image>();
        const std::string id = i < profile->pvpDefenseTeam.size() ? profile->pvpDefenseTeam[i] : "";
        if (id.empty()) {
            // The portrait is hidden by zero alpha, not by switching it off, so the filled case
            // below has to set white again.
            if (portrait) portrait->SetColor(kWhite.WithAlpha(0));
            slot.Find("Empty").Active(true);
            continue;
        }
        const HeroData* hero = HeroDatabase::GetById(id);
        if (hero && portrait && !hero->portrait.empty()) {
            portrait->SetSprite(Assets::LoadSprite(hero->portrait));
            portrait->SetColor(kWhite);
            portrait->SetPreserveAspect(true);
        }
        slot.Find("Empty").Active(false);
    }
}

void Controller::RefreshOpponents() {
    // A call during a running load is dropped, not queued. The flag is cleared at the end of
    // LoadOpponents.
    if (!opponentContainer || opponentCardPrefab.empty() || _opponentsLoading) return;
    LoadOpponents();
}

Task<> Controller::LoadOpponents() {
    _opponentsLoading = true;
    SetOpponentRefreshFeedback(true);
    // The session is captured before the first await; everything that arrives later is measured
    // against these three values.
    const GameServices* services = GameServices::Instance();
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    // Captures by reference, which holds across the awaits because these locals live in the
    // coroutine's own frame.
    const auto stillCurrent = [&] {
        return IsAlive() && IsActiveAndEnabled() && LegacyArenaRequestContextIsCurrent(services, profile, backend);
    };
    try {
        bool go = true;
        // The defence metadata is sent ahead of the opponent request until it succeeds once. A
        // false result leaves the flag unset, so the next refresh tries again, and the opponents
        // are still fetched this time.
        if (!_defenseMetadataSyncedThisVisit) {
            const bool synced = co_await LadderManager::SyncDefenseTeamMetadataAsync();
            go = stillCurrent();
            if (go) _defenseMetadataSyncedThisVisit = synced;
        }
        if (go) {
            const std::vector<std::shared_ptr<LadderEntry>> entries = co_await LadderManager::GetAttackableOpponents();
            if (stillCurrent()) {
                ShowRank(GameServices::Player().get());
                // The old cards go only once the new entries are here, so they stay on screen
                // during the load and after a failed one.
                ClearOpponentCards();
                for (const std::shared_ptr<LadderEntry>& entry : entries) {
                    if (!entry) continue;
                    // The card is switched on before Setup runs, and a template without a
                    // PvPOpponentCard component is still added but left unfilled.
                    const Widget card = opponentContainer.AddTemplate(opponentCardPrefab).Active(true);
                    if (PvPOpponentCard* view = card->GetComponent<PvPOpponentCard>()) view->Setup(entry, this);
                }
            }
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Legacy opponent refresh failed: {}", fault.what());
        // The message is for a screen the player is still looking at; a closed or disabled one
        // gets just the log line.
        if (IsAlive() && IsActiveAndEnabled()) Toast::Show("Could not refresh opponents. Tap Refresh to retry.", 3);
    }
    // From here on members are written, which must not happen after the component is gone.
    if (!IsAlive()) co_return;
    // Cleared even when the screen is merely disabled or the session changed; otherwise
    // RefreshOpponents would refuse every later call.
    _opponentsLoading = false;
    // After a change of player or backend the cards on screen belong to the old session, so they
    // are removed instead of being made tappable again below.
    if (!LegacyArenaRequestContextIsCurrent(services, profile, backend)) ClearOpponentCards();
    SetOpponentRefreshFeedback(false);
}

void Controller::ClearOpponentCards() {
    if (!opponentContainer) return;
    // Works from its own list, last card first, so removing a card does not disturb the walk.
    const std::vector<Node*> cards = opponentContainer->Children();
    for (auto card = cards.rbegin(); card != cards.rend(); ++card) Widget(*card).Active(false).Destroy();
}

// Called with true and false around a load. Refresh, defence editing and the attack buttons are
// locked together, so the player cannot change the defence or start a fight from cards about to be
// replaced.
void Controller::SetOpponentRefreshFeedback(bool loading) {
    if (refreshOpponentsButton) refreshOpponentsButton->SetInteractable(!loading);
    if (editDefenseButton) editDefenseButton->SetInteractable(!loading);
    if (_refreshOpponentsLabel) _refreshOpponentsLabel->SetText(loading ? "REFRESHING..." : _refreshOpponentsIdleLabel);
    if (!opponentContainer) return;
    // Inactive cards are included, so that none comes back later with a locked button.
    for (PvPOpponentCard* card : opponentContainer->GetComponentsInChildren<PvPOpponentCard>(Inactive::Include)) {
        if (!card->attackButton) continue;
        card->attackButton->SetInteractable(!loading);
        if (card->attackButtonText) card->attackButtonText->SetText(loading ? "REFRESHING..." : "ATTACK");
    }
}

void Controller::OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Instance() ? GameServices::Player() : nullptr;
    // Both are needed: StartLadderAttack takes the profile by reference, so a missing one must
    // stop here.
    if (!entry || !profile) return;
    StartLadderAttack(*profile, entry);
}

Task<> Controller::ClaimPendingLadderRewards() {
    const std::vector<PendingLadderReward> rewards = co_await LadderManager::ClaimPendingRewards();
    // With nothing to claim there is no popup and no second refresh. The IsAlive test covers a
    // screen closed during the await.
    if (rewards.empty() || !IsAlive()) co_return;
    LadderRewardPopup::Show(rewards);
    // Shows the totals after the claim. If the first opponent load is still running, the refresh
    // inside leaves it alone and updates just the rest.
    RefreshAll();
}

// Opens the overview of the tiers at the player's rank. The claim itself runs in
// ClaimPendingLadderRewards when the screen starts.
void Controller::OnClaimDailyReward() {
    ArenaTiersPopup::Show(RankOf(GameServices::Instance() ? GameServices::Player().get() : nullptr));
}

void Controller::OpenDefenseSetup() { defenseSetupPanel.Active(true); }

void Controller::OpenLeaderboard() {
    if (!leaderboardPanel) return;
    // The panel is switched on before its Refresh, so the refresh runs on an active component.
    leaderboardPanel.Active(true);
    if (PvPLeaderboardPanel* panel = leaderboardPanel->GetComponent<PvPLeaderboardPanel>()) panel->Refresh();
}

void Controller::GoBack() {
    AudioManager::PlayButtonClick();
    SceneLoader::GoToGameModes();
}

}  // namespace qv::legacy
