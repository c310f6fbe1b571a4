// Keeps the Orrery true to the player: every number and label from the profile, the layout for the safe area, the
// rotation the wheel presents, and the focus and contract sections.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "engine/assets/assets.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_focus_selection.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_screen_texts.h"
#include "ui/common/resource_bar.h"

namespace qv {
namespace {

namespace Texts = RouletteScreenTexts;
using RouletteManager::RotationMetadata;

// Expects a fraction from 0 to 1 and does not clamp it. At 0.001 or less the bar is hidden
// altogether; otherwise its width is the share of maxWidth, so 0.25 of 400 gives 100.
void SetFill(const Widget& fill, float fraction, float maxWidth, float height) {
    if (!fill) return;
    fill.Active(fraction > 0.001f);
    fill.Size({fraction * maxWidth, height});
}

// Moves each channel 60 percent of the way to white, so dark rarity colours become readable as
// text: 0 becomes 0.6, 0.5 becomes 0.8 and 1 stays 1. The result is fully opaque whatever the
// alpha that came in.
Color Lighter(Color color) { return {1 - 0.4f * (1 - color.r), 1 - 0.4f * (1 - color.g), 1 - 0.4f * (1 - color.b), 1}; }

}  // namespace

// The one call that brings the whole screen up to date after a change of profile, stake or spin
// state. It works without a profile, showing zeros and base odds, and skips widgets that were not
// built. It is not a pure redraw: energy is ticked here, and RefreshFocusPanel can choose a
// default focus hero and save the profile.
void RouletteController::RefreshDynamic() {
    const auto profile = GameServices::Player();
    // Regeneration is settled before the energy is read below, so the counter shows the amount
    // after the tick.
    if (profile) EnergyManager::TickRegen();
    if (_goldText) _goldText.SetText(profile ? Texts::FormatNumber(profile->gold) : "0");
    if (_gemText) _gemText.SetText(profile ? Texts::FormatNumber(profile->gems) : "0");
    if (_energyText) _energyText.SetText(profile ? fmt::format("{}/{}", profile->energy, profile->maxEnergy) : "0/0");
    RefreshOrreryEssenceBalanceUi();
    if (_spinCostText) {
        const Texts::SpinCost cost = Texts::SpinCostFor(profile.get(), _stake);
        // With a gem beside it the text moves 10 to the right to leave room for the icon on its
        // left; without one it is centred.
        _spinCostText.SetText(cost.text).Position(cost.gemIcon ? Vec2{10, -34} : Vec2{0, -34});
        if (_spinCostIcon) _spinCostIcon.Active(cost.gemIcon);
    }
    if (const Ref<Text> label = _spinButtonText) {
        // An open request wins over a running spin when both flags are set, so the label reads
        // PREPARING... until the answer is in.
        const std::string_view words = _requestInFlight ? "PREPARING..." : _spinning ? "SUMMONING..." : "SUMMON";
        // The style depends on the words, so it is replaced only when they change. The comparison
        // has to come before SetText, which would make the two equal.
        if (label->GetText() != words) label->Edit() = RouletteStyle::SpinLabel(words);
        label->SetText(words);
    }
    // The second argument tells the text builder whether the card has a separate widget for the
    // count.
    const Texts::PityTexts pity = Texts::Pity(profile.get(), static_cast<bool>(_orreryPityCountText));
    if (_pityLabel) _pityLabel.SetText(pity.label);
    if (_orreryPityCountText) _orreryPityCountText.SetText(pity.count);
    if (_pityDetailText) RouletteStyle::SetBrokenAtBullets(_pityDetailText, pity.detail);
    SetFill(_pityFill, pity.fill, _pityFillMaxWidth, 6);
    const std::array<std::pair<Widget, Rarity>, 4> odds{{{_uncommonOddsText, Rarity::Uncommon},
                                                         {_rareOddsText, Rarity::Rare},
                                                         {_epicOddsText, Rarity::Epic},
                                                         {_legendaryOddsText, Rarity::Legendary}}};
    // With a profile these are the odds of that player's next pull; without one they are the base
    // odds.
    for (const auto& [text, rarity] : odds)
        if (text)
            text.SetText(Texts::PctOdds(profile ? RouletteManager::NextOddsFor(rarity, *profile)
                                                : RouletteManager::BaseOddsFor(rarity)));
    if (_shardOddsText) _shardOddsText.SetText(Texts::ShardDisclosure());
    RefreshOrreryProgression();
    RefreshOrreryWeeklyRosterCard();
    RefreshStakeButtons();
    RefreshFocusPanel();
}

void RouletteController::RefreshOrreryWeeklyRosterCard() {
    if (!_orreryWeeklyRosterCard) return;
    // A card that is refreshed before any rotation was presented picks one the same way the
    // overlay does, from the profile or else from the clock. Once set, the presented rotation is
    // kept here and changed by AdoptRotation.
    if (!_hasPresentedRotation) {
        const auto profile = GameServices::Player();
        _presentedRotation = profile ? RouletteManager::GetActiveRotation(*profile)
                                     : RouletteManager::GetFallbackRotation(Clock::UtcNow());
        _hasPresentedRotation = true;
    }
    const Texts::RosterTexts texts = Texts::Roster(_presentedRotation, Clock::UtcNow());
    _orreryRotationNameText.SetText(texts.name);
    RouletteStyle::SetBrokenAtBullets(_orreryRotationWeekText, texts.week);
    RouletteStyle::SetBrokenAtBullets(_orreryRotationCountdownText, texts.countdown);
}

// Places the wheel, the panels, the chips, the cards and the stakes from the size of the safe
// area. It works from the current size and not from earlier placements, so repeated calls give the
// same result, and parts that do not exist yet are skipped.
void RouletteController::ApplyOrreryResponsiveLayout() {
    if (!_orrerySafeRoot) return;
    const Vec2 screen{std::max(1.0f, Screen::Width()), std::max(1.0f, Screen::Height())};
    const Rect safe = Screen::SafeArea();
    // The anchors are fractions of the screen: on a screen 2400 wide with a safe area from 100 to
    // 2300, they run from about 0.042 to 0.958.
    _orrerySafeRoot.Anchors({safe.x / screen.x, safe.y / screen.y},
                            {(safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y});
    // The new anchors must be laid out before the rectangle is read below, or the sizes would be
    // those of the previous screen.
    Layout::Update();
    const Canvas* canvas = Canvas::RootOf(*_orrerySafeRoot);
    // Dividing by the canvas scale turns the measured size into the canvas units that the
    // placements use. The lower bounds here and below keep a zero size or scale from causing a
    // division by zero.
    const Vec2 size = _orrerySafeRoot->WorldRect().Size() / std::max(0.0001f, canvas ? canvas->ScaleFactor() : 1.0f);
    const float W = std::max(1.0f, size.x), H = std::max(1.0f, size.y);
    // The scale of the wheel and the stakes follows the tighter of the two sides: 1920 by 1080
    // gives 1, and 1600 by 1080 gives 0.833. The panels' scale p below follows the height alone,
    // and at 1080 its 1.05 is cut to 1.04.
    const float c = std::clamp(std::min(W / 1920, H / 1080), 0.82f, 1.04f);
    const float p = std::clamp(H / 1080 + 0.05f, 0.94f, 1.04f);
    // Centres the panel half its scaled width of 600 plus a margin of 24 from the left, as a share
    // of W. With p at 1.04 that is 336 units: 0.175 of a width of 1920, 0.21 of 1600. The upper
    // limit stops it from moving further toward the wheel on narrow screens.
    const float ax = std::clamp((p * 600 / 2 + 24) / W, 0.175f, 0.22f);
    if (_orreryWheelRoot) _orreryWheelRoot.Place({0.66f, 0.505f}, {940, 940}).Scale(OrreryWheelBaseScale * c);
    for (const Widget& panel : {_orreryInfoPanel, _orreryInfoPanelGlow})
        if (panel) panel.Place({ax, 0.49f}, panel->SizeDelta()).Scale(p);
    if (_orrerySigilChip) {
        // The chips hang 10 below the panel and no closer than 8 to the bottom; where the room under the panel is
        // shorter than they are, they shrink to it, a little at most, rather than stand over the panel's frame.
        const float height = RouletteStyle::kChipSize.y, panelBottom = H * 0.49f - p * 840 / 2;
        const float s = std::clamp((panelBottom - 8 - RouletteStyle::kChipClearance) / height, 0.85f * p, p);
        const float y = std::max(s * height / 2 + 8, panelBottom - s * height / 2 - 10);
        const float x = RouletteStyle::kChipOffsetX * p;
        _orrerySigilChip.Place({ax, 0}, RouletteStyle::kChipSize, {-x, y}).Scale(s);
        if (_orreryEssenceChip) _orreryEssenceChip.Place({ax, 0}, RouletteStyle::kChipSize, {x, y}).Scale(s);
    }
    if (_orreryPityBar) {
        const float right = W - 16;
        // The space for the cards starts 18 past the wheel's visible edge and ends 16 before the
        // right side. They are centred in it, and shrink below p when it is narrower than the pity
        // card.
        const float left = W * 0.66f + c * OrreryVisibleWheelRadius * OrreryWheelBaseScale + 18;
        const float anchorX = Clamp01((left + right) / 2 / W);
        const float s = std::min(p, std::max(1.0f, right - left) / RouletteStyle::kPityCardSize.x);
        const float pityHalf = RouletteStyle::kPityCardSize.y / 2, rosterHalf = RouletteStyle::kRosterCardSize.y / 2;
        // The pity card keeps below the top bar; the roster card stands under it.
        const float pityY = std::min(H * 0.72f, H - 150 - s * pityHalf);
        _orreryPityBar.Place({anchorX, pityY / H}, RouletteStyle::kPityCardSize).Scale(s);
        if (_orreryWeeklyRosterCard) {
            // Aims for a gap of 14 under the pity card, but does not let the roster card's lower
            // edge come closer than 10 to the bottom; on a low screen that bound wins and the gap
            // gets smaller.
            const float anchorY =
                Clamp01(std::max(s * rosterHalf + 10, pityY - s * pityHalf - 14 - s * rosterHalf) / H);
            _orreryWeeklyRosterCard.Place({anchorX, anchorY}, RouletteStyle::kRosterCardSize).Scale(s);
        }
    }
    // Shares the wheel's anchor of 0.66 and its scale c, so the stakes stay centred under the
    // wheel as both shrink.
    if (_orreryStakeRow) _orreryStakeRow.Place({0.66f, 0}, {1020, 136}, {0, 104 * c}).Scale(c);
    ApplyOrreryCanonicalTopBarLayout();
}

// The shared bar, laid out for the Orrery: the resources to the right, and the title on one line, on two, or not at
// all, as the room between them allows.
void RouletteController::ApplyOrreryCanonicalTopBarLayout() {
    if (!_orrerySafeRoot || !_topBar) return;
    const Canvas* canvas = Canvas::RootOf(*_topBar);
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    // Undoes the canvas scale so that the bar keeps the same share of the screen's height: at 2160
    // high with a canvas scale of 1.5, a is 2 / 1.5, about 1.33. A screen without height uses 1.
    const float a = Screen::Height() < 1 ? 1 : (Screen::Height() / 1080) / std::max(s, 0.0001f);
    _topBar.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, 0}).Size({0, 130 * a});
    constexpr float kWidestBack = 466.65082f;
    float free = kWidestBack;
    if (const Widget bar = _topBar.Find("ResourceBar")) {
        for (const char* hidden : {"Key", "PvP"}) bar.Find(hidden).Hidden();
        // The bar would show the arena's pill again once the arena opens, under the title.
        if (const Ref<ResourceBar> counters = bar) counters->DropArenaCounter();
        bar.Place({1, 1}, {858.7f, 68}, {-228 * a, -63.1f * a}, {1, 0.5f}).Scale(a).Rotation(0);
        Layout::Update();
        const float safeWidth = _orrerySafeRoot->WorldRect().Size().x / std::max(0.0001f, s);
        // The room left of the resources in the bar's own units, less their offset of 228, their
        // width and a gap of 24. A safe width of 1920 leaves 809.3, and one of 1400 leaves 289.3.
        // Without a resource bar the widest back button is assumed.
        free = safeWidth / std::max(a, 0.0001f) - 228 - bar->SizeDelta().x - 24;
    }
    const float back = std::clamp(free, 96.0f, kWidestBack);
    if (const Widget button = _topBar.Find("Button_Back"))
        button.Place({0, 0.5f}, {back, 120.39194f}, {a * back / 2, 0}).Scale(a);
    if (const Widget home = _topBar.Find("Button_Home"))
        home.Place({1, 1}, home->SizeDelta(), {-120 * a, -65 * a}).Scale(a);
    const Widget title = _topBar.Find("Button_Back/Text_Title");
    if (!title) return;
    // The title gets what remains of the free room after the back button's own part and a margin
    // of 8. Free room of 809.3 is cut to 625 and fits one line, 289.3 leaves about 144.5 and takes
    // two lines, and 189.3 leaves about 44.5, under the 110 limit, so the title is hidden.
    const float t = std::clamp(free - 136.77057f - 8, 0.0f, 625.0f);
    title.Active(t >= 110);
    if (t < 110) return;
    const bool twoLines = t < 300;
    title.Size({t, twoLines ? 104.0f : 82.0f}).SetText(twoLines ? "Hero\nShards" : "Hero Shards");
    auto& style = title.With<qv::Text>().Edit();
    style.minSize = twoLines ? 30 : 38;
    style.maxSize = twoLines ? 40 : 56;
    style.lineSpacing = twoLines ? -8 : 0;
    style.overflow = TextOverflow::Truncate;
}

