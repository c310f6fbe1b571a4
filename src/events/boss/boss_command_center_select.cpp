/*
 * Fills the boss command centre for one chosen boss: texts, art, backdrop, weakness, rewards and
 * the ENTER button. Select stores the boss first, because the builders it calls read selectedBoss
 * without a null check, and then redraws each part from the definition, the player's level and the
 * profile's cleared stages. The backdrop, weakness and reward builders empty their hosts before
 * adding, so a new choice replaces the old one. InvokeEnter later hands the stored boss to onEnter
 * if it is open.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/game_services.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "engine/assets/assets.h"
#include "events/boss/boss_command_center_layout.h"
#include "events/boss/boss_command_center_style.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "ui/common/element_badge.h"
#include "ui/common/locked_button.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/reward_icons.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

using namespace BossCommandCenterStyle;

constexpr Color kLockedArt{0.46f, 0.49f, 0.56f, 0.86f};
constexpr Color kLockedPedestal{0.46f, 0.49f, 0.56f, 0.82f};
constexpr Color kLockedEnter{0.44f, 0.47f, 0.52f, 0.92f};

std::string OrDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// An empty sprite disables the image, so a boss without the picture doesn't keep the one shown
// before.
void ShowSprite(const Ref<Image>& image, const Sprite& sprite, Color color) {
    image->SetSprite(sprite);
    image->SetEnabled(static_cast<bool>(sprite));
    image->SetColor(color);
}

// A locked ENTER wears the gray face of every locked button, darkened by the screen's own tint; an open one the green.
void ShowEnterFace(const Ref<Image>& image, bool locked) {
    const std::string& green = SweepDialogAssets::Load().buttonGreen;
    // Without a green sprite in the dialog assets the button keeps the face it has, locked or not,
    // and only the tint tells the two states apart.
    if (!green.empty()) image->SetSprite(Assets::LoadSprite(locked ? LockedButton::kFace : green));
    image->SetColor(locked ? kLockedEnter : kWhite);
}

// A picture that covers its host, centred, whatever their shapes.
Widget AddCovering(const Widget& host, std::string_view name, float aspect) {
    // The size of 1 by 1 is only a start: the aspect mode sets the real one from the parent. The
    // lower limit keeps the ratio above zero.
    return host.Add(name)
        .Anchors({0.5f, 0.5f}, {0.5f, 0.5f})
        .Position({0, 0})
        .Size({1, 1})
        .Aspect(std::max(0.01f, aspect), AspectMode::CoverParent);
}

// The painting of a chapter, or its battle background.
Sprite ChapterPainting(const ChapterData* chapter) {
    if (!chapter) return {};
    // The card image comes first; the battle background is tried only when the card fails to load.
    // The result is empty when both fail.
    const Sprite card = Assets::TryLoadSprite(chapter->cardImage);
    return card ? card : Assets::TryLoadSprite(chapter->battleBackground);
}

}  // namespace

void BossCommandCenterLayout::View::Select(const BossDefinition* boss) {
    // A null boss leaves the earlier choice and its display untouched.
    if (!boss) return;
    selectedBoss = boss;
    // Rows are matched by address, so the boss must be the same definition object that the row
    // holds.
    for (const RowView& row : rows) row.Refresh(row.boss == boss, playerLevel);

    const bool locked = BossStageProgress::IsLocked(*boss, playerLevel);
    const PlayerProfile* profile = GameServices::Player().get();
    const int stages = BossStageProgress::StageCount(boss);
    const int cleared = BossStageProgress::ClearedStageCount(boss, profile);
    const int next = BossStageProgress::FirstUnclearedStage(boss, profile);

    bossName->SetText(ToUpper(OrDefault(boss->displayName, "RELIC BOSS")));
    bossTitle->SetText(OrDefault(boss->title, "RELIC GUARDIAN"));
    stageText->SetText(locked ? std::string("LOCKED") : fmt::format("STAGE {} / {}", next, stages));
    // The caption follows the cleared stages alone, so a locked boss still gets one of these two
    // texts.
    stageCaption->SetText(cleared < stages ? "RELIC BOSS PROGRESSION" : "ALL STAGES CLEARED");
    elementName->SetText(ToUpper(ElementMatrix::GetDisplayName(boss->element)));
    elementName->SetColor(ElementMatrix::GetGroupColor(boss->element));
    ClearChildren(elementGemHost);
    ElementBadge::Attach(elementGemHost, boss->element, 60, {0, 0}, {0.5f, 0.5f}, true);

    const Sprite art = Assets::TryLoadSprite(boss->cardArt.empty() ? boss->portrait : boss->cardArt);
    // Card art that is named but fails to load falls back to the portrait. If that fails too, the
    // image is hidden.
    ShowSprite(bossArt, art ? art : Assets::TryLoadSprite(boss->portrait), locked ? kLockedArt : kWhite);
    const Color mood = ElementMatrix::GetGroupColor(boss->element);
    // The stock platform stands in only when the boss names no pedestal. A named pedestal that
    // fails to load hides the image instead.
    const Sprite pedestal = boss->commandCenterPedestal.empty()
                                ? LoadLayerLab("Demo/Demo_Character/Character_Platform.png")
                                : Assets::TryLoadSprite(boss->commandCenterPedestal);
    ShowSprite(bossPedestal, pedestal, locked ? kLockedPedestal : kWhite);
    // The shape is read from the sprite really shown, which may be the portrait. Without a sprite
    // the earlier aspect stays, as there is no size to divide.
    if (const Sprite shown = bossArt->GetSprite()) {
        Widget(bossArt).Aspect(shown.Size().x / std::max(1.0f, shown.Size().y), AspectMode::FitInParent);
    }
    // The fitter places the picture itself, so the offset moves its box.
    Widget(bossArt).Parent().Position(boss->commandCenterArtOffset);
    // The scale from the data is held within 0.8 to 1.15, so a value of 2 draws at 1.15.
    Widget(bossArt).Scale(Clamp(boss->commandCenterArtScale, 0.8f, 1.15f));
    pedestalGroundShadow->SetColor({0.002f, 0.006f, 0.012f, locked ? 0.5f : 0.72f});
    bossContactShadow->SetColor({0.005f, 0.012f, 0.025f, locked ? 0.34f : 0.52f});

    BuildPremiumBackdrop(mood, locked);
    moodGlow->SetColor(mood.WithAlpha(locked ? 0.08f : 0.16f));
    // The bar's right anchor is the cleared share: 3 of 10 stages put it at 0.3.
    SetAnchorMaxX(progressFill, Clamp(static_cast<float>(cleared) / static_cast<float>(stages), 0.0f, 1.0f));
    RebuildWeakness();
    // The rewards shown are those of the next uncleared stage, not of the last one beaten.
    RebuildRewards(next);

    lockedBanner.Active(locked);
    lockMessage->SetText(locked ? fmt::format("REACH LEVEL {}", boss->requiredPlayerLevel) : "");
    // A tap on the locked face tells the level that opens the boss.
    LockedButton::Explain(Widget(enterButton.Get()), locked, BossStageProgress::LockedReason(*boss));
    // The lock wins over progress. An open boss with every stage cleared offers its stages for
    // viewing instead of a fight.
    enterLabel->SetText(locked ? "LOCKED" : cleared < stages ? "ENTER" : "VIEW STAGES");
    ShowEnterFace(enterImage, locked);
}

void BossCommandCenterLayout::View::InvokeEnter() const {
    // The lock is checked again here, so a call that doesn't come from an open button still can't
    // enter a locked boss.
    if (!selectedBoss || BossStageProgress::IsLocked(*selectedBoss, playerLevel) || !onEnter) return;
    onEnter(selectedBoss);
}

// Needs selectedBoss to be set. It tries one painting first and stacks parallax layers only when
// there is none.
void BossCommandCenterLayout::View::BuildPremiumBackdrop(Color mood, bool locked) const {
    ClearChildren(backdropHost);
    backdropTint->SetColor(mood.WithAlpha(locked ? 0.07f : 0.11f));
    backdropDim->SetColor({0.005f, 0.012f, 0.026f, locked ? 0.66f : 0.36f});

    // The chapter chosen for this screen goes before the boss's general background chapter; the
    // result may be null.
    const ChapterData* chapter = selectedBoss->commandCenterBackgroundChapter
                                     ? selectedBoss->commandCenterBackgroundChapter
                                     : selectedBoss->backgroundChapter;
    bool added = false;
    if (const Sprite painting = ChapterPainting(chapter)) {
        const Vec2 size = painting.Size();
        AddCovering(backdropHost, "PaintedEnvironment", size.x / std::max(1.0f, size.y)).Image(painting);
        added = true;
    } else {
        // The boss's own battle layers count only when no chapter was chosen for this screen.
        // Otherwise the layers come from the chapter whose painting was just tried, if there is
        // one.
        const bool own = !selectedBoss->commandCenterBackgroundChapter && !selectedBoss->battleParallaxLayers.empty();
        // A named empty list gives the reference below something to bind to when neither the boss
        // nor a chapter supplies layers.
        const std::vector<std::string> none;
        const std::vector<std::string>& layers = own       ? selectedBoss->battleParallaxLayers
                                                 : chapter ? chapter->parallaxLayers
                                                           : none;
        for (size_t index = 0; index < layers.size(); ++index) {
            const Texture texture = Assets::LoadTexture(layers[index]);
            // A layer that fails to load is skipped, but the rest keep their index in the name:
            // without layer 1 the children are EnvironmentLayer_0 and EnvironmentLayer_2.
            if (!texture) continue;
            const float aspect =
                static_cast<float>(texture.Width()) / static_cast<float>(std::max(1, texture.Height()));
            AddCovering(backdropHost, fmt::format("EnvironmentLayer_{}", index), aspect).RawImage(texture);
            added = true;
        }
    }
    // With no picture at all the host is switched off; the tint and the dimming set above don't
    // depend on it.
    backdropHost.Active(added);
}

void BossCommandCenterLayout::View::RebuildWeakness() const {
    ClearChildren(weaknessHost);
    // An empty badge means that there is no weakness to show for the element, and the text below
    // takes its place.
    if (const Widget badge = ElementBadge::BuildWeaknessBadge(weaknessHost, selectedBoss->element)) {
        badge.Anchors({0, 0}, {1, 1}).Offsets({2, 2}, {-2, -2});
        return;
    }
    weaknessHost.Add("NeutralWeakness")
        .Stretch()
        .Text("NO ELEMENTAL WEAKNESS", {.size = 22, .bold = true, .color = Muted, .wrap = false})
        .Shadow({0, 0, 0, 0.78f}, {1.5f, -1.5f});
}

// Builds two boxes side by side, the boss's relic on the left and hero shards on the right. Both
// take their frame from the hero rarity that matches the relic category.
void BossCommandCenterLayout::View::RebuildRewards(int nextStage) const {
    ClearChildren(rewardHost);
    const ItemCategory category = selectedBoss->GetRelicShardCategory();
    const Rarity heroRarity = HeroShardEconomy::RelicCategoryToHeroRarity(category);
    const Color frameColor = RewardBoxUI::RarityColorFor(heroRarity);

    const ItemData* item = ItemDatabase::GetItem(category);
    // Drops the suffix for the label: a name like "Fire Shard" would read "FIRE" on the box.
    const std::string relicLabel = Replace(BossRewardCalculator::GetRelicShardDisplayName(category), " Shard", "");
    // Stages 1 to 9 show a fixed single shard; from stage 10 on the calculator words the amount.
    const std::string amount = nextStage >= 10 ? BossRewardCalculator::GetRelicShardRewardText(nextStage) : "x1";
    const float chance = Clamp(BossStageProgress::BossDropChance(selectedBoss, nextStage), 0.0f, 1.0f);
    // A category without an item still gets its box, only with an empty icon.
    RewardBoxUI::BuildBox(rewardHost, item ? SpriteSource(item->icon) : SpriteSource(), ToUpper(relicLabel), frameColor,
                          heroRarity, amount, chance)
        .Anchors({0, 0}, {0.48f, 1})
        .Offsets({4, 2}, {-4, -2})
        .Scale(1);

    // Rounds the chance to a whole percent: 0.126 becomes 12.6, then 13, then 0.13. Unlike the
    // relic's chance it depends on rarity alone, not on the stage.
    const float heroChance =
        std::nearbyint(100 * HeroShardEconomy::GetBossTierHeroDropChance(static_cast<int>(heroRarity))) / 100;
    // The two boxes end at 0.48 and start at 0.52, which leaves a gap of 4 % of the host's width
    // between them.
    RewardBoxUI::BuildBox(rewardHost, RewardIcons::Load(RewardIcons::ICON_SHARD),
                          ToUpper(ToString(heroRarity)) + " HERO SHARDS", frameColor, heroRarity, "x1-2", heroChance)
        .Anchors({0.52f, 0}, {1, 1})
        .Offsets({4, 2}, {-4, -2})
        .Scale(1);
}

}  // namespace qv
