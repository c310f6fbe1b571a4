/*
 * Shows what a finished sweep granted as three sections of cards: currencies, hero shards and
 * materials. BuildResultGroup creates the fixed widgets once and must run before ShowResult, which
 * may then be called for each new sweep: it stops the old animations, empties the grids, fills
 * them again and starts the fades. The amounts in the currency cards count up in routines, and
 * rarer hero shards get a burst of sparks. Update keeps the ribbon pulsing and the RUN AGAIN
 * button in step with the refusal that the owner's callback reports.
 */
#include "prep/sweep/sweep_result_view.h"

#include "app/audio_clips.h"
#include "app/audio_manager.h"
#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/stage_reward_calculator.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "engine/ui/ui.h"
#include "prep/prep_display.h"
#include "prep/sweep/sweep_cards.h"
#include "prep/sweep/sweep_forecast.h"
#include "prep/sweep/sweep_style.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

using namespace SweepCards;
using namespace SweepStyle;
using SweepManager::SweepResult;

constexpr float kSectionWidth = 1120;
constexpr float kHeaderHeight = 40;

// A header over a row of cards; answers the row.
Widget AddSection(const Widget& sections, const std::string& label, std::string_view gridName, float height) {
    // The section is as tall as its header plus its cards: 40 + 136 = 176 for the currencies. Its
    // grid is a direct child, which ShowResult relies on when it hides an empty section through
    // the grid's parent.
    const Widget section =
        sections.Add("Header_" + Replace(label, " ", "_")).Size({kSectionWidth, kHeaderHeight + height});
    section.Add("Label").AlongTop(30).Text(ToUpper(label), Body(22, TextLabel));
    section.Add("Line_0").Top({300, 2}, {-300, -14}).Image("ui/fade_left", TextLabel);
    section.Add("Line_1").Top({300, 2}, {300, -14}).Image("ui/fade_right", TextLabel);
    return section.Add(gridName).AlongBottom(height).Row(
        {.spacing = 12, .controlWidth = true, .controlHeight = true, .expandHeight = true});
}

std::string FactionLines(const SweepResult& result) {
    const int orders = result.factionOrdersSpent;
    const int winsRequired = result.factionWinsRequired;
    const int tokens = result.factionTokensEarned;
    // The empty answer also tells ShowResult to keep the badge narrow. The two bonus lines do not
    // count here: they appear only beside orders, required wins or tokens.
    if (orders <= 0 && winsRequired <= 0 && tokens <= 0) return {};

    const std::string token = ToUpper(
        OrElse(StageRewardCalculator::FactionTokenDisplayName(result.factionTokenItemTypeName), "Faction Token"));
    std::vector<std::string> lines;
    if (orders > 0) lines.push_back(fmt::format("{} WAR ORDER{} USED", orders, orders == 1 ? "" : "S"));
    if (winsRequired > 0) {
        // The progress stays below the goal: 7 wins towards 5 read as 4/5, and a goal of 1 reads
        // as 0/1.
        const int wins = Clamp(result.factionWinsTowardNext, 0, winsRequired - 1);
        lines.push_back(fmt::format("{}: {}/{} WINS", token, wins, winsRequired));
    }
    if (tokens > 0) lines.push_back(fmt::format("+{} {}", tokens, token));
    if (result.factionFirstVictoryTokenAwarded) lines.push_back("FIRST-VICTORY BONUS");
    if (result.factionWeeklyStage10TokenAwarded) lines.push_back("WEEKLY STAGE 10 BONUS");
    // The leading line break puts these lines under the battle count, to which ShowResult appends
    // them.
    return "\n<size=58%><color=#C9B37E>" + Join(lines, "  •  ") + "</color></size>";
}

// The widget is taken by value, since the routine outlives the caller's local handle. The product
// is computed in double because a float cannot hold every whole number above 16,777,216. The text
// is shortened like the estimates, so a large total ends as a short amount.
Routine CountUpRoutine(Widget value, int64_t target) {
    const auto show = [=](float p) {
        value.SetText("+" +
                      SweepText::FormatNumber(RoundToInt64(static_cast<double>(target) * Eased(Ease::OutCubic, p))));
    };
    co_await Animate(0.65f, show, TimeBase::Unscaled);
}