// The end moment itself already counts as expired. An end time that cannot be parsed counts as not
// expired, so it triggers no refresh.
bool RouletteController::HasLocallyObservedRotationExpiry(const RotationMetadata& rotation) {
    const std::optional<DateTime> end = DateTime::Parse(rotation.rotationEndsUtc);
    return end && Clock::UtcNow() >= *end;
}

// Asks at most once per week id for each of two reasons: the rotation is not yet trusted, or it is
// trusted but has run out by the local clock. The reasons have separate trackers, so a week that
// was already asked about while untrusted can still be asked about when it ends.
void RouletteController::RequestTrustedRotationOnce(const RotationMetadata& rotation) {
    std::string* tracking = &_rotationRefreshRequestedWeekId;
    if (rotation.serverTrusted) {
        if (!HasLocallyObservedRotationExpiry(rotation)) return;
        tracking = &_rotationExpiryRefreshRequestedWeekId;
    }
    if (*tracking == rotation.rotationWeekId) return;
    // Leaves before the week is marked, so a call made without a backend or while offline does not
    // use up the one request and a later call can still make it.
    if (!GameServices::Instance() || !GameServices::ActiveBackend() || GameServices::IsOffline()) return;
    *tracking = rotation.rotationWeekId;
    ForceTrustedRefresh();
}

