/*
 * Lets the player pick three arena defenders in a popup and saves them through LadderManager. Show
 * creates the overlay and Build lays it out once; after that, each change to the _selected list is
 * followed by RefreshSlots and RefreshPool, which redraw the lineup and the hero grid from it. The
 * profile's own team is replaced only after a successful save. While a save runs, _saveInFlight
 * turns away edits, closing and a second save, and the coroutine checks that the panel still
 * exists before it touches it again.
 */
#include "arena/ui/arena_defense_panel.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/pro/qv_arena_pro_controller.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

// Several texts below spell out the 3, so a change here has to reach them as well.
constexpr int kTeamSize = 3;
constexpr const char* kSaveFace = "ui/button_green";
constexpr Color kLabelGold{1, 0.86f, 0.42f, 1};
constexpr Color kSlotName{1, 0.94f, 0.72f, 1};
constexpr Color kSlotMeta{0.68f, 0.88f, 1, 1};

TextStyle Bold(float size, Color color = kWhite, TextAlign align = TextAlign::Center) {
    return {.size = size, .bold = true, .color = color, .align = align, .wrap = false};
}

// Null without a profile as well as for a hero the player does not own; RefreshSlots then shows
// level 1 and one star.
const OwnedHeroData* FindOwned(const PlayerProfile* profile, const std::string& heroId) {
    return profile ? profile->FindOwnedHero(heroId) : nullptr;
}

Sprite Portrait(const HeroData* hero) { return hero ? Assets::LoadSprite(hero->portrait) : Sprite(); }

std::string EmptySlotName(int index) { return index == 0 ? "LEADER SLOT" : fmt::format("SLOT {}", index + 1); }

}  // namespace

QV_COMPONENT(ArenaDefensePanel);

// The callback runs only after a successful save, just before the panel is destroyed; closing the
// panel does not call it.
void ArenaDefensePanel::Show(Action onSaved) {
    Widget root = Widget::Overlay("ArenaDefensePanel", 5600);
    root->KeepAcrossScenes();
    ArenaDefensePanel& panel = root.With<ArenaDefensePanel>();
    panel._onSaved = std::move(onSaved);
    panel.Build();
}

void ArenaDefensePanel::Build() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // The panel edits its own copy, so closing without saving leaves the profile's team as it was.
    if (profile) _selected = profile->pvpDefenseTeam;
    // An overlong stored team is cut at the end, which keeps the leader at index 0.
    if (_selected.size() > kTeamSize) _selected.resize(kTeamSize);
    // The unsupported ids are collected before the erase, because afterwards the list no longer
    // holds them and the message could not name them.
    const std::vector<std::string> unsupported = Contract::UnsupportedHeroIds(_selected);
    std::erase_if(_selected, [](const std::string& id) { return !Contract::SupportsHero(id); });
    if (!unsupported.empty()) Toast::Show(Contract::UnsupportedHeroMessage(unsupported, true), 5);

    Widget root(this);
    root.Add("Dim").Stretch().Image({0.01f, 0.01f, 0.03f, 0.84f}).TapArea(this, &ArenaDefensePanel::Close);
    Widget panel = PopupFrame::Dress(root.Add("Panel").Centered({1500, 900}));
    BackKey::Join(panel, [this] { Close(); });
    // The game's frame: the title on its ribbon above the panel, the round close button in the corner, and the line
    // under the title clear of the ribbon.
    PopupFrame::TitleBand(panel, "Defense Team", 720);
    PopupFrame::CloseButton(panel, [this] { Close(); }).Named("TopClose");
    panel.Add("Sub").Top({660, 30}, {0, -74}).Text("Pick 3 heroes to defend your rank", Bold(22, {1, 0.93f, 0.62f, 1}));
    panel.Add("Accent").Top({1320, 3}, {0, -112}).Image({0.63f, 0.43f, 1, 0.5f});
    panel.Add("SelectedTeamTray").Top({1350, 244}, {0, -128}).Sliced("ui/inset", {0.1f, 0.1f, 0.15f, 0.94f});
    panel.Add("LineupLabel").Top({300, 34}, {-520, -140}).Text("DEFENSE LINEUP", Bold(25, kLabelGold, TextAlign::Left));
    _selectionCounter = panel.Add("SelectionCounter")
                            .Top({300, 34}, {515, -140})
                            .Text("0 / 3 SELECTED", Bold(23, {0.95f, 0.92f, 0.62f, 1}, TextAlign::Right));
    _teamPowerText = panel.Add("TeamPower")
                         .Top({260, 34}, {235, -140})
                         .Text("POWER 0", Bold(23, {0.58f, 1, 0.78f, 1}, TextAlign::Right));
    for (int index = 0; index < kTeamSize; ++index) BuildSlot(panel, index);
    Widget scroll = panel.Add("Scroll").Top({1350, 305}, {0, -430}).Sliced("ui/inset", {0.09f, 0.09f, 0.14f, 0.92f});
    // Seven cells of 150 and six gaps of 24 take 1194, which leaves room for the padding within
    // the 1350-wide tray.
    _poolContent =
        scroll.Add("Viewport")
            .Stretch({18, 16})
            .ScrollContent()
            .Grid({.cell = {150, 198}, .spacing = {24, 12}, .columns = 7, .align = Align::Top, .padding = 18})
            .FitHeight();
    panel.Add("PoolLabel")
        .Top({340, 36}, {-560, -382})
        .Text("YOUR HEROES", Bold(27, {0.86f, 0.9f, 1, 1}, TextAlign::Left));
    panel.Add("PoolHint")
        .Top({480, 28}, {450, -384})
        .Text("PvE/Faction-only heroes are unavailable in Arena", Bold(18, {0.55f, 0.7f, 0.95f, 1}, TextAlign::Right));
    panel.Add("Close")
        .Bottom({260, 76}, {-160, 38})
        .Button("ui/button_gray", this, &ArenaDefensePanel::Close)
        .Label("CLOSE", Bold(30, {0.87f, 0.9f, 1, 1}));
    _saveButton = panel.Add("Save")
                      .Bottom({300, 76}, {160, 38})
                      .Button(kSaveFace, this, &ArenaDefensePanel::SaveAndClose)
                      .Label("SAVE TEAM", Bold(30));
    // The refreshes come last because they write to the counter, the power text, the slots, the
    // grid and the save button made above. They also replace the placeholder texts at once.
    RefreshSlots();
    RefreshPool();
}

