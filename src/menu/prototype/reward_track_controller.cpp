/*
 * Draws a row of milestone tiles and moves a progress bar to the share of stars earned.
 * SetProgress works out the target and reaches it through ApplyFill, at once or over a routine;
 * the tiles are drawn apart from it, from their own state. A change of stars therefore unlocks no
 * tile: that takes SetTileState.
 */
#include "menu/prototype/reward_track_controller.h"

#include <fmt/format.h>

#include "base/collections.h"

namespace qv::prototype {

QV_COMPONENT(RewardTrackController);

void RewardTrackController::OnFirstFrame() {
    RefreshTiles();
    SetProgress(_stars, false);
}

void RewardTrackController::SetProgress(int stars, bool animate) {
    // The inner max keeps the upper bound from falling below 0: a totalStars of -5 gives the range
    // 0 to 0.
    _stars = Clamp(stars, 0, std::max(0, totalStars));
    progressLabel.SetText(fmt::format("{}/{}", _stars, totalStars));
    // Read from the bar, not from the old star count, so a call in the middle of an animation goes
    // on from where the bar stands.
    const float start = barFill->FillAmount();
    // 15 of 30 stars give 0.5. Without the casts the division would drop the fraction, and a total
    // of 0 would divide by zero.
    const float target = totalStars < 1 ? 0 : static_cast<float>(_stars) / static_cast<float>(totalStars);
    // Stopped before either path, or the earlier routine would go on overwriting the new fill.
    _barAnimation.Stop();
    if (!animate || !animateBar || !IsActiveAndEnabled()) return ApplyFill(target);
    _barAnimation = StartRoutine(Animate(
        animDuration, [this, start, target](float progress) { ApplyFill(SmoothStep(start, target, progress)); }));
}

void RewardTrackController::ApplyFill(float fill) {
    barFill->SetFillAmount(fill);
    // The handle follows the fill along the track and keeps its height: a fill of 0.5 on a track
    // 400 wide puts it at x 200.
    barHandle.Position({barTrack->Size().x * fill, barHandle->Position().y});
}

void RewardTrackController::SetTileState(int index, TileState state) {
    if (index < 0 || index >= Count(tiles)) return;
    tiles[index].state = state;
    Draw(tiles[index]);
}

void RewardTrackController::RefreshTiles() {
    for (const RewardTile& tile : tiles) Draw(tile);
}

void RewardTrackController::Draw(const RewardTile& tile) const {
    if (!tile.root) return;
    const bool locked = tile.state == TileState::Locked;
    const bool claimed = tile.state == TileState::Claimed;
    tile.root["Frame"].Sliced(locked ? frameLocked : claimed ? frameDefault : frameCurrent);
    tile.root["Check"].Active(claimed);
    tile.root["Lock"].Active(locked);
    tile.root["Icon"].With<Image>().SetAlpha(locked ? 0.55f : 1);
    tile.root["Star"].Icon(locked ? starOff : starOn);
    tile.root["Milestone"].SetText(std::to_string(tile.milestone));
}

}  // namespace qv::prototype