// Swaps the presented rotation only after its roster has proved to fill the wheel exactly. On a
// missing rotation or a roster of another size it returns false and leaves the wheel, the card and
// the heroes as they were.
bool RouletteController::AdoptRotation(const std::optional<RotationMetadata>& rotation) {
    if (!rotation) return false;
    const RouletteManager::Roster roster = RouletteManager::GetWheelHeroes(*rotation);
    if (static_cast<int>(roster.size()) != SEGMENTS) return false;
    _presentedRotation = *rotation;
    _hasPresentedRotation = true;
    RefreshOrreryWeeklyRosterCard();
    return RefreshWheelRosterInPlace(roster);
}

bool RouletteController::AdoptLegacyFixedRotation() {
    return AdoptRotation(RouletteManager::TryGetRotationMetadata(1, "orrery_rotation_01", "2026-08-31"));
}

// Looks the rotation up from the version and ids stored in the request, so the wheel shows the
// heroes that the request was made for even if the active rotation has changed since.
bool RouletteController::AdoptFrozenRotation(const RouletteSpinRequest& request) {
    return AdoptRotation(RouletteManager::TryGetRotationMetadata(request.rotationCatalogVersion, request.rotationId,
                                                                 request.rotationWeekId));
}

bool RouletteController::AdoptSpinResultRotation(const RouletteManager::SpinResult& result) {
    return AdoptRotation(RouletteManager::TryGetRotationMetadata(result.rotationCatalogVersion, result.rotationId,
                                                                 result.rotationWeekId));
}

