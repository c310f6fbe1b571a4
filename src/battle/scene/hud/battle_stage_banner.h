// The battle's title, over a bar that runs from the first wave to the last if there are several.
#pragma once

#include <string>

#include "engine/scene_file/component_type.h"
#include "engine/ui/slider.h"

namespace qv {

class BattleStageBanner : public Component {
public:
    Ref<Text> chapterText;
    Ref<Slider> waveSlider;
    Ref<Text> leftWaveNum;
    Ref<Text> rightWaveNum;

    QV_RECORD(chapterText, waveSlider, leftWaveNum, rightWaveNum)

    void Init(const std::string& chapterAndStage, int totalWaves);
    void UpdateWave(int currentWaveIndex);
    // Adds to `picture` what the waves' bar would show first as the next wave comes in: its fill, empty before, and
    // the rest of the banner, which the fill's growing paints again.
    void DrawWaveAhead(DrawList& picture) const;

private:
    int _totalWaves = 1;
};

}  // namespace qv
