/*
 * Draws the overlay that sells skill levels for tomes and gold, and runs the purchase. Show stores
 * the hero, builds the widgets once and calls Refresh, which redraws the header and rows from the
 * current profile. Each row is drawn from one SkillOffer, whose copy also travels in the button
 * callbacks. A tap leads to TryUpgrade, which sets _upgradeInFlight, redraws with locked buttons,
 * awaits the manager and redraws again. Refresh writes through the widgets that EnsureRuntimeView
 * makes, so it may run only after that.
 */
#include "gear/skill_upgrade_panel.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/skill_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "gear/skill_offer.h"
#include "heroes/hero_detail_panel.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(SkillUpgradePanel);

namespace {

// Limits the rows drawn and also sets the height of their container, 3 * 208 = 624.
constexpr int kMaxRows = 3;
constexpr float kRowHeight = 196;
// Exceeds the row height by 12, the gap between rows.
constexpr float kRowPitch = 208;
constexpr Color kTitleGold = Color::Hex(0xFFDB61);

// The kind of skill as a player reads it: the type's name in capitals, its words apart.
std::string SkillTypeLabel(SkillType type) {
    // ToUpper adds no space, so the two-word type has its label written out.
    return type == SkillType::BasicAttack ? "BASIC ATTACK" : ToUpper(ToString(type));
}

struct TomeLook {
    Color color;
    const char* button;
    const char* icon;
};

TomeLook LookOf(ItemCategory tome) {
    switch (tome) {
        case ItemCategory::SkillTomeRare: return {Color::Hex(0x59ADFF), "ui/button_blue", "icon/tome_rare"};
        case ItemCategory::SkillTomeEpic: return {Color::Hex(0xC76BFF), "ui/button_purple", "icon/tome_epic"};
        case ItemCategory::SkillTomeLegendary: return {Color::Hex(0xFFC23D), "ui/button_orange", "icon/tome_legendary"};
        // The uncommon tome lands here, and so does any category not named above.
        default: return {Color::Hex(0x6BF28A), "ui/button_green", "icon/tome_uncommon"};
    }
}

TextStyle OneLine(float size, Color color, Align align = Align::Left) {
    return {
        .size = size, .bold = true, .color = color, .align = align, .wrap = false, .overflow = TextOverflow::Ellipsis};
}

std::string FormatGoldShort(int gold) {
    // Only whole thousands are shortened, so the label never rounds a price: 12000 gives "12K",
    // while 12500 is written in full.
    return gold < 1000 || gold % 1000 != 0 ? Grouped(gold) : fmt::format("{}K", gold / 1000);
}

// Two lines of markup, the price at 70% size. "+1 LEVEL" with 3 tomes and 2000 gold reads "3 TOME
// + 2K G" below the title. goldShort reddens the gold part alone, and a cost without gold leaves
// that part out.
std::string PriceLabel(const std::string& title, TomeCost cost, bool goldShort) {
    std::string price = fmt::format("{} TOME", cost.tomeCost);
    if (cost.goldCost > 0) {
        const std::string gold = FormatGoldShort(cost.goldCost) + " G";
        price += " + " + (goldShort ? "<color=#ff6b6b>" + gold + "</color>" : gold);
    }
    return fmt::format("{}\n<size=70%>{}</size>", title, price);
}

std::string Announcement(const UpgradeResult& result) {
    if (!result.success) return OrElse(result.errorMessage, "Cannot upgrade");
    // Going from level 2 to 3 names the new level; going from 2 to 5 announces "+3 levels".
    const int gained = result.newLevel - result.previousLevel;
    return gained <= 1 ? fmt::format("Upgraded to level {}!", result.newLevel)
                       : fmt::format("Upgraded +{} levels!", gained);
}

}  // namespace

// The node starts inactive, so a search among active nodes would miss it before the first Show.
SkillUpgradePanel* SkillUpgradePanel::Instance() { return Scenes::FindComponent<SkillUpgradePanel>(Inactive::Include); }

void SkillUpgradePanel::OnCreate() {
    // A hidden panel skips the redraw, because Show refreshes it anyway.
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, [this] {
        if (IsShown()) Refresh();
    });
}

void SkillUpgradePanel::Show(const OwnedHero& hero) {
    // A hero without data leaves the panel as it was, since everything drawn below comes from that
    // data.
    if (!hero.data) return;
    _currentHero = hero;
    Widget(this).Active(true);
    EnsureRuntimeView();
    HideLegacyPopupChildren();
    Refresh();
}

void SkillUpgradePanel::Hide() { Widget(this).Hidden(); }

// False until the first Show has built the root. Hide acts on the panel's own node, not on the
// root, so the whole hierarchy has to be asked.
bool SkillUpgradePanel::IsShown() const { return _runtimeRoot && _runtimeRoot->IsActiveInHierarchy(); }

