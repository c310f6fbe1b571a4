/*
 * Runs the popup that shows a hero's leader ability and buys levels for it. Open replaces an
 * earlier popup, stores the hero and the callback, and calls Build, which takes an Offer from the
 * profile and draws the panel from it. The upgrade buttons carry copies of that Offer towards
 * DoUpgrade, MAX by way of a confirmation. DoUpgrade waits for the upgrade, tells the result,
 * calls _onChanged and builds anew; meanwhile _upgradeInFlight holds off a second purchase and the
 * redraw on profile changes.
 */
#include "heroes/leader_ability_info_popup.h"

#include <utility>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "economy/leader_ability_upgrade_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/skill_upgrade_manager.h"
#include "heroes/hero_tiles.h"
#include "heroes/leader_ability_card_ui.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

namespace Rules = LeaderAbilityUpgradeManager;
using LeaderAbilityCardUI::DisplayedBonus;

constexpr Color kGold{1, 0.86f, 0.4f, 1};
constexpr Color kShort{1, 0.5f, 0.5f, 1};

// The colour of the tome that the hero's rarity asks for.
Color TomeAccent(ItemCategory tome) {
    switch (tome) {
        case ItemCategory::SkillTomeRare: return Color::Hex(0x3B9EFF);
        case ItemCategory::SkillTomeEpic: return Color::Hex(0xB04DFF);
        case ItemCategory::SkillTomeLegendary: return Color::Hex(0xFFC23D);
        default: return Color::Hex(0x46D17A);
    }
}

std::string TomeSprite(ItemCategory tome) {
    const ItemData* item = ItemDatabase::GetItem(tome);
    return item && !item->icon.empty() ? item->icon : "icon/tome_uncommon";
}

void BuildHeading(const Widget& panel, const HeroData& hero, int level) {
    const bool maxed = level >= Rules::MAX_LEADER_LEVEL;
    PopupFrame::TitleBand(panel, ToUpper(OrElse(hero.leaderAbility.abilityName, "LEADER ABILITY")), 640)
        .With<Text>()
        .Edit()
        .overflow = TextOverflow::Ellipsis;
    panel.Add("LeaderCaption")
        .Top({420, 30}, {0, -66})
        .Text("LEADER ABILITY", {.size = 22, .bold = true, .color = kGold, .spacing = 6});
    panel.Add("LevelBadge")
        .TopRight({142, 54}, {-56, -104})
        .Sliced("ui/chip")
        .Label(maxed ? "MAX" : fmt::format("Lv {}/{}", level, Rules::MAX_LEADER_LEVEL),
               {.size = 26, .bold = true, .color = maxed ? kGold : kWhite});
    const Widget frame =
        panel.Add("IconFrame").Top({192, 192}, {0, -112}).Sliced(HeroTiles::RaritySprite("ui/slot_", hero.rarity));
    frame.Add("Icon").Stretch(14).Icon(LeaderAbilityInfoPopup::LeaderIcon(hero));
    panel.Add("DivLine").Top({660, 18}, {0, -320}).Image("ui/divider_gold");
}

}  // namespace

// What the player could buy right now.
struct LeaderAbilityInfoPopup::Offer {
    // Set in the constructor from the hero's rarity, so it has a value even without a profile.
    ItemCategory tome;
    int level = 1;
    int maxTarget = 1;
    int tomesOwned = 0;
    int64_t goldOwned = 0;

