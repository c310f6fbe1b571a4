/*
 * Builds a row of faction cards, keeps one of them selected, and lets the enter button follow what
 * the profile allows for that faction. An applied server profile, a tap on a card and the refresh
 * on the first frame all end in UpdateSelectionVisuals, which reads the profile anew. Entering
 * hands the faction's chapter to CampaignContext before the stage map loads. A routine started on
 * the first frame fades the screen in, then retries the guided intro until it is shown or no
 * longer owed.
 */
#include "campaign/factions/qv_faction_campaign_select_controller.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/log.h"
#include "campaign/campaign_context.h"
#include "campaign/factions/faction_card_view.h"
#include "campaign/factions/faction_screen_layout.h"
#include "campaign/factions/faction_spec.h"
#include "campaign/factions/faction_status.h"
#include "campaign/factions/war_orders_panel.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/profile/player_profile.h"
#include "engine/tween/tween.h"
#include "platform/prefs.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/resource_bar.h"
#include "ui/common/toast.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

namespace Intro = FactionTalentOnboarding;
using Controller = QVFactionCampaignSelectController;
using FactionSpecs::Entry;

// The beginning of FactionCampaignIntroSequenceId without its version, so hiding by prefix doesn't
// depend on the version.
constexpr const char* kIntroSequencePrefix = "faction_campaign_intro";
constexpr float CardCenterSpacing = 466;
constexpr float kFadeInSeconds = 0.22f;
constexpr float kIntroRetrySeconds = 0.2f;

bool IsIntroShowing() { return TutorialPopup::IsShowingSequence(Controller::FactionCampaignIntroSequenceId); }
bool IntroAwaits(const char* action) {
    return TutorialPopup::IsAwaitingAction(Controller::FactionCampaignIntroSequenceId, action);
}

// Steps one and three go on at a tap anywhere. Steps two and four wait for an action, under the
// same names that OnCardTapped and EnterSelectedCampaign check with IntroAwaits.
std::vector<TutorialStep> IntroSteps(const WarOrdersPanel& panel, const FactionCardView& card, const Widget& enter) {
    return {
        {.message = "Faction battles use <color=#FFD64A>4 shared WAR ORDERS</color>, not Campaign Energy. One Order "
                    "returns every 6 hours; losses and failed checks spend none.",
         .highlight = panel.indicator,
         .highlightSize = 320,
         .tapAnywhereToAdvance = true},
        {.message = "Choose a banner. Every selected hero must be an <color=#FFD64A>owned member of that "
                    "faction</color>.",
         .highlight = card,
         .highlightSize = 410,
         .advanceOnAction = Intro::BannerSelectedAction,
         .requiredButton = card.button,
         .dialogScale = 0.65f},  // to fit between the title and the tall card
        {.message = "Your first Faction victory grants 1 token. Core grants another every 4 verified wins; Ascendant "
                    "grants 1 Exalted token every 2 verified wins. Your first Stage 10 win each week grants 1 extra.",
         .highlight = panel.bonusLine,
         .highlightSize = 290,
         .tapAnywhereToAdvance = true},
        {.message = "Faction stages are elite content. Stage 10 reaches <color=#FFD64A>Campaign 9-10</color> "
                    "difficulty. Enter when you're ready.",
         .highlight = enter,
         .highlightSize = 300,
         .advanceOnAction = Intro::CampaignEnteredAction,
         .requiredButton = enter},
    };
}

}  // namespace

QV_COMPONENT(QVFactionCampaignSelectController);

void Controller::OnCreate() {
    _selectedIndex = FactionSpecs::IndexOf(Prefs::GetString(SelectedFactionPrefsKey));
    TopBar::Wire(_topBar, "CHOOSE A FACTION", this, SceneLoader::GoToGameModes);
    _topBar["ResourceBar"].With<ResourceBar>().DropArenaCounter();
    Widget(_safeRoot).With<FactionScreenLayout>().Setup(_topBar, _cardRow.Parent(), _cardRow);
    BuildCards();
    // Comes after BuildCards, because it draws only the cards already in _cards.
    Redraw();
    GameServices::AuthoritativeProfileApplied().Subscribe(this, [this] {
        if (IsActiveAndEnabled()) Redraw();
    });
    Track("faction_campaign_selector_opened", "open");
}

void Controller::OnFirstFrame() {
    RefreshTrustedFactionStateAsync();
    RestartRoutine(_factionIntroRoutine, FadeInThenIntroduce());
}

