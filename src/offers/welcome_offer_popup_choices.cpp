// The row of hero cards in the offer popup: one card per choice hero, the first selection, and the repaint that
// follows the selection, the hero's availability and the popup's busy state.
#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "offers/hub/event_hub_style.h"
#include "offers/rules/offer_popup_texts.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "offers/welcome_offer_popup_art.h"

namespace qv {
namespace {

using namespace WelcomeOfferPopupArt;
using EventHubStyle::LoadSprite;

bool UsesDenseRuvavirPortrait(const HeroData& hero) { return EqualsIgnoreCase(hero.heroName, "Ruvavir"); }

// A selected Ruvavir gets 1.08 and any other selected hero 1.23; unselected they get 1.04 and
// 1.18.
float ChoicePortraitScale(const HeroData& hero, bool selected) {
    if (UsesDenseRuvavirPortrait(hero))
        return selected ? WelcomeOfferPopup::RuvavirPortraitSelectedScale : WelcomeOfferPopup::RuvavirPortraitBaseScale;
    return selected ? WelcomeOfferPopup::PortraitSelectedScale : WelcomeOfferPopup::PortraitBaseScale;
}

Vec2 ChoicePortraitOffset(const HeroData& hero) { return UsesDenseRuvavirPortrait(hero) ? Vec2{0, -2} : Vec2{0, 2}; }

// Three looks of a card part: selected, free to pick, and blocked.
Color Pick(bool selected, bool selectable, Color onSelected, Color onFree, Color onBlocked) {
    // Selection is tested first, so a selected card keeps its selected colour even if its hero can
    // no longer be picked.
    return selected ? onSelected : selectable ? onFree : onBlocked;
}

}  // namespace

// Matches either of the hero's two names exactly, including case, and returns the first hit or
// null. The pointer goes into the cards and _selectedHero, so the database entry has to outlive
// the popup.
const HeroData* WelcomeOfferPopup::ResolveHeroData(const std::string& name) {
    if (name.empty()) return nullptr;
    HeroDatabase::EnsureLoaded();
    for (const HeroData* hero : HeroDatabase::AllHeroes())
        if (hero->heroName == name || hero->name == name) return hero;
    return nullptr;
}

// Drops the old views, builds a card for each choice that has hero data, and then makes the first
// selection. That comes last because MakeFirstSelection walks _choiceViews to find its hero.
void WelcomeOfferPopup::BuildHeroChoiceSelector(const Widget& parent, const PlayerProfile* profile) {
    _choiceViews.clear();
    const std::vector<std::string> choices = HeroChoices();
    const bool single = choices.size() == 1;
    _choiceLayout = parent.Add("HeroChoices")
                        .MinSize({-1, 334})
                        .Preferred({-1, 334})
                        .Row({.spacing = 18,
                              .padding = {24, 2, 24, 2},
                              .controlWidth = true,
                              .controlHeight = true,
                              .expandWidth = !single});
    // With no names at all the row stays empty and no selection is attempted.
    if (choices.empty()) {
        Log::Error("[RareHeroChoice] Hero choice catalog is missing.");
        return;
    }
    for (const std::string& name : choices) {
        const HeroData* hero = ResolveHeroData(name);
        // One unknown name costs only its own card; the remaining heroes can still be offered.
        if (!hero) {
            Log::Error("[RareHeroChoice] Missing HeroData for choice: {}", name);
            continue;
        }
        _choiceViews.push_back(BuildChoiceCard(*hero, single));
    }
    MakeFirstSelection(profile);
}

WelcomeOfferPopup::HeroChoiceView WelcomeOfferPopup::BuildChoiceCard(const HeroData& hero, bool single) {
    HeroChoiceView view{.Hero = &hero};
    // Starting sizes. RefreshChoiceVisibility sets them again at the end of MakeFirstSelection, so
    // a lasting change of card width belongs there.
    view.Root = _choiceLayout.Add("Choice_" + hero.heroName)
                    .MinSize({single ? 340.0f : 270.0f, 330})
                    .Preferred({single ? 360.0f : 300.0f, 330})
                    .Flexible({single ? 0.0f : 1.0f, 0});
    // The action captures the hero's pointer and not the view, because the view is a local that
    // moves into _choiceViews after this method returns.
    const HeroData* heroPtr = &hero;
    // Portrait and button share this action, so a tap on either takes the same path through
    // OnHeroSelected.
    const Action select = [this, heroPtr] { OnHeroSelected(heroPtr); };
    BuildChoicePortrait(view, select);
    BuildChoiceButton(view, select);
    return view;
}

// The hero's portrait over its glow, a button of its own; the epic look frames it and stands it on its stars.
void WelcomeOfferPopup::BuildChoicePortrait(HeroChoiceView& view, const Action& select) {
    const HeroData& hero = *view.Hero;
    const bool epic = UsesEpicSkin();
    // The mask trims the portrait to the frame: 266 wide at scale 1.18 it measures about 314,
    // against a frame of 278. The frame's 238 and the button's 82 fill 320 of the card's 330,
    // which leaves a gap of 10.
    view.PortraitButton = view.Root.Add("PortraitButton")
                              .Place({0.5f, 1}, {278, 238}, {0, 0}, {0.5f, 1})
                              .Sliced(LoadSprite(epic ? PathEpicPortraitBg : PathPanelBg))
                              .Mask()
                              .Outline(kWhite, {2, -2})
                              .Button(this, select)
                              .Tints({.normal = kWhite,
                                      .highlighted = {0.9f, 0.97f, 1, 1},
                                      .pressed = {0.7f, 0.82f, 0.94f, 1},
                                      .disabled = {0.5f, 0.54f, 0.62f, 0.66f},
                                      .fadeSeconds = 0.08f});
    view.PortraitFrame = view.PortraitButton;
    // Starts fully transparent; PaintChoicePortrait gives it its colour and strength.
    view.PortraitGlow = view.PortraitButton.Add(epic ? "EpicGlow" : "RareGlow")
                            .Centered({250, 210})
                            .Image(LoadSprite(PathGlowOval), {1, 1, 1, 0});
    view.Portrait = view.PortraitButton.Add("HeroPortrait").Centered({266, 228}, ChoicePortraitOffset(hero));
    // Without a sprite the portrait is hidden and gets no icon, which is why PaintChoicePortrait
    // looks for an Image before it tints or scales.
    if (const Sprite portrait = LoadSprite(hero.portrait)) {
        view.Portrait.Icon(portrait).Scale(ChoicePortraitScale(hero, false));
    } else {
        view.Portrait.Active(false);
    }
    // Added after the portrait so that the border and the stars lie over it.
    if (epic) {
        view.PortraitBorder =
            view.PortraitButton.Add("EpicPortraitBorder").Stretch().Sliced(LoadSprite(PathEpicPortraitBorder));
        BuildWelcomeStarPlate(view.PortraitButton);
    }
}

// The button under the portrait, with the hero's name and role and a status line under them.
void WelcomeOfferPopup::BuildChoiceButton(HeroChoiceView& view, const Action& select) {
    view.Button = view.Root.Add("SelectButton")
                      .Anchors({0, 0}, {1, 0})
                      .Pivot({0.5f, 0})
                      .Position({0, 0})
                      .Size({0, 82})
                      .Sliced(LoadSprite(PathChoiceButtonNormal))
                      .Outline(kWhite, {2, -2})
                      .Button(this, select)
                      .Tints({.normal = kWhite,
                              .highlighted = {0.96f, 0.99f, 1, 1},
                              .pressed = {0.72f, 0.8f, 0.9f, 1},
                              .disabled = {0.58f, 0.62f, 0.7f, 0.62f},
                              .fadeSeconds = 0.08f});
    const std::string role = OfferPopupTexts::ChoiceRole(view.Hero->heroName);
    view.Name = PopupText(view.Button, "Name", ToUpper(view.Hero->heroName) + " - " + role, 22, kWhite, true)
                    .Anchors({0, 0.42f}, {1, 1}, {8, 3, 8, 0});
    // Both lines stay readable at 10 pixels in a window 1024 wide, whose canvas follows the width.
    SingleLineFit(view.Name, 19, 22);
    // The role is a starting text that PaintChoiceCard replaces with the hero's status. Equal
    // minimum and maximum sizes hold the line at 19.
    view.Status = PopupText(view.Button, "Status", role, 19, kWhite, true, {.minSize = 19, .maxSize = 19}, true)
                      .Anchors({0, 0}, {1, 0.43f}, {8, 0, 8, 2});
}

// Lays one icon per target star on a dark plate whose width comes from the same count. The height
// adds up as well: an icon of 36 with 6 of padding above and below gives 48, so change these
// together.
void WelcomeOfferPopup::BuildWelcomeStarPlate(const Widget& portraitRoot) {
    const int stars = TargetStars();
    const Widget plate = portraitRoot.Add(IsAscension() ? "AscensionStarFloor" : "WelcomeStarFloor")
                             .Place({0.5f, 0}, {OfferPopupTexts::StarPlateWidth(stars), 48}, {0, 7}, {0.5f, 0})
                             .Sliced(LoadSprite(PathChoiceButtonNormal), {0.12f, 0.035f, 0.2f, 0.96f})
                             .Row({.spacing = 3, .padding = {14, 6, 14, 6}});
    for (int star = 1; star <= stars; ++star) {
        plate.Add("Star_" + std::to_string(star))
            .Preferred({36, 36})
            .MinSize({36, 36})
            .Icon(LoadSprite(PathStarOn), {1, 0.82f, 0.24f, 1});
    }
}

// Tries the locked hero first, then, for the welcome offer, the saved one, and after that the
// default hero or else the first selectable card. The ascension offer has no such fallback:
// without a usable locked hero it opens with nothing selected and waits for a tap.
void WelcomeOfferPopup::MakeFirstSelection(const PlayerProfile* profile) {
    std::string wanted = LockedHeroChoice(profile);
    const bool locked = !IsBlank(wanted);
    // A lock outranks the saved choice, which is not even read when a lock exists. The profile may
    // be null, in which case there is no saved choice to read.
    if (!locked && !IsAscension() && profile) wanted = WelcomeOfferManager::SavedHeroChoice(*profile);
    bool selected = false;
    if (!IsBlank(wanted)) {
        for (const HeroChoiceView& view : _choiceViews) {
            if (!EqualsIgnoreCase(view.Hero->heroName, wanted)) continue;
            if (IsChoiceSelectable(profile, view.Hero->heroName)) {
                SelectHero(view.Hero, false);
                _initialHeroName = view.Hero->heroName;
                RefreshChoiceVisibility();
                return;
            }
            // The wanted hero has a card but cannot be picked, so the search ends and the code
            // below looks for another.
            break;
        }
        // Reached both when the hero has no card and when its card is not selectable. A saved
        // choice that no longer fits is passed over without a log entry.
        if (locked) Log::Error("[RareHeroChoice] Locked hero choice is unavailable locally: {}", wanted);
    }
    if (!IsAscension()) {
        const HeroChoiceView* chosen = nullptr;
        for (const HeroChoiceView& view : _choiceViews) {
            if (!IsChoiceSelectable(profile, view.Hero->heroName)) continue;
            // Remembers the first selectable card in case the default hero never turns up. If the
            // default is third and selectable, it replaces the first; if it is not selectable, the
            // first stays.
            if (!chosen) chosen = &view;
            if (EqualsIgnoreCase(view.Hero->heroName, DefaultHeroName())) {
                chosen = &view;
                break;
            }
        }
        if (chosen) {
            SelectHero(chosen->Hero, false);
            _initialHeroName = chosen->Hero->heroName;
            selected = true;
        }
    }
    // With no selection made, SelectHero has not painted anything, so the cards get their free or
    // blocked look here.
    RefreshChoiceCards(profile);
    RefreshChoiceVisibility();
    if (!_selectionDetailText) return;
    // The case where names were listed but none had hero data; an empty list has already ended
    // BuildHeroChoiceSelector.
    if (_choiceViews.empty()) {
        _selectionDetailText.SetText("Hero choices are unavailable. Please try again.");
    } else if (IsAscension() && !HasSelectableHeroChoice(profile)) {
        _selectionDetailText.SetText(UsesLegacySelector() ? "No eligible Rare hero is available for ascension"
                                                          : "Vaelith has already reached " + TargetStarText());
    } else if (!IsAscension() && UsesLegacySelector() && profile &&
               !WelcomeOfferManager::HasUnownedHeroChoice(*profile) && !selected) {
        _selectionDetailText.SetText("All three heroes owned - choose 30 bonus Hero Shards");
    }
}

// Makes the hero the current choice and brings the texts, cards, reward box and buy button into
// line with it. A null hero, a busy popup or a hero that cannot be picked leaves everything as it
// was. The local shared pointer keeps the profile alive while its raw pointer is handed to the
// refresh methods.
void WelcomeOfferPopup::SelectHero(const HeroData* hero, bool track) {
    const std::shared_ptr<PlayerProfile> player = Player();
    if (_busy || !hero || !IsChoiceSelectable(player.get(), hero->heroName)) return;
    // Copied before _selectedHero is overwritten, because TrackSelection needs the old name to
    // tell a change from a first pick.
    const std::string previous = _selectedHero ? _selectedHero->heroName : "";
    _selectedHero = hero;
    const std::string name = hero->heroName;
    // This also runs for the automatic first selection, so opening the legacy welcome offer saves
    // the preselected hero without a tap.
    if (!IsAscension() && UsesLegacySelector() && player) WelcomeOfferManager::SaveHeroChoice(*player, name);
    std::string detail;
    if (!IsAscension()) {
        // An owned hero is paid out in shards, so the line promises those in place of the hero's
        // benefit.
        detail = IsShardReward(player.get(), name) ? name + " is already unlocked - receive 30 Hero Shards"
                                                   : OfferPopupTexts::ChoiceBenefit(name, TargetStars());
    } else if (UsesLegacySelector()) {
        detail = name + "  •  Receive " + std::to_string(ChoiceShardAmount()) + " Hero Shards";
    } else {
        detail = "VAELITH  •  GUARANTEED MINIMUM " + TargetStarText();
    }
    if (_selectionDetailText) _selectionDetailText.SetText(detail);
    if (!IsAscension() && _subtitleText) {
        _subtitleText.SetText(_claimOnly ? "PURCHASE COMPLETE  •  CLAIM " + ToUpper(name)
                                         : ToUpper(name) + " JOINS AT " + TargetStarText());
    }
    // These read _selectedHero and must therefore follow its assignment.
    RefreshChoiceVisibility();
    RefreshChoiceCards(player.get());
    RefreshHeroRewardBox(player.get());
    RefreshBuyState();
    if (!track) return;
    TrackSelection(previous);
    AudioManager::PlayButtonClick();
}

// Needs _selectedHero to be set, since it is dereferenced without a test; SelectHero assigns it
// before calling.
void WelcomeOfferPopup::TrackSelection(const std::string& previous) {
    const std::shared_ptr<PlayerProfile> player = Player();
    const std::string hero = _selectedHero->heroName;
    // Asked afresh from the profile and not taken from _claimOnly.
    const bool claimOnly = HasPendingHeroChoice(player.get());
    AnalyticsTracker::Track(IsAscension() ? "ascension_hero_choice_selected" : "welcome_hero_choice_selected",
                            {{"schema_version", OfferContractVersion()},
                             {"offer_id", OfferId()},
                             {"hero_id", hero},
                             {"source", _source},
                             {"claim_only", claimOnly},
                             {"owned_before", OwnsHeroChoice(player.get(), hero)},
                             {"shards_granted", ShardsGranted(player.get(), hero)},
                             {"target_stars", UsesLegacySelector() ? 0 : TargetStars()},
                             {"presentation_mode", PresentationMode()},
                             {"default_hero", DefaultHeroName()}});
    // The second event marks a real switch in the welcome offer. A first pick has a blank previous
    // name and a repeated tap has the same one, so both send the selected event alone; going from
    // one hero to another sends both.
    if (IsAscension() || IsBlank(previous) || EqualsIgnoreCase(previous, hero)) return;
    AnalyticsTracker::Track("welcome_hero_choice_changed", {{"schema_version", OfferContractVersion()},
                                                            {"offer_id", OfferId()},
                                                            {"from_hero_id", previous},
                                                            {"to_hero_id", hero},
                                                            {"source", _source},
                                                            {"claim_only", claimOnly},
                                                            {"presentation_mode", PresentationMode()},
                                                            {"default_hero", DefaultHeroName()}});
}

// Handles a tap on a card. In the legacy welcome offer a tap on the hero already selected opens
// the choice for a change, provided CanChangeHero allows it, and the next tap picks and closes it
// again. In other cases the tap goes straight to SelectHero.
void WelcomeOfferPopup::OnHeroSelected(const HeroData* hero) {
    const std::shared_ptr<PlayerProfile> player = Player();
    const bool legacyWelcome = !IsAscension() && UsesLegacySelector();
    if (legacyWelcome && !_choicesExpanded && hero == _selectedHero && CanChangeHero(player.get())) {
        _choicesExpanded = true;
        // The legacy selector shows all its cards anyway, so what changes on screen is the
        // selected card's status, from CHANGE HERO to SELECTED.
        RefreshChoiceVisibility();
        RefreshChoiceCards(player.get());
        AudioManager::PlayButtonClick();
        return;
    }
    SelectHero(hero, true);
    // SelectHero painted the cards while the choice was still open, so they are painted again once
    // it is closed; otherwise the new hero would read SELECTED and not CHANGE HERO. This closes
    // the choice even if SelectHero refused the pick.
    if (legacyWelcome && _choicesExpanded) {
        _choicesExpanded = false;
        RefreshChoiceVisibility();
        RefreshChoiceCards(player.get());
    }
}

void WelcomeOfferPopup::RefreshChoiceVisibility() {
    // Without a selection all cards must show: no card's hero equals a null pointer, so the test
    // below would hide the whole row.
    const bool all = UsesLegacySelector() || _choicesExpanded || !_selectedHero;
    if (_choiceLayout) {
        if (RowLayout* row = _choiceLayout->GetComponent<RowLayout>()) row->Edit().expandWidth = all;
    }
    for (const HeroChoiceView& view : _choiceViews) {
        view.Root.Active(all || view.Hero == _selectedHero);
        // Three full cards prefer 756 together; two gaps of 18 and 48 of side padding bring the
        // row to 840, and the flexible width shares out what is left. A lone card stays at its own
        // width.
        view.Root.MinSize({all ? 228.0f : 280.0f, 330})
            .Preferred({all ? 252.0f : 300.0f, 330})
            .Flexible({all ? 1.0f : 0.0f, 0});
    }
}

// Repaints from the current selection, profile and busy state, and locks the cancel button while
// busy, so call it whenever one of these changes.
void WelcomeOfferPopup::RefreshChoiceCards(const PlayerProfile* profile) {
    for (const HeroChoiceView& view : _choiceViews)
        if (view.Hero) PaintChoiceCard(view, profile);
    if (_cancelButton) _cancelButton.Interactable(!_busy);
}

void WelcomeOfferPopup::PaintChoiceCard(const HeroChoiceView& view, const PlayerProfile* profile) {
    const std::string& name = view.Hero->heroName;
    const bool selected = _selectedHero && EqualsIgnoreCase(_selectedHero->heroName, name);
    const bool selectable = IsChoiceSelectable(profile, name);
    // Both tap areas are locked together, so neither offers a pick that SelectHero would refuse.
    view.PortraitButton.Interactable(selectable && !_busy);
    view.Button.Interactable(selectable && !_busy);
    PaintChoiceFrame(view, selected, selectable);
    PaintChoicePortrait(view, selected, selectable);
    PaintChoiceButton(view, selected, selectable);
    view.Status.SetText(ChoiceStatus(profile, name, selected, selectable));
    const Color statusSelected = UsesEpicSkin() ? Color{0.9f, 0.7f, 1, 1} : Color{0.73f, 0.94f, 1, 1};
    view.Status.Tint(Pick(selected, selectable, statusSelected, {0.52f, 0.8f, 1, 1}, {0.43f, 0.48f, 0.58f, 1}));
}

// The portrait's frame and the outlines of the frame and the button.
void WelcomeOfferPopup::PaintChoiceFrame(const HeroChoiceView& view, bool selected, bool selectable) const {
    const bool epic = UsesEpicSkin();
    // The epic frame has only a normal and a dimmed tint, so selection there shows in the outline;
    // the other look also has a frame tint of its own for the selected card.
    if (epic) {
        view.PortraitFrame.Tint(selectable ? kWhite : Color{0.46f, 0.42f, 0.52f, 0.62f});
        if (view.PortraitBorder) view.PortraitBorder.Tint(selectable ? kWhite : Color{0.52f, 0.48f, 0.58f, 0.58f});
    } else {
        view.PortraitFrame.Tint(Pick(selected, selectable, {0.05f, 0.28f, 0.5f, 1}, {0.035f, 0.12f, 0.23f, 0.98f},
                                     {0.1f, 0.11f, 0.14f, 0.84f}));
    }
    const Color outlineSelected = epic ? Color{0.88f, 0.48f, 1, 1} : Color{0.26f, 0.84f, 1, 1};
    const Color outlineBlocked = epic ? Color{0.26f, 0.2f, 0.31f, 0.45f} : Color{0.2f, 0.23f, 0.3f, 0.42f};
    const Color portraitFree = epic ? Color{0.72f, 0.28f, 0.96f, 0.82f} : Color{0.12f, 0.44f, 0.74f, 0.72f};
    const Color buttonFree = epic ? Color{0.72f, 0.28f, 0.96f, 0.72f} : Color{0.12f, 0.44f, 0.74f, 0.55f};
    const Vec2 offset = selected ? Vec2{3, -3} : Vec2{2, -2};
    view.PortraitFrame.Outline(Pick(selected, selectable, outlineSelected, portraitFree, outlineBlocked), offset);
    view.Button.Outline(Pick(selected, selectable, outlineSelected, buttonFree, outlineBlocked), offset);
}

// The glow behind the chosen hero, and the portrait larger when chosen and dimmed when it cannot be.
void WelcomeOfferPopup::PaintChoicePortrait(const HeroChoiceView& view, bool selected, bool selectable) const {
    // In the epic look an unselected card keeps a faint glow of 0.24, while in the other look its
    // glow is fully transparent.
    const Color glow =
        UsesEpicSkin() ? Color{0.64f, 0.28f, 1, selected ? 0.58f : 0.24f} : Color{0.1f, 0.58f, 1, selected ? 0.48f : 0};
    view.PortraitGlow.Tint(glow);
    // Absent when the portrait's sprite did not load; the portrait is then hidden and there is
    // nothing to tint.
    if (view.Portrait->GetComponent<Image>()) {
        view.Portrait.Tint(selectable ? kWhite : Color{0.58f, 0.6f, 0.68f, 0.46f})
            .Scale(ChoicePortraitScale(*view.Hero, selected));
    }
}

void WelcomeOfferPopup::PaintChoiceButton(const HeroChoiceView& view, bool selected, bool selectable) const {
    const bool epic = UsesEpicSkin();
    const char* face = selected     ? (epic ? PathChoiceButtonEpic : PathChoiceButtonSelected)
                       : selectable ? PathChoiceButtonNormal
                                    : PathChoiceButtonDisabled;
    // If the face's sprite is missing, the button falls back to a flat colour that still tells the
    // three states apart.
    if (const Sprite sprite = LoadSprite(face)) {
        view.Button.Sliced(sprite);
    } else {
        view.Button.Image(Pick(selected, selectable,
                               epic ? Color{0.42f, 0.12f, 0.64f, 1} : Color{0.035f, 0.32f, 0.58f, 1},
                               {0.035f, 0.12f, 0.23f, 1}, {0.1f, 0.11f, 0.14f, 0.82f}));
    }
    const Color nameSelected = epic ? Color{1, 0.92f, 0.68f, 1} : kWhite;
    view.Name.Tint(Pick(selected, selectable, nameSelected, {1, 0.95f, 0.74f, 1}, {0.58f, 0.6f, 0.68f, 1}));
}

// What the card's status line says of its hero.
std::string WelcomeOfferPopup::ChoiceStatus(const PlayerProfile* profile, const std::string& name, bool selected,
                                            bool selectable) const {
    // The order of the tests matters: a selected card in the epic look names its stars before any
    // of the plainer answers is considered.
    if (selected && UsesEpicSkin()) return (IsAscension() ? "GUARANTEED MIN. " : "INCLUDED AT ") + TargetStarText();
    if (selected) return !IsAscension() && !_choicesExpanded && CanChangeHero(profile) ? "CHANGE HERO" : "SELECTED";
    if (selectable) return "TAP TO SELECT";
    // Reached only for a hero that cannot be picked. An owned hero that can still be picked, for
    // shards, has already answered TAP TO SELECT.
    if (OwnsHeroChoice(profile, name)) return IsAscension() ? "NOT ELIGIBLE" : "OWNED";
    return "UNAVAILABLE";
}

}  // namespace qv
