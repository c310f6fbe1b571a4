/*
 * Fills the prototype map's widgets from the values they are handed. StarRewardTrack is the one
 * that reads a whole chapter, and it passes each reward slot its state. Input goes the other way:
 * nodes and the battle bar raise events, and their owner subscribes to them.
 */
#include "campaign/prototype/map_pieces.h"

#include "base/collections.h"
#include "base/format.h"

namespace qv::prototype {

QV_COMPONENT_AS(StageNode, "PrototypeStageNode");
QV_COMPONENT_AS(StageConnector, "PrototypeStageConnector");
QV_COMPONENT_AS(RewardSlot, "PrototypeRewardSlot");
QV_COMPONENT_AS(StarRewardTrack, "PrototypeStarRewardTrack");
QV_COMPONENT_AS(ResourcePill, "PrototypeResourcePill");
QV_COMPONENT_AS(BattleBar, "PrototypeBattleBar");

void ShowIfGiven(const Ref<Image>& image, const SpriteSource& sprite) {
    if (image && sprite) image->SetSprite(sprite);
}

void StageNode::Setup(int index, int displayNumber, StageState state, int starsEarned) {
    const bool locked = state == StageState::Locked, cleared = state == StageState::Cleared;
    // Kept for HandleClick, which raises it to tell the listener which node was tapped.
    stageIndex = index;
    ShowIfGiven(background, locked ? lockedSprite : cleared ? clearedSprite : currentSprite);
    Widget(numberLabel).SetText(std::to_string(displayNumber)).Active(!locked);
    lockIcon.Active(locked);
    starsGroup.Active(cleared);
    // With 2 stars earned and three images, images 0 and 1 are filled and 2 is empty. On a node
    // that is not cleared they stay as they were, since their group is hidden.
    for (int i = 0; cleared && i < Count(stars); ++i) ShowIfGiven(stars[i], i < starsEarned ? starFilled : starEmpty);
}

void StageConnector::Connect(const Widget& start, const Widget& end) {
    from = start;
    to = end;
    Refresh();
}

void StageConnector::Refresh() {
    if (!from || !to) return;
    // Computed once from the present positions, so Refresh has to run again after either end
    // moves. The pivot at the middle of the left edge keeps the bar's start on `from` while it is
    // stretched and turned: from (0, 0) to (30, 40) it is 50 long.
    const Vec2 span = to->Position() - from->Position();
    Widget(this).Pivot({0, 0.5f}).Position(from->Position()).Size({span.Length(), thickness}).Rotation(span.Angle());
}

void RewardSlot::SetUnlocked(bool unlocked, const SpriteSource& sprite) {
    ShowIfGiven(icon, sprite);
    lockedOverlay.Active(!unlocked);
    if (icon) icon->SetAlpha(unlocked ? 1 : lockedAlpha);
}

void StarRewardTrack::Setup(const ChapterData& chapter) {
    const int earned = chapter.TotalStarsEarned(), maximum = chapter.MaxStars();
    const std::vector<StarReward>& rewards = chapter.starRewards;
    headerLabel.SetText("STAR REWARDS");
    countLabel.SetText(fmt::format("{}/{} Stars", earned, maximum));
    // A chapter without stages has a maximum of 0, which must not be divided by. The cast keeps
    // the fraction: 6 of 15 fills 0.4, where whole numbers would give 0.
    if (fillBar) fillBar->SetFillAmount(maximum > 0 ? float(earned) / maximum : 0);
    // Rewards beyond the slots are not shown, and slots beyond the rewards keep their look.
    for (int i = 0; i < std::min(Count(rewards), Count(slots)); ++i) {
        if (slots[i]) slots[i]->SetUnlocked(earned >= rewards[i].starThreshold, rewards[i].icon);
    }
    const StarReward* next = FindIf(rewards, [&](const StarReward& reward) { return reward.starThreshold > earned; });
    nextLabel.SetText(next ? "Next: " + next->description : "All rewards unlocked!");
}

void ResourcePill::Set(const Sprite& sprite, std::string_view value) {
    ShowIfGiven(icon, sprite);
    valueLabel.SetText(value);
}

void BattleBar::OnCreate() {
    if (battleButton) battleButton->SetHandler(this, [this] { onBattle.Raise(); });
}

void BattleBar::Set(std::string_view stageCode, int power) {
    nextStageLabel.SetText(fmt::format("NEXT: Stage {}", stageCode));
    powerLabel.SetText("POWER " + Grouped(power));
}

}  // namespace qv::prototype