void SkillUpgradePanel::HideLegacyPopupChildren() {
    // Turns the runtime root on in the same pass that turns every other child off.
    for (Node* child : GetNode().Children()) child->SetActive(child == _runtimeRoot.Get());
}

void SkillUpgradePanel::EnsureRuntimeView() {
    // Later calls keep the first view; Refresh replaces only the header's contents and the rows.
    if (_runtimeRoot) return;
    // The dim backdrop and the tap catcher sit on the panel's own node; the root is a child that
    // fills it.
    _runtimeRoot = Widget(this).Stretch().Image(Color::Hex(0x050508, 0.72f)).CatchTaps().Add(RuntimeRootName).Stretch();
    _runtimePanel = PopupFrame::Dress(_runtimeRoot.Add("Panel").Centered({1400, 930}));
    const Widget panel = _runtimePanel;
    PopupFrame::TitleBand(panel, "", 760);
    PopupFrame::CloseButton(panel, [this] { Hide(); }).Named("CloseX");
    panel.Add("Subtitle")
        .Box(66, 84, 900, 34)
        .Text("Upgrade active abilities with matching rarity tomes", OneLine(24, Color::Hex(0xC7D1EB)));
    const Widget chip = panel.Add("RequiredTomeChip").TopRight({310, 64}, {-140, -70}).Sliced("ui/chip");
    chip.Add("Icon").Left({76, 76}, {-14, 0});
    chip.Add("Text").Stretch({60, 0, 20, 0}).Text("", OneLine(32, kWhite, Align::Center));
    panel.Add("HeaderDivider").AlongTop(6, -138, 44).Image("ui/line", Color::Hex(0xFFB838, 0.68f));
    _rowsRoot = panel.Add("Rows").AlongTop(kMaxRows * kRowPitch, -160, 56);
    panel.Add("CloseButton")
        .Bottom({280, 84}, {0, 44})
        .Button("ui/button_red", this, &SkillUpgradePanel::Hide)
        .Label("CLOSE", {.size = 32, .bold = true});
    BackKey::Join(_runtimeRoot, [this] { Hide(); });
}

void SkillUpgradePanel::Refresh() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Without a hero or a profile the last drawn state stays.
    if (!_currentHero.data || !profile) return;
    const HeroData& hero = *_currentHero.data;
    BuildHeader(*profile);
    // The old rows must go before the loop, which uses ChildCount both as its limit and as the
    // next row's place.
    _rowsRoot->DestroyChildren();
    // The limit counts drawn rows, not indexes, so an empty skill slot uses up no row. With skills
    // A, null, B, C the rows hold indexes 0, 2 and 3.
    for (int index = 0; index < Count(hero.skills) && _rowsRoot->ChildCount() < kMaxRows; ++index) {
        if (!hero.skills[index]) continue;
        const SkillOffer offer = SkillOffer::For(profile.get(), hero, index);
        offer.NoteIfBlocked(*profile, "skill_upgrade_panel");
        BuildSkillRow(offer, _rowsRoot->ChildCount());
    }
}

void SkillUpgradePanel::BuildHeader(const PlayerProfile& profile) {
    const HeroData& hero = *_currentHero.data;
    // The tome follows from the hero's rarity, so one chip in the header serves the whole list.
    const ItemCategory tome = SkillUpgradeManager::GetRequiredTome(hero.rarity);
    _runtimePanel["TitleBand/Title"].SetText(ToUpper(OrElse(hero.heroName, hero.name)) +
                                             "  <size=66%><color=#b9d3e9>SKILLS</color></size>");
    _runtimePanel["RequiredTomeChip/Icon"].Icon(LookOf(tome).icon);
    _runtimePanel["RequiredTomeChip/Text"].SetText(
        fmt::format("<size=70%><color=#{}>{}</color></size>  <b>{}</b>", LookOf(tome).color.ToHex(),
                    SkillUpgradeManager::GetTomeLabel(tome), profile.GetItemCount(ToString(tome))));
}