    // Without a profile the defaults stay: level and maxTarget are both 1, so MaxGain is 0 and
    // neither upgrade button opens.
    explicit Offer(const HeroData& hero) : tome(SkillUpgradeManager::GetRequiredTome(hero.rarity)) {
        const auto profile = GameServices::Player();
        if (!profile) return;
        level = profile->GetLeaderAbilityLevel(hero.name);
        maxTarget = Rules::GetMaxAffordableLevel(*profile, hero.name, hero.rarity);
        tomesOwned = profile->GetItemCount(ToString(tome));
        goldOwned = profile->gold;
    }
    bool IsMaxed() const { return level >= Rules::MAX_LEADER_LEVEL; }
    // Looks at the next level alone; MaxCost covers the whole way from level to maxTarget.
    bool LacksTomes() const { return tomesOwned < Rules::GetTomeCost(level); }
    int MaxGain() const { return maxTarget - level; }
    TomeCost MaxCost() const { return Rules::GetAggregateCost(level, maxTarget); }
    // What a tap on an upgrade that cannot act tells, as a skill's upgrade says it.
    std::string LockedReason() const {
        if (IsMaxed()) return "This leader ability is at its highest level.";
        // Tomes are tested first, so a player short of both is told about tomes; BuildButtons
        // orders its labels the same way. Gold is what remains, so the answer has meaning only
        // when an upgrade is refused.
        return LacksTomes() ? LockedButton::kNotEnoughTomes : LockedButton::kNotEnoughGold;
    }
};

void LeaderAbilityInfoPopup::Open(const Widget& canvasRoot, const OwnedHero& hero, Action onChanged) {
    if (!canvasRoot || !hero.data || !hero.data->leaderAbility.HasAnyBonus()) return;
    // Taken out by name first, so opening twice on one canvas leaves one popup and not two
    // stacked.
    canvasRoot.Find(RootName).Destroy();
    const Widget root = canvasRoot.Add(RootName).Stretch().Image({0.02f, 0.018f, 0.03f, 0.8f});
    auto* popup = &root.With<LeaderAbilityInfoPopup>();
    popup->_hero = hero.data;
    popup->_onChanged = std::move(onChanged);
    root.TapArea(popup, &LeaderAbilityInfoPopup::Close);
    BackKey::Join(root, [popup] { popup->Close(); });
    // A profile change elsewhere redraws the levels and prices. During an upgrade it is skipped,
    // since DoUpgrade builds once itself when the result is in.
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(popup, [popup] {
        if (!popup->_upgradeInFlight) popup->Build();
    });
    popup->Build();
}

std::string LeaderAbilityInfoPopup::LeaderIcon(const HeroData& hero) {
    return OrElse(hero.leaderAbility.icon, "icon/crown");
}

std::string LeaderAbilityInfoPopup::DescribeCurrent(const LeaderAbility& ability, int level) {
    const std::pair<const char*, float> stats[] = {{"HP", ability.hpBonusPct},
                                                   {"ATK", ability.attackBonusPct},
                                                   {"DEF", ability.defenseBonusPct},
                                                   {"SPD", ability.speedBonusPct}};
    std::vector<std::string> items;
    for (const auto& [label, fraction] : stats) {
        // Chosen by the raw fraction, so a small positive bonus is listed even where it rounds to
        // +0%.
        if (fraction > 0) items.push_back(fmt::format("+{}% {}", DisplayedBonus(fraction, level), label));
    }
    if (items.empty()) return "No bonus configured.";
    return fmt::format("{} gain {} while this hero leads.", ability.GetTargetDisplayName(), Join(items, ", "));
}

std::string LeaderAbilityInfoPopup::BuildUpgradePreview(const LeaderAbility& ability, int level) {
    if (level >= Rules::MAX_LEADER_LEVEL) {
        return "<b><color=#FFD84A>MAX LEVEL</color></b>\n"
               "<size=72%><color=#9FB4C8>Leader ability fully upgraded</color></size>";
    }
    const std::pair<const char*, float> stats[] = {{"ATK", ability.attackBonusPct},
                                                   {"HP", ability.hpBonusPct},
                                                   {"DEF", ability.defenseBonusPct},
                                                   {"SPD", ability.speedBonusPct}};
    std::vector<std::string> lines;
    for (const auto& [label, fraction] : stats) {
        const int current = DisplayedBonus(fraction, level);
        const int next = DisplayedBonus(fraction, level + 1);
        // Compared in whole percents, as shown. A rise from 10.2 to 10.4 reads 10 both times and
        // gets no line; 13 to 15 gets one that ends in (+2%). If no stat moves, OrElse below puts
        // in the notice.
        if (next <= current) continue;
        lines.push_back(fmt::format("<b><color=#FFD84A>+{}%</color> <color=#DCE3EE>-></color> "
                                    "<color=#79F0A2>+{}%</color></b>  {} <color=#79F0A2>(+{}%)</color>",
                                    current, next, label, next - current));
    }
    return fmt::format("<size=70%><color=#9FB4C8>NEXT LEVEL   (Lv {} -> {})</color></size>\n{}", level, level + 1,
                       OrElse(Join(lines, "\n"), "<color=#9EB8C4>No change at next level</color>"));
}