Routine DelayedBurst(Widget card, Color tint) {
    // The first shard card begins to fade in at 0.25 s and needs 0.28 s, so at 0.55 s it has just
    // become fully visible. Later cards get their sparks at the same moment, while they may still
    // be fading in.
    co_await RealSeconds(0.55f);
    TriggerParticleBurst(card, tint, 12);
}

std::string Plus(int amount) { return "+" + Grouped(amount); }

std::string IconOf(const ItemData* item) { return item ? item->icon : ""; }

}  // namespace

// The tooltip is kept by reference in _tooltip for the cards made later, so it has to be set
// before a result is shown. The buttons read onDone and onRunAgain when tapped, so the owner may
// assign these after building.
void SweepResultView::BuildResultGroup(SweepTooltip& tooltip) {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    const Widget view = this;
    _tooltip = tooltip;
    _victoryRibbon = MakeRibbon(view, "ResultRibbon", "VICTORY");
    PopupFrame::CloseButton(view, [this] { onDone(); });
    const Widget badge = view.Add("BattlesBadge").Top({540, 88}, {0, -90}).Sliced("ui/chip");
    _victoryBattleCount = badge.Add("Count").Stretch({30, 4}).Text("", Body(34, TextMuted));

    const Widget sections = view.Add("Sections").Stretch({0, 190, 0, 170}).Column({.spacing = 18});
    _currencyGrid = AddSection(sections, "Currency", "CurrencyGrid", 136);
    _heroShardGrid = AddSection(sections, "Hero Shards", "HeroShardGrid", 136);
    _materialsGrid = AddSection(sections, "Materials & Items", "MaterialsGrid", 176);

    MakeButton(view, "Awesome", "AWESOME!", -175, 420, art.buttonGreen).Button(this, [this] { onDone(); });
    _runAgain =
        MakeButton(view, "RunAgain", "RUN AGAIN", 225, 320, art.buttonOrange).Button(this, [this] { onRunAgain(); });
}

void SweepResultView::ShowResult(const SweepResult& result) {
    // Must come before the grids are emptied: count-ups and bursts of the previous result still
    // hold cards that are about to be destroyed.
    StopAllRoutines();
    AudioManager::Play(AudioClips::victory, 0.7f);
    const std::string factionLines = FactionLines(result);
    _victoryBattleCount->SetText(fmt::format("<color=#FFD060><b>{}</b></color>  {}{}", result.battlesRun,
                                             result.battlesRun == 1 ? "BATTLE WON" : "BATTLES WON", factionLines));
    // Faction lines need the full width of a section; without them the badge returns to its narrow
    // size, even if the last result had widened it.
    Widget(_victoryBattleCount).Parent().Size({factionLines.empty() ? 540 : kSectionWidth, 88});

    const Widget grids[] = {_currencyGrid, _heroShardGrid, _materialsGrid};
    for (const Widget& grid : grids) grid->DestroyChildren();
    ShowCurrencies(result);
    ShowHeroShards(result);
    ShowMaterials(result);
    // Only now are the grids filled, so a sweep without shards or materials hides that header
    // together with its row.
    for (const Widget& grid : grids) grid.Parent().Active(grid->ChildCount() > 0);
    // The sections overlap in time: currencies start at 0.1 s, shards at 0.25 s and materials at
    // 0.35 s.
    StaggerGrid(_currencyGrid, 0.1f, 0.08f, 0.22f);
    StaggerGrid(_heroShardGrid, 0.25f, 0.1f, 0.28f);
    StaggerGrid(_materialsGrid, 0.35f, 0.08f, 0.24f);
    ShowRunAgainLock();
}

void SweepResultView::ShowCurrencies(const SweepResult& result) {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    // Both currency cards are made even for a total of zero, so this section stays visible. A card
    // starts at "+0" and its "Value" child is then driven by CountUpRoutine.
    const auto add = [&](const std::string& label, Color color, int64_t total, SweepTip tip) {
        const Widget card = SpawnRewardCard(_currencyGrid, {tip.icon, "+0", label, {color}});
        _tooltip->AttachTooltip(card, tip);
        StartRoutine(CountUpRoutine(card["Value"], total));
    };
    add("Gold", Gold, result.totalGold,
        {"GOLD EARNED",
         fmt::format("Total gold from {} {}. Auto-added to your wallet.", result.battlesRun,
                     result.battlesRun == 1 ? "battle" : "battles"),
         art.iconGold});
    add("Experience", SoftBlue, result.totalXp,
        {"EXPERIENCE EARNED",
         "Player XP gained. Hero XP is also awarded separately to the heroes in your battle squad.", art.iconXp});
}