void SkillUpgradePanel::BuildSkillRow(const SkillOffer& offer, int visualIndex) {
    const SkillData& skill = *offer.skill;
    const Widget row = _rowsRoot.Add(fmt::format("SkillRow_{}", offer.skillIndex));
    // visualIndex is the place on screen, which differs from offer.skillIndex once a slot was
    // skipped. Place 2 starts 416 below the top of the container.
    row.AlongTop(kRowHeight, -kRowPitch * static_cast<float>(visualIndex)).Sliced("ui/inset");
    row.Add("Accent").AlongLeft(7, 8, 18).Image(LookOf(offer.tome).color);
    row.Add("IconFrame").Left({140, 140}, {30, 0}).Sliced("ui/slot_epic").Add("Icon").Stretch(10).Icon(skill.icon);
    row.Add("SkillName").Box(194, 14, 600, 44).Text(skill.skillName, OneLine(34, kTitleGold));
    row.Add("SkillType").Box(194, 56, 300, 26).Text(SkillTypeLabel(skill.skillType), OneLine(19, Color::Hex(0xADD1FF)));
    // The 5 is part of the text and is not read from the offer, so it has to be kept in step with
    // the level cap. "MAX" is decided by IsMaxed.
    row.Add("LevelBg")
        .Box(810, 20, 140, 46)
        .Sliced("ui/chip")
        .Add("Text")
        .Stretch()
        .Text(offer.IsMaxed() ? "MAX" : fmt::format("LV {}/5", offer.level),
              OneLine(24, Color::Hex(offer.IsMaxed() ? 0xFFDB57 : 0xBFE0FF), Align::Center));
    row.Add("Description")
        .Box(194, 88, 760, 96)
        .Text(BuildDescriptionWithPreview(skill, offer.level),
              {.size = 24, .color = Color::Hex(0xE0DBF2), .align = Align::TopLeft, .minSize = 16});
    BuildUpgradeButtons(row, offer);
}

void SkillUpgradePanel::BuildUpgradeButtons(const Widget& row, const SkillOffer& offer) {
    const std::string why = offer.LockedReason();
    const auto add = [&](const char* name, float y, const std::string& label, bool available, Action onClick) {
        const Widget button = row.Add(name).Right({284, 84}, {-24, y}).Button(this, std::move(onClick));
        // While an upgrade runs, every button locks but carries no reason, because the offer's
        // reason would not explain that wait. The label's colour still follows `available` alone.
        LockedButton::Set(button, !available || _upgradeInFlight, LookOf(offer.tome).button,
                          available || _upgradeInFlight ? "" : why);
        button.Label(
            label, {.size = 28, .bold = true, .color = available ? kWhite : Color::Hex(0xD4D4E0, 0.78f), .wrap = false},
            {10, 0, 10, 4});
    };
    // With a gain of 1 the second button would do the same as the first, so it appears from 2
    // levels on. Two buttons of height 84 at 45 and -45 leave a gap of 6; a single one is centred.
    const bool offersMax = offer.MaxGain() >= 2;
    // At the cap nextLevel holds nothing, so the label must not be built from it.
    add("UpgradeOneButton", offersMax ? 45 : 0,
        offer.IsMaxed() ? "MAX" : PriceLabel("+1 LEVEL", offer.nextLevel, offer.IsGoldShort()), offer.IsAffordable(),
        [this, offer] { TryUpgrade(offer.skillIndex, offer.tome); });
    if (!offersMax) return;
    // The question may be answered after the panel is gone or shows another hero, so both are
    // tested when the answer comes, not when the button is made. The offer is captured by value
    // and outlives this call.
    const Action upgradeFully = [self = Ref<SkillUpgradePanel>(this), offer] {
        if (self && self->_currentHero.data == offer.hero)
            self->TryUpgrade(offer.skillIndex, offer.tome, offer.maxLevel);
    };
    // maxLevel is affordable by definition, so the gold is not marked short and the button is
    // available.
    add("UpgradeMaxButton", -45, PriceLabel(fmt::format("MAX +{}", offer.MaxGain()), offer.MaxCost(), false), true,
        [offer, upgradeFully] { offer.ConfirmMaxUpgrade(upgradeFully); });
}

// targetLevel is the level to reach, not a gain: from level 2 with a gain of 2 the caller passes
// 4. A call during a running upgrade, or without a hero or profile, ends silently.
Task<> SkillUpgradePanel::TryUpgrade(int skillIndex, ItemCategory tomeType, std::optional<int> targetLevel) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (_upgradeInFlight || !_currentHero.data || !profile) co_return;
    // Must be set before the first co_await, so that a second tap meets the test above.
    _upgradeInFlight = true;
    // Runs on every way out, failure included; otherwise the flag would stay set and the buttons
    // locked.
    const ScopeExit done([this] {
        _upgradeInFlight = false;
        if (IsAlive()) Refresh();
    });
    // Redraws at once, so that the buttons show as locked while the request runs.
    Refresh();

    const UpgradeResult result = co_await SkillUpgradeManager::TryUpgradeAsync(profile, _currentHero.data->name,
                                                                               skillIndex, tomeType, targetLevel);
    // A failure is announced too; the sound and the hero panel's redraw follow a success only.
    Toast::Show(Announcement(result));
    if (!result.success) co_return;
    AudioManager::PlayLevelUp();
    if (HeroDetailPanel* detail = HeroDetailPanel::Instance()) detail->Refresh();
}

}  // namespace qv
