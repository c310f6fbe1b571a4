/*
 * Lays reward boxes out in a centred row and reveals them in order. Show builds every box at once,
 * transparent and a little small, and hands them to a single Reveal routine that fades and pops
 * each in turn. Clear stops that routine before it destroys the boxes, which the routine would
 * otherwise go on changing, and Show starts with Clear so that two sets never mix.
 */
#include "battle/scene/result/result_reward_row.h"

#include <algorithm>

#include "app/audio_clips.h"
#include "app/audio_manager.h"
#include "base/math.h"
#include "engine/scene_file/component_type.h"
#include "engine/tween/tween.h"
#include "ui/common/even_label.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

constexpr const char* kRevealClip = AudioClips::buttonClick;
constexpr float kBoxPitch = 190;
constexpr float kWidestRow = 1560;
constexpr float kStartScale = 0.82f;
constexpr float kPeakScale = 1.08f;

Color GetRarityTint(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.85f, 0.85f, 0.85f, 1};
        case Rarity::Uncommon: return {0.55f, 0.92f, 0.62f, 1};
        case Rarity::Rare: return {0.45f, 0.75f, 1, 1};
        case Rarity::Epic: return {0.85f, 0.5f, 1, 1};
        case Rarity::Legendary: return {1, 0.85f, 0.3f, 1};
        default: return kWhite;
    }
}

// The icons are painted in their own colours, so the rarity shows in the frame and the light behind it.
Widget AddBox(const Widget& row, const RewardLine& line) {
    const Widget box = row.AddTemplate("ResultRewardBox").Named(line.boxName);
    box["Halo"].Tint(GetRarityTint(line.rarity).WithAlpha(line.rarity == Rarity::Common ? 0.15f : 0.7f));
    box["Frame"].Sliced(RewardBoxUI::FrameSpriteForRarity(line.rarity));
    box["Icon"].Icon(line.icon);
    box["Count"].SetText(line.count);
    SetEvenLabel(box["Label"], line.label);
    return box.Group(0).Scale(kStartScale);
}

}  // namespace

QV_COMPONENT(ResultRewardRow);

void ResultRewardRow::Clear() {
    _reveal.Stop();
    GetNode().DestroyChildren();
}

void ResultRewardRow::Show(const std::vector<RewardLine>& lines, float delay) {
    Clear();
    if (lines.empty()) return;
    const float width = kBoxPitch * lines.size();
    // Up to 8 boxes, 1520 wide, keep their full size; 10 would take 1900 and are scaled to about
    // 0.82.
    const Widget row = Widget(this).Scale(std::min(kWidestRow / width, 1.0f));
    std::vector<Widget> boxes;
    boxes.reserve(lines.size());
    for (const RewardLine& line : lines) {
        // The size is read before the push, so it is this box's index: three boxes stand at -190,
        // 0 and 190.
        boxes.push_back(AddBox(row, line).Position({kBoxPitch * (boxes.size() + 0.5f) - width / 2, 0}));
    }
    _reveal = StartRoutine(Reveal(std::move(boxes), delay));
}

// The boxes are taken by value, so that they live in the routine across its waits, long after Show
// has returned. Each takes 0.16 + 0.08 + 0.05 = 0.29 seconds.
Routine ResultRewardRow::Reveal(std::vector<Widget> boxes, float delay) {
    co_await Seconds(delay);
    for (const Widget& box : boxes) {
        AudioManager::Play(kRevealClip, 0.28f);
        co_await Animate(0.16f, [&box](float p) {
            const float eased = Eased(Ease::OutCubic, p);
            box.Group(eased).Scale(Lerp(kStartScale, kPeakScale, eased));
        });
        co_await Animate(0.08f, [&box](float p) { box.Scale(Lerp(kPeakScale, 1, p)); });
        co_await Seconds(0.05f);
    }
}

}  // namespace qv