void SweepResultView::ShowHeroShards(const SweepResult& result) {
    for (const auto& [name, amount] : result.shardsEarned) {
        const HeroData* hero = HeroDatabase::GetByDisplayName(name);
        // A name that the database does not know still gets its card, with the Common look and no
        // portrait, so that the granted shards are not hidden.
        const Rarity rarity = hero ? hero->rarity : Rarity::Common;
        const Card content{hero ? PrepDisplay::TilePortrait(*hero) : "", Plus(amount), name, LookForRarity(rarity)};
        const Widget card = SpawnRewardCard(_heroShardGrid, content);
        const std::string body = fmt::format(
            "Collected {} {} of {} ({} rarity). Visit the Hero menu to ascend to higher star tiers when enough shards "
            "are collected.",
            amount, amount == 1 ? "shard" : "shards", name, rarity);
        _tooltip->AttachTooltip(card, {ToUpper(name) + " SHARDS", body, content.icon});
        // Only Rare and higher cards burst, in the same colour as their value.
        if (RarityRank(rarity) >= RarityRank(Rarity::Rare)) StartRoutine(DelayedBurst(card, content.look.color));
    }
}

void SweepResultView::ShowMaterials(const SweepResult& result) {
    const auto add = [&](int amount, const std::string& label, Look look, SweepTip tip) {
        // Amounts of zero or less make no card, which can leave the grid empty and its section
        // hidden.
        if (amount < 1) return;
        _tooltip->AttachTooltip(SpawnTallCard(_materialsGrid, {tip.icon, Plus(amount), label, look}), tip);
    };
    // The label is "Uncommon" although the field says common; the item is looked up under the
    // Uncommon name too.
    add(result.commonTomesEarned, "Uncommon Tome", {TextPrimary},
        {"UNCOMMON SKILL TOME",
         "Used to upgrade Uncommon-tier hero skills (levels 1→2, 2→3). Drops occasionally from any battle.",
         IconOf(ItemDatabase::GetByName("Uncommon Skill Tome"))});
    add(result.rareTomesEarned, "Rare Tome", {LookForRarity(Rarity::Epic).color, Frame::Rare},
        {"RARE SKILL TOME", "Used to upgrade Rare-tier hero skills (levels 3→4, 4→5). Much rarer than Uncommon tomes.",
         IconOf(ItemDatabase::GetByName("Rare Skill Tome"))});
    for (const auto& [key, amount] : result.materialsEarned) {
        const ItemData* item = ItemDatabase::GetByName(key);
        const std::string label = SweepText::ShortMaterialKeyName(key);
        // The look is chosen by the raw key and not by the short label, so renaming a label does
        // not change its colour. An unknown item falls back to the generic description and an
        // empty icon.
        add(amount, label, LookForMaterialKey(key),
            {ToUpper(label), OrElse(item ? item->description : "", "Crafting material used for gear upgrades."),
             IconOf(item)});
    }
}

void SweepResultView::Update() {
    Pulse(_victoryRibbon, 0.028f, 1.6f);
    ShowRunAgainLock();
}

// Energy or war orders may come back while the result stands: the button follows them.
void SweepResultView::ShowRunAgainLock() {
    // Without a callback the refusal is empty, and the button stays open.
    std::string refusal = runAgainRefusal ? runAgainRefusal() : "";
    // Runs every frame, so the button is touched only when the text changes. The remembered
    // refusal starts as no value at all, which differs from an empty text, so the first call sets
    // the button even if nothing is refused.
    if (_runAgainShownRefusal == refusal) return;
    LockedButton::Set(_runAgain, !refusal.empty(), SweepDialogAssets::Load().buttonOrange.c_str(), refusal);
    _runAgainShownRefusal = std::move(refusal);
}

}  // namespace qv