void ArenaDefensePanel::BuildSlot(Widget panel, int index) {
    // The offsets are -380, 0 and 380, so slots 336 wide stand 44 apart with the leader's on the
    // left.
    Widget slot = panel.Add(fmt::format("Slot{}", index))
                      .Top({336, 142}, {-380.0f + 380.0f * index, -204})
                      .Sliced("ui/slot_empty", {0.12f, 0.16f, 0.23f, 1});
    slot.Add("RarityBorder").Stretch().Sliced("ui/frame_white", {0.42f, 0.83f, 1, 0.7f});
    // Starts fully transparent; RefreshSlots makes it opaque once the slot has a hero with a
    // portrait.
    slot.Add("Portrait").Left({106, 118}, {18, 0}).Pivot({0, 0.5f}).Image(Sprite(), {1, 1, 1, 0});
    slot.Add("EmptyState")
        .Left({106, 118}, {18, 0})
        .Pivot({0, 0.5f})
        .Sliced("ui/slot_empty", {0.33f, 0.75f, 1, 0.18f})
        .Add("Plus")
        .Stretch()
        .Text("+", Bold(46, {1, 0.86f, 0.38f, 1}));
    slot.Add("Name")
        .Box(136, 25, 178, 34)
        .Text(EmptySlotName(index),
              {.size = 21, .bold = true, .color = kSlotName, .align = TextAlign::Left, .minSize = 14, .wrap = false});
    // Below the remove button, so out to the slot's right edge.
    slot.Add("Meta")
        .Box(128, 62, 200, 26)
        .Text("Choose hero",
              {.size = 17, .bold = true, .color = kSlotMeta, .align = TextAlign::Left, .minSize = 16, .wrap = false});
    // The button remembers a position, not a hero, so it removes whoever stands in that slot when
    // it is tapped.
    slot.Add("Remove").TopRight({40, 40}, {-8, -8}).Button("ui/button_close", this, [this, index] {
        RemoveSlot(index);
    });
    // Slots are appended in index order, and RefreshSlots reads _slots by that same index, so all
    // three must be built before the first refresh.
    _slots.push_back(slot);
}

