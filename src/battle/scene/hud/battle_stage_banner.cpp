/*
 * Sets up the banner for a number of waves, eases its bar towards the current one, and can draw
 * the banner's images ahead of that change.
 */
#include "battle/scene/hud/battle_stage_banner.h"

#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(BattleStageBanner);

void BattleStageBanner::Init(const std::string& chapterAndStage, int totalWaves) {
    _totalWaves = std::max(1, totalWaves);
    chapterText->SetText(chapterAndStage);
    Widget(waveSlider).Active(_totalWaves > 1);
    waveSlider->SetValue(0);
    leftWaveNum->SetText("1");
    rightWaveNum->SetText(std::to_string(_totalWaves));
}

void BattleStageBanner::UpdateWave(int currentWaveIndex) {
    // With four waves, index 1 gives a third and index 3 a full bar. A single wave counts as full,
    // which also avoids dividing by zero.
    const float target = _totalWaves < 2 ? 1 : Clamp01(currentWaveIndex / (_totalWaves - 1.0f));
    // Starts from the value shown now, so the bar does not jump.
    Tween::Value(this, waveSlider->Value(), target, 0.45f, [this](float value) {
        waveSlider->SetValue(value);
    }).Eased(Ease::OutCubic);
}

void BattleStageBanner::DrawWaveAhead(DrawList& picture) const {
    const Node* fill = waveSlider ? waveSlider->Fill() : nullptr;
    const Image* image = fill ? fill->GetComponent<Image>() : nullptr;
    if (image && fill->Parent()) image->DrawAhead(picture, image->GetSprite(), *fill->Parent());
    // The rest of the banner, as it stands: the growing fill paints its pictures again.
    for (const Image* shown : GetNode().GetComponentsInChildren<Image>()) {
        // The fill was already added above.
        if (shown != image) shown->DrawAhead(picture, shown->GetSprite());
    }
}

}  // namespace qv