void Controller::OnDisable() {
    // A refresh still waiting holds the old number, so it stops before drawing even if the screen
    // has been enabled again by then.
    ++_viewGeneration;
    _factionIntroRoutine.Stop();
    TutorialPopup::HideIfSequenceStartsWith(kIntroSequencePrefix, "scene_changed");
}

void Controller::BuildCards() {
    const auto& factions = FactionSpecs::All();
    // Half of the last index, which centres the row on x = 0. With four factions it is 1.5, and
    // the cards stand at -699, -233, 233 and 699.
    const float middle = static_cast<float>(Count(factions) - 1) / 2;
    for (int index = 0; index < Count(factions); ++index) {
        const Ref<FactionCardView> card =
            _cardRow.AddTemplate("FactionCard").Position({(static_cast<float>(index) - middle) * CardCenterSpacing, 0});
        card->Setup(factions[index]);
        // The index is captured by value, since the loop is long over when a tap comes. It counts
        // in _cards and in FactionSpecs::All() alike, so both must keep the same order.
        card->button->SetHandler(this, [this, index] { OnCardTapped(index); });
        _cards.push_back(card);
    }
}

const FactionSpec& Controller::Selected() const { return FactionSpecs::All()[_selectedIndex]; }

// While the intro is showing, a tap counts only at the banner step, and only for a faction of
// which the player owns a hero. Otherwise the selection stays as it was.
void Controller::OnCardTapped(int index) {
    if (IsIntroShowing()) {
        if (!IntroAwaits(Intro::BannerSelectedAction)) return;
        const auto player = GameServices::Player();
        if (!player || !FactionSpecs::ProfileOwnsFactionHero(*player, FactionSpecs::All()[index]))
            return Toast::Show("Choose a faction matching one of your unlocked heroes.", 3);
    }
    // Compared before SelectFaction overwrites the index. A tap on the card already selected still
    // clicks and is reported to the intro, but isn't tracked as a new selection.
    const bool changed = index != _selectedIndex;
    SelectFaction(index);
    AudioManager::PlayButtonClick();
    Intro::NotifyBannerSelected();
    if (changed) Track("faction_campaign_selected", "select");
}

void Controller::SelectFaction(int index) {
    _selectedIndex = index;
    // Selected() already follows the new index here. Storing the id and not the index keeps the
    // choice right if the factions are ever reordered.
    Prefs::SetString(SelectedFactionPrefsKey, Selected().id);
    Prefs::Save();
    UpdateSelectionVisuals();
}

void Controller::Redraw() {
    _statusPanel->UpdateWarOrdersVisuals();
    UpdateSelectionVisuals();
}

void Controller::UpdateSelectionVisuals() {
    const auto player = GameServices::Player();
    for (int index = 0; index < Count(_cards); ++index) {
        const FactionTokenProgress progress =
            FactionStatus::ResolveTokenProgress(player.get(), FactionSpecs::All()[index]);
        _cards[index]->Show(index == _selectedIndex, FactionStatus::ProgressText(progress));
    }
    // The button's state, picture and label all come from this one value, so they can't disagree.
    // EnterSelectedCampaign works it out again at the tap, as the profile may have changed since
    // the last drawing.
    const Entry entry = FactionSpecs::EntryFor(player.get(), Selected());
    const bool canEnter = entry == Entry::Open;
    _ctaButton.Interactable(canEnter).Sliced(canEnter ? "ui/button_ornate_yellow" : "ui/button_dark");
    _ctaButton["Label"]
        .SetText(FactionSpecs::EntryLabel(entry, Selected()))
        .Tint(canEnter ? Color{0.22f, 0.1f, 0.02f, 1} : Color{1, 0.92f, 0.66f, 1});
}

// All the checks and the loading of the chapter come first, so an early return leaves
// CampaignContext and the intro as they were.
void Controller::EnterSelectedCampaign() {
    const Entry entry = FactionSpecs::EntryFor(GameServices::Player().get(), Selected());
    if (entry == Entry::NoHero) Toast::Show(Selected().missingHeroLabel, 3);
    if (entry != Entry::Open || SceneLoader::IsLoading()) return;
    // An intro on screen lets the player through only at its last step, so the earlier ones can't
    // be skipped with this button.
    if (Intro::IsFactionIntroPending() && IsIntroShowing() && !IntroAwaits(Intro::CampaignEnteredAction)) return;

    const std::string path = FactionCampaignProgression::ChapterAssetPath(Selected().chapter);
    const ChapterData* chapter = ChapterData::Load(path);
    if (!chapter) return Log::Error("[FactionCampaigns] Missing chapter asset at {}", path);

    AudioManager::PlayButtonClick();
    Track("faction_campaign_entered", "enter");
    Intro::NotifyCampaignEntered();
    // Hidden here, after the entry is reported, the popup closes with the reason "handoff" and not
    // with the "scene_changed" of OnDisable.
    TutorialPopup::HideIfSequenceStartsWith(kIntroSequencePrefix, "handoff");
    CampaignContext::SelectChapter(chapter);
    CampaignContext::SetStageSelectReturnScene(SceneLoader::SCENE_FACTIONS);
    SceneLoader::GoToStageSelect();
}