void ArenaDefensePanel::RefreshSlots() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    for (int index = 0; index < kTeamSize; ++index) {
        Widget slot = _slots[index];
        // The selection has no gaps: its heroes fill the slots from the left, and the slots past
        // its end are the empty ones.
        const bool filled = index < Count(_selected);
        const HeroData* hero = filled ? HeroDatabase::GetById(_selected[index]) : nullptr;
        const OwnedHeroData* owned = filled ? FindOwned(profile.get(), _selected[index]) : nullptr;
        const Ref<Image> portrait = slot["Portrait"];
        portrait->SetSprite(Portrait(hero));
        // The color hides the image when there is no portrait to show, so a hero with an unknown
        // definition leaves the picture area clear.
        portrait->SetColor(filled && hero && !hero->portrait.empty() ? kWhite : Color{1, 1, 1, 0});
        slot["Remove"].Active(filled);
        slot["EmptyState"].Active(!filled);
        // A hero whose definition is not found is shown by its id.
        slot["Name"].SetText(filled ? ToUpper(hero ? hero->heroName : _selected[index]) : EmptySlotName(index));
        slot["Meta"].SetText(!filled ? "Choose hero"
                                     : fmt::format("{}LV {} / {} STAR", index == 0 ? "LEADER / " : "",
                                                   owned ? owned->level : 1, owned ? owned->stars : 1));
    }
    _selectionCounter->SetText(fmt::format("{} / 3 SELECTED", Count(_selected)));
    // The power is computed for a partial team too, so the number follows each hero added or
    // removed.
    const int power = profile ? ArenaPowerModelV2::ComputeOwnedTeamPower(_selected, *profile) : 0;
    _teamPowerText->SetText(fmt::format("POWER {}", Grouped(power)));
    // Each change of the lineup can make the team ready to save or no longer so, so the button is
    // set again here.
    SetSaveFeedback(_saveInFlight);
}

void ArenaDefensePanel::RefreshPool() {
    _poolContent->DestroyChildren();
    Widget scroll = _poolContent.Parent();
    // The message is attached to the grid's parent, so clearing the grid's children does not
    // remove it. Without this line, repeated refreshes would stack copies of it.
    scroll.Find("EmptyRoster").Destroy();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || profile->ownedHeroes.empty()) {
        // A roster of heroes the arena cannot carry shows an empty grid; only a player without heroes is told so.
        scroll.Add("EmptyRoster").Stretch().Text("No heroes found", {.size = 26, .color = {0.76f, 0.84f, 1, 0.86f}});
        return;
    }
    std::vector<std::string> shown;
    for (const OwnedHero& owned : HeroDatabase::ResolveOwnedHeroes(*profile)) {
        const std::string id = owned.data->name;
        // Each hero id gets one tile. If the player owns the same hero more than once, the first
        // resolved copy supplies the level and stars.
        if (!Contract::SupportsHero(id) || !AddUnique(shown, id)) continue;
        const bool selected = Contains(_selected, id);
        Widget cell = _poolContent.Add("Hero_" + id);
        // The id is captured by value because the callback outlives this loop.
        Widget tile = cell.Add(selected ? "SelectedPortraitTile" : "PortraitTile")
                          .Centered({126, 178})
                          .Sliced(QVArenaProController::RarityFrame(owned.data->rarity))
                          .Button(this, [this, id] { ToggleHero(id); });
        // The portrait above, the name and the stars below it, on the card.
        if (!owned.data->portrait.empty()) {
            tile.Add("Portrait").Stretch({8, 8, 8, 58}).Icon(Portrait(owned.data)).CatchTaps(false);
        }
        tile.Add("Name")
            .Bottom({108, 24}, {0, 32})
            .Text(owned.data->heroName, {.size = 17, .bold = true, .minSize = 12, .wrap = false});
        Widget stars = tile.Add("Stars").Bottom({98, 18}, {0, 10});
        // Six icons at steps of 16 run from -40 to 40, which centers the row. A hero with 4 stars
        // gets four full icons and two empty ones, and a count outside 1 to 6 is clamped.
        for (int star = 0; star < 6; ++star) {
            stars.Add("Star")
                .Centered({14, 14}, {-40.0f + 16.0f * star, 0})
                .Icon(star < std::clamp(owned.stars, 1, 6) ? "icon/star" : "icon/star_empty");
        }
        tile.Add("LevelBadge")
            .TopRight({34, 30}, {-9, -9})
            .Sliced("ui/chip", {0.06f, 0.05f, 0.08f, 0.96f})
            .Label(std::to_string(owned.level), Bold(17, {1, 0.86f, 0.28f, 1}));
        if (selected) {
            tile.Add("SelectedWash").Stretch().Image({0.35f, 1, 0.55f, 0.12f}).CatchTaps(false);
            // Above the card, clear of the level badge, and large enough to read.
            tile.Add("SelectedBadge")
                .Top({96, 28}, {0, 26})
                .Sliced("ui/pill", {0.18f, 0.82f, 0.28f, 0.96f})
                .Label("IN TEAM", Bold(17, {0.05f, 0.16f, 0.08f, 1}));
        }
    }
}