// Rewrites the existing wedges and items instead of building new ones. Without a wheel it still
// records the heroes and returns true, so that a wheel built later can use them.
bool RouletteController::RefreshWheelRosterInPlace(const std::vector<const HeroData*>& roster) {
    if (static_cast<int>(roster.size()) != SEGMENTS) return false;
    _heroes = roster;
    if (!_wheelBack || !_wheelContent) return true;
    // Back to angle 0, so that segment 0 of the new roster is under the pointer and the items are
    // upright before they are filled.
    SetWheelAngle(0);
    for (int i = 0; i < SEGMENTS; ++i) ApplyHeroToWheelItem(i);
    RebuildFocusHeroes();
    EnsureDefaultFocusSelection();
    RefreshFocusPanel();
    return true;
}

void RouletteController::RebuildFocusHeroes() {
    _focusHeroes = RouletteFocusSelection::FocusList(GameServices::Player().get(), _heroes);
}

const HeroData* RouletteController::SelectedFocusHero() const {
    return RouletteFocusSelection::Selected(GameServices::Player().get(), _focusHeroes);
}

// The profile is saved only when a default was really put in, so the frequent refreshes that pass
// through here do not each cause a save.
void RouletteController::EnsureDefaultFocusSelection() {
    if (RouletteFocusSelection::EnsureDefault(GameServices::Player().get(), _focusHeroes, _heroes)) SaveProfile();
}