void LeaderAbilityInfoPopup::Build() {
    // Taken anew on each build, so the panel and its button actions go by the profile as it is
    // now.
    const Offer offer(*_hero);
    // The children go, but the component, its back key and its subscription belong to the root and
    // last across rebuilds.
    GetNode().DestroyChildren();
    const Widget panel = PopupFrame::Dress(Widget(this).Add("Panel").Centered({810, 840}));
    BuildHeading(panel, *_hero, offer.level);
    PopupFrame::CloseButton(panel, [this] { Close(); });
    panel.Add("Desc")
        .AlongTop(88, -346, 75)
        .Text(DescribeCurrent(_hero->leaderAbility, offer.level),
              {.size = 28, .color = {0.91f, 0.93f, 0.98f, 1}, .minSize = 18});
    panel.Add("PreviewTextArea")
        .Bottom({700, 132}, {0, 262})
        .Sliced("ui/inset")
        .Add("PreviewText")
        .Stretch({20, 10})
        .Text(BuildUpgradePreview(_hero->leaderAbility, offer.level), {.size = 30, .minSize = 15, .lineSpacing = 6});
    // At the highest level there is no next level to price, so the row is left out.
    if (!offer.IsMaxed()) BuildCostRow(panel, offer);
    BuildButtons(panel, offer);
}

void LeaderAbilityInfoPopup::BuildCostRow(const Widget& panel, const Offer& offer) const {
    const int goldCost = Rules::GetGoldCost(offer.level);
    const auto style = [](Color color) {
        return TextStyle{.size = 30, .bold = true, .color = color, .align = Align::Left, .wrap = false};
    };
    const Widget row = panel.Add("CostRow").Bottom({700, 88}, {0, 158}).Sliced("ui/row");
    row.Add("TomeIcon").Left({64, 64}, {84, 0}).Icon(TomeSprite(offer.tome));
    // The price is for one level, with the owned count in brackets: a cost of 3 with 2 owned reads
    // "x3 (2)" in the short colour.
    row.Add("TomeLabel")
        .Left({180, 40}, {158, 0})
        .Text(fmt::format("x{}  <size=76%><color=#B9C2D0>({})</color></size>", Rules::GetTomeCost(offer.level),
                          offer.tomesOwned),
              style(offer.LacksTomes() ? kShort : TomeAccent(offer.tome)));
    row.Add("VDiv").Centered({2, 54}).Image({0.60f, 0.62f, 0.70f, 0.4f});
    row.Add("GoldIcon").Left({58, 58}, {420, 0}).Icon("icon/coins");
    row.Add("GoldLabel")
        .Left({200, 40}, {488, 0})
        .Text(Grouped(goldCost), style(offer.goldOwned < goldCost ? kShort : kGold));
}