void ArenaDefensePanel::ToggleHero(const std::string& heroId) {
    if (_saveInFlight) {
        Toast::Show("Defense team is still saving.", 1.8f);
        return;
    }
    // The erase doubles as the test: a count of 0 means the hero was not in the team, so the tap
    // adds it. A hero already in the team is removed, which therefore still works when the team is
    // full.
    if (std::erase(_selected, heroId) == 0) {
        if (Count(_selected) >= kTeamSize) {
            Toast::Show("Defense team is full (3 heroes max). Remove one first.", 2.5f);
            return;
        }
        // New heroes go to the end, so the first one picked for an empty team becomes the leader.
        _selected.push_back(heroId);
    }
    AudioManager::PlayButtonClick();
    RefreshSlots();
    // This destroys the tapped tile, whose callback holds the string that heroId refers to, so it
    // comes last and heroId is not read after it.
    RefreshPool();
}

void ArenaDefensePanel::RemoveSlot(int index) {
    if (_saveInFlight) {
        Toast::Show("Defense team is still saving.", 1.8f);
        return;
    }
    if (index < 0 || index >= Count(_selected)) return;
    // Later heroes move one slot forward, so removing the leader puts the second hero in the
    // leader slot.
    _selected.erase(_selected.begin() + index);
    RefreshSlots();
    RefreshPool();
}

void ArenaDefensePanel::Close() {
    // The dimmed background, the back key and both close buttons all lead here, so this one check
    // keeps them from destroying the panel during a save.
    if (_saveInFlight) {
        Toast::Show("Saving defense team...", 1.8f);
        return;
    }
    Widget(this).Destroy();
}

// A team that cannot be saved wears the gray button, whose tap says why; a save in flight only makes it wait.
void ArenaDefensePanel::SetSaveFeedback(bool saving) {
    // The refusal text decides both whether the button is locked and what its tap says, so the two
    // cannot disagree.
    const std::string why = saving ? "" : SaveRefusal();
    LockedButton::Set(_saveButton, saving || !why.empty(), kSaveFace, why);
    _saveButton["Label"].SetText(saving ? "SAVING..." : "SAVE TEAM");
}

// Makes the same two checks in the same order as SaveAndClose, so the button's look matches what a
// save would do. A change to one belongs in the other too.
std::string ArenaDefensePanel::SaveRefusal() const {
    if (Count(_selected) < kTeamSize) return "Pick exactly 3 heroes for defense!";
    const std::vector<std::string> unsupported = Contract::UnsupportedHeroIds(_selected);
    return unsupported.empty() ? "" : Contract::UnsupportedHeroMessage(unsupported, true);
}

void ArenaDefensePanel::SaveAndClose() {
    // Keeps a second save from starting beside the first, and makes sure there is a profile, which
    // Save writes to without checking.
    if (_saveInFlight || !GameServices::Player()) return;
    if (Count(_selected) < kTeamSize) {
        Toast::Show("Pick exactly 3 heroes for defense!", 2.5f);
        return;
    }
    if (const auto unsupported = Contract::UnsupportedHeroIds(_selected); !unsupported.empty()) {
        Toast::Show(Contract::UnsupportedHeroMessage(unsupported, true), 5);
        return;
    }
    Save(_selected);
}

// The team is taken by value, so the coroutine owns its list during the wait and does not depend
// on the panel's _selected.
Task<> ArenaDefensePanel::Save(std::vector<std::string> team) {
    // Holding the shared pointer keeps this profile alive through the wait, and the result goes to
    // the profile that was current when the save began.
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Set before the wait, so that taps arriving during it are refused.
    _saveInFlight = true;
    SetSaveFeedback(true);
    try {
        const bool saved = co_await LadderManager::SaveDefenseTeam(team);
        // The panel can be gone after the wait, so this check must come before any use of a member
        // or widget.
        if (!IsAlive()) co_return;
        _saveInFlight = false;
        SetSaveFeedback(false);
        // A refused save leaves the panel open with the selection intact, ready for another try.
        if (!saved) {
            Toast::Show("Defense team could not be verified. Please try again.", 3);
            co_return;
        }
        // Written before the callback runs, so a listener that reads the profile finds the new
        // team.
        profile->pvpDefenseTeam = team;
        Toast::Show("Defense team saved!", 2.5f);
        AudioManager::PlayCoin();
        if (_onSaved) _onSaved();
        // Comes last because the lines above still use the panel's members.
        Widget(this).Destroy();
    } catch (const std::exception& fault) {
        Log::Warning("[ArenaDefense] Save failed: {}", fault.what());
        if (!IsAlive()) co_return;
        // The flag has to be cleared on failure too; left set, it would block editing, closing and
        // the retry that the message offers.
        _saveInFlight = false;
        SetSaveFeedback(false);
        Toast::Show("Connection interrupted. Tap Save Team to retry.", 3);
    }
}

}  // namespace qv
