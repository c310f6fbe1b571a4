// The hand-tuned factors that shape enemy strength across the normal campaign. Chapters and stages here are always the
// balance numbers of a stage.
#pragma once

#include <vector>

#include "base/record.h"

namespace qv {

struct CampaignEnemyScaling {
    static constexpr float LIVE_CAMPAIGN_RELIEF = 0.95f;
    static constexpr float CH2_STAGE4_NORMAL_RELIEF = 0.94f;
    static constexpr float CH7_STAGE6_NORMAL_RELIEF = 0.8064516f;

    struct Profile {
        float health = 1;
        float attack = 1;
    };

    // From chapter 1.
    std::vector<float> chapterMultipliers{2, 1.6603f, 1.7748f, 1.5657f, 1.2948f, 1.6152f, 1.7599f, 1.874f, 2.4017f};

    float GetMultiplier(int chapter) const;

    // The shipped asset, or null.
    static const CampaignEnemyScaling* Instance();
    static float For(int chapter);
    static float StageRamp(int chapter, int stage, bool plainCampaign);
    static float StageRamp(int chapter, int stage, bool plainCampaign, bool normalMainCampaign);
    static Profile StageProfile(int chapter, int stage);
    static float EnemySpeedMultiplier(int chapter, int stage);
    static int ScaleEnemySpeed(int authoredSpeed, int chapter, int stage, bool plainCampaign);

    QV_RECORD(chapterMultipliers)
};

}  // namespace qv