void RouletteController::CycleFocusHero(int direction) {
    if (_spinning || _requestInFlight || !_pendingRouletteRequestId.empty()) return;
    const auto profile = GameServices::Player();
    if (!profile) return;
    // The list is rebuilt first because the profile may have changed since it was last drawn. With
    // no target to move to, or when SetFocusHero refuses it, nothing is saved or redrawn.
    RebuildFocusHeroes();
    const HeroData* next = RouletteFocusSelection::CycleTarget(profile.get(), _focusHeroes, direction);
    if (!next || !RouletteManager::SetFocusHero(*profile, next, _heroes)) return;
    SaveProfile();
    RefreshFocusPanel();
}

void RouletteController::SaveProfile() {
    const auto backend = GameServices::ActiveBackend();
    const auto profile = GameServices::Player();
    if (backend && profile) backend->SavePlayerProfile(profile);
}

void RouletteController::RefreshFocusPanel() {
    const auto profile = GameServices::Player();
    // The order matters: the default is chosen from the rebuilt list, and the selected hero is
    // read after a default may have been set. The hero can still be null, in which case the texts,
    // the tint and the layout take their form without a hero.
    RebuildFocusHeroes();
    EnsureDefaultFocusSelection();
    const HeroData* hero = SelectedFocusHero();
    const Texts::FocusTexts texts = Texts::Focus(hero, profile.get());
    LayOutFocusSection(hero != nullptr);
    if (_focusPortrait) {
        const Sprite portrait = hero && !hero->portrait.empty() ? Assets::TryLoadSprite(hero->portrait) : Sprite();
        _focusPortrait.Image(portrait, portrait ? kWhite : Color{1, 1, 1, 0});
        const Texts::Crop crop = Texts::PortraitCrop(portrait ? portrait.Size() : Vec2{}, 178, 112, 0.24f);
        _focusPortrait.Centered(crop.size, crop.position);
    }
    if (_focusHeroText)
        _focusHeroText.SetText(texts.name).Tint(hero ? Lighter(RouletteReveal::RarityColor(hero->rarity)) : kWhite);
    if (_focusRewardText) _focusRewardText.SetText(texts.reward);
    if (_focusProgressText) _focusProgressText.SetText(texts.progress);
    SetFill(_focusProgressFill, texts.fill, _focusProgressFillMaxWidth, 12);
    // The same three conditions that CycleFocusHero checks, so the arrows look disabled exactly
    // when a spin would make it refuse. They are disabled as well when there is no other hero to
    // choose.
    const bool idle = !_spinning && !_requestInFlight && _pendingRouletteRequestId.empty();
    const bool choice = RouletteFocusSelection::HasChoice(_focusHeroes, hero);
    for (const Widget& arrow : {_focusPreviousButton, _focusNextButton})
        if (arrow) arrow.Interactable(idle && choice);
}