void LeaderAbilityInfoPopup::BuildButtons(const Widget& panel, const Offer& offer) {
    // `enabled` is turned round for LockedButton::Set, and `why` is what a tap on the locked
    // button tells; CLOSE is always enabled and gives none.
    const auto add = [&](const char* name, float x, float width, const char* face, const std::string& label,
                         bool enabled, Action action, std::string why = "") {
        const Widget button = panel.Add(name).Bottom({width, 88}, {x, 52}).Button(face, this, std::move(action));
        button.Label(label, {.size = 28, .bold = true, .minSize = 11, .wrap = false}, {12, 6});
        LockedButton::Set(button, !enabled, face, std::move(why));
    };
    // Decides both upgrade buttons: 0 locks both, 1 opens +1 LEVEL alone, and 2 or more opens MAX
    // as well.
    const int gain = offer.MaxGain();
    const char* refusal = offer.IsMaxed() ? "MAXED" : offer.LacksTomes() ? "NEED TOME" : "NEED GOLD";
    // The offer is captured by value, because it is a local of Build and gone by the time of a
    // tap. The target is thus the level after the one drawn, not after whatever the profile holds
    // then.
    add(
        "ActionButton", -256, 218, "ui/button_green", gain > 0 ? "+1 LEVEL" : refusal, gain > 0,
        [this, offer] { DoUpgrade(offer.level + 1); }, offer.LockedReason());
    const TomeCost cost = offer.MaxCost();
    const std::string most = fmt::format("MAX +{}\n{} TOME / {} GOLD", gain, cost.tomeCost, Grouped(cost.goldCost));
    // With a gain of 1 the player can pay for one level, so the reason given is that MAX needs
    // two, not a lack of tomes or gold.
    add(
        "MaxButton", 0, 280, "ui/button_green", gain > 1 ? most : "MAX", gain > 1,
        [this, offer] { ConfirmMaxUpgrade(offer); },
        gain == 1 ? LockedButton::kMaxNeedsTwoLevels : offer.LockedReason());
    add("CloseButton", 256, 218, "ui/button_red", "CLOSE", true, [this] { Close(); });
}

void LeaderAbilityInfoPopup::ConfirmMaxUpgrade(const Offer& offer) {
    const TomeCost cost = offer.MaxCost();
    ConfirmPopup::Show({.title = "MAX LEADER UPGRADE",
                        .message = fmt::format("Upgrade {} levels to Lv.{}?\n\nCost: {}x {} TOME\n{} Gold",
                                               offer.MaxGain(), offer.maxTarget, cost.tomeCost,
                                               SkillUpgradeManager::GetTomeLabel(offer.tome), Grouped(cost.goldCost)),
                        .confirmLabel = "UPGRADE",
                        .cancelLabel = "CANCEL",
                        .onConfirm = [popup = Ref<LeaderAbilityInfoPopup>(this), target = offer.maxTarget] {
                            // The popup can be closed before the dialog is answered, hence the Ref
                            // and its test; the target is copied as a plain number.
                            if (popup) popup->DoUpgrade(target);
                        }});
}

Task<> LeaderAbilityInfoPopup::DoUpgrade(int targetLevel) {
    const auto profile = GameServices::Player();
    if (_upgradeInFlight || !profile) co_return;
    _upgradeInFlight = true;
    // Clears the flag on every way out, a thrown error included; left set, it would block later
    // upgrades and redraws.
    const ScopeExit done([this] { _upgradeInFlight = false; });
    const auto result = co_await Rules::TryUpgradeAsync(profile, _hero->name, _hero->rarity, targetLevel);
    if (result.success) {
        const int gained = result.newLevel - result.previousLevel;
        AudioManager::PlayLevelUp();
        Toast::Show(gained > 1 ? fmt::format("Leader ability upgraded +{} levels!", gained)
                               : fmt::format("Leader ability upgraded to level {}!", result.newLevel));
    } else {
        Toast::Show(OrElse(result.errorMessage, "Cannot upgrade leader ability"));
    }
    // Called after a failure too, so the caller hears of either outcome.
    if (_onChanged) _onChanged();
    // The player can close the popup during the wait, and then there is nothing left to draw on.
    // This redraw also stands in for those skipped while the flag was set.
    if (IsAlive()) Build();
}

// Tells the caller even when nothing was bought, so _onChanged may run with no change behind it.
void LeaderAbilityInfoPopup::Close() {
    GetNode().Destroy();
    if (_onChanged) _onChanged();
}

}  // namespace qv