// Notes the account and the view generation before the wait, to compare them afterwards. A failed
// refresh still redraws, and is tracked as "deferred".
Task<> Controller::RefreshTrustedFactionStateAsync() {
    const AccountFence fence = AccountFence::Capture();
    const int viewGeneration = _viewGeneration;
    if (!fence.IsCurrent()) co_return;

    bool refreshed = false;
    try {
        refreshed = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
    } catch (const std::exception& fault) {
        Log::Warning("[FactionCampaigns] Trusted state refresh failed: {}", fault.what());
    }
    // During the wait the screen may have been destroyed, disabled, or disabled and enabled again,
    // and the account may have changed. IsAlive is asked first, since the other checks use the
    // component itself.
    if (!IsAlive() || !IsActiveAndEnabled() || viewGeneration != _viewGeneration || !fence.IsCurrent()) co_return;
    Redraw();
    Track("faction_war_orders_refreshed", refreshed ? "success" : "deferred");
}

// Reports the faction selected at the moment of the call, so a change of selection must be made
// before it is tracked. Without a player it sends 0 orders and the default cap of 4.
void Controller::Track(std::string_view eventName, std::string_view action) const {
    const auto player = GameServices::Player();
    const FactionTokenProgress progress = FactionStatus::ResolveTokenProgress(player.get(), Selected());
    AnalyticsTracker::Track(
        eventName,
        {{"action", action},
         {"faction_id", Selected().id},
         {"hero_id", Selected().heroId},
         {"campaign_stages_available", FactionFeatureGate::IsAvailable()},
         {"trusted_main_4_10_unlock", player && FactionCampaignProgression::HasTrustedMainCampaignUnlock(*player)},
         {"faction_campaign_enabled", player && player->factionCampaignEnabled},
         {"faction_orders", player ? player->factionOrders : 0},
         {"faction_orders_cap", player ? player->maxFactionOrders : FactionStatus::kMaxWarOrders},
         {"token_wins", progress.winsTowardNext},
         {"token_wins_required", progress.winsRequired},
         {"editor_preview", false},
         {"source", "game_modes_factions"}});
}

Routine Controller::FadeInThenIntroduce() {
    // Unscaled time lets the fade finish even when the game's time is slowed or stopped.
    co_await Animate(kFadeInSeconds, [this](float progress) { _safeRoot->SetAlpha(progress); }, TimeBase::Unscaled);
    co_await FactionCampaignIntroRoutine();
}

Routine Controller::FactionCampaignIntroRoutine() {
    co_await Frames(2);
    // Access to the factions may arrive with the server's profile, so an unknown stage is worth waiting on.
    constexpr Intro::Stage kOwed = Intro::Stage::FactionIntroPending;
    // Tries at once and then every 0.2 real seconds. Any known stage other than
    // FactionIntroPending ends the loop.
    while (!TryShowIntro() && Intro::TryGetCurrentStage().value_or(kOwed) == kOwed)
        co_await RealSeconds(kIntroRetrySeconds);
}

// False means "not yet": nothing has been presented, though the selection may have moved, and the
// routine asks again.
bool Controller::TryShowIntro() {
    const std::optional<AccountFence> fence = Intro::TryCaptureFactionIntro();
    if (!fence) return false;
    const int index = FactionSpecs::FindOwnedFactionIndex(*fence->profile, _selectedIndex);
    if (index < 0) return false;
    // The second step asks for a tap on this very card, and OnCardTapped refuses a faction without
    // an owned hero. The selection must move before the button is tested below, because
    // SelectFaction also updates whether the button can be pressed.
    if (index != _selectedIndex) SelectFaction(index);
    if (!Intro::PresentationSurfaceIsClear() || !_ctaButton.With<Button>().IsInteractable()) return false;

    // Brings the positions up to date before the popup points at the panel, the card and the
    // button.
    Layout::Update();
    Intro::NotifyPresentationStarted(*fence);
    TutorialPopup::ShowGuide(FactionCampaignIntroSequenceId, IntroSteps(*_statusPanel, *_cards[index], _ctaButton));
    return true;
}

}  // namespace qv