// Beside the portrait, between the arrows. With every hero funded there is no portrait to frame and no one to pick, so
// the portrait and the arrows go and the words, which say why, take the section's width at a size that reads.
void RouletteController::LayOutFocusSection(bool withHero) {
    constexpr float kBesideThePortrait = 104, kColumnWidth = 300, kWholeWidth = 500;
    for (const Widget& part : _focusPortraitParts) part.Active(withHero);
    for (const Widget& arrow : {_focusPreviousButton, _focusNextButton})
        if (arrow) arrow.Active(withHero);
    const float x = withHero ? kBesideThePortrait : 0;
    for (const Widget& text : {_focusHeroText, _focusRewardText, _focusProgressText}) {
        if (!text) continue;
        // Only x and the width depend on the hero; the height and y are read back from the widget,
        // so the rows keep the vertical places they were built with.
        text.Position({x, text->Position().y}).Size({withHero ? kColumnWidth : kWholeWidth, text->Size().y});
    }
    if (_focusProgressTrack) _focusProgressTrack.Position({x, _focusProgressTrack->Position().y});
    if (_focusRewardText) {
        TextStyle& reward = Ref<Text>(_focusRewardText)->Edit();
        reward.size = withHero ? 20 : 24;
        reward.minSize = withHero ? 17 : 21;
    }
}

void RouletteController::RefreshOrreryProgression() {
    const auto profile = GameServices::Player();
    const Texts::ContractTexts contract = Texts::Contract(profile.get());
    if (_orreryContractPromiseText) _orreryContractPromiseText.SetText(contract.promise);
    if (_orreryContractProgressText) _orreryContractProgressText.SetText(contract.progress);
    if (_orreryContractFill) _orreryContractFill.Active(true).Size({_orreryContractFillMaxWidth * contract.fill, 10});
    // The portrait is loaded once: after a sprite is set, later refreshes skip this block. If
    // neither the hero's own portrait nor the fallback loads, the image stays clear and the next
    // refresh tries again.
    if (_orreryContractPortrait && !Ref<qv::Image>(_orreryContractPortrait)->GetSprite()) {
        const HeroData* ignaris = RouletteManager::ResolveContractHero();
        Sprite portrait = ignaris && !ignaris->portrait.empty() ? Assets::TryLoadSprite(ignaris->portrait) : Sprite();
        if (!portrait) portrait = Assets::TryLoadSprite(RouletteStyle::kIgnarisPortrait);
        _orreryContractPortrait.Image(portrait, portrait ? kWhite : Color{1, 1, 1, 0});
        const Texts::Crop crop = Texts::PortraitCrop(portrait ? portrait.Size() : Vec2{}, 158, 112, 0.24f);
        _orreryContractPortrait.Centered(crop.size, crop.position);
    }
    if (_orrerySigilText) _orrerySigilText.SetText(Texts::SigilText(profile.get()));
}

}  // namespace qv
