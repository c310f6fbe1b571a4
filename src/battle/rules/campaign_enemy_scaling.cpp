/*
 * Supplies the factors by which a campaign stage strengthens or weakens its enemies. The
 * multiplier per chapter comes from a data asset, while ramps, health and attack profiles and
 * speeds come from tables indexed by chapter and stage. Each function answers by itself and leaves
 * it to the caller to multiply the results. Chapters outside 1 to 9 fall back to a short ramp or
 * to neutral factors.
 */
#include "battle/rules/campaign_enemy_scaling.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/math.h"
#include "core/power/hard_campaign_balance.h"

namespace qv {
namespace {

constexpr int kChapters = 9;
constexpr int kStages = 10;
using StageTable = float[kChapters][kStages];

// In this and the other stage tables a row is a chapter and a column a stage, both counted from 1,
// so readers subtract 1 from each.
constexpr StageTable kStageRamps = {
    {0.55f, 0.55f, 0.698f, 1, 1.18f, 0.81f, 0.7f, 0.6f, 0.56f, 1.16934f},
    {0.855f, 1.097391f, 1.308148f, 1.397253f, 1.376139f, 1.27126f, 1.216224f, 1.162f, 1.156f, 1.075f},
    {0.724f, 0.825f, 0.735f, 0.728f, 0.938f, 0.995f, 0.904f, 0.987f, 1.002f, 1.095013f},
    {0.622f, 0.87f, 0.61f, 0.866f, 1.051f, 0.883f, 0.967f, 0.891f, 0.883f, 0.913143f},
    {0.783f, 0.894f, 0.894f, 0.941f, 0.966f, 0.906f, 0.861f, 0.899f, 0.945f, 0.949502f},
    {0.474f, 0.585f, 0.523f, 0.867f, 0.738f, 0.605f, 0.789f, 0.822f, 0.901f, 0.732258f},
    {0.5795f, 0.706f, 0.833f, 0.755f, 0.878f, 1.054f, 0.809f, 1.022f, 1.292f, 1.006842f},
    {0.582f, 0.59f, 1.015f, 0.98f, 0.967f, 1.32f, 0.893f, 0.736f, 1.363f, 0.958002f},
    {0.5657f, 0.803f, 0.915f, 0.94f, 0.951f, 1.279f, 0.9306f, 0.9024f, 1.127f, 1.158113f},
};

constexpr StageTable STAGE_HP_PROFILES = {
    {1, 1, 1, 1, 1, 1.15f, 1.2f, 1.2f, 1.2f, 0.98f},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1.08f, 1, 1, 1.04f, 1, 1, 1, 1, 1},
    {1, 1, 1.1f, 1, 1, 1, 1, 1, 1.1f, 1},
    {1.1f, 1, 1, 1, 1, 1.05f, 1, 1, 1, 1},
    {1.08f, 1, 1, 1, 1, 1.15f, 1.05f, 1, 1.05f, 1},
    {1, 1, 1, 1.1f, 1, 1.1f, 1, 1, 1, 1},
    {1, 1.15f, 1, 1.05f, 1, 1, 1.1f, 1, 1, 1},
    {1, 1.05f, 1.1f, 1, 1.1f, 1, 1.1f, 1, 1.05f, 1},
};

constexpr StageTable STAGE_ATK_PROFILES = {
    {1, 1, 1.03f, 1.04f, 1.03f, 1.08f, 1.1f, 1.12f, 1.12f, 0.95f},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1.03f, 1, 1, 1.02f, 1, 1, 1, 1, 1},
    {1, 1, 1.04f, 1, 1, 1, 1, 1, 1.04f, 1},
    {1.04f, 1, 1, 1, 1, 1.02f, 1, 1, 1, 1},
    {1.03f, 1, 1, 1, 1, 1.06f, 1.02f, 1, 1.02f, 1},
    {1, 1, 1, 1.04f, 1, 1.04f, 1, 1, 1, 1},
    {1, 1.07f, 1, 1.02f, 1, 1, 1.04f, 1, 1, 1},
    {1, 1.02f, 1.04f, 1, 1.04f, 1, 1.04f, 1, 1.02f, 1},
};

constexpr float NORMAL_STAGE_SPEED_MULTIPLIERS[kChapters] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr float BOSS_STAGE_SPEED_MULTIPLIERS[kChapters] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// For chapters outside the story.
constexpr float kDefaultRamp[] = {0.7f, 0.8f, 0.9f, 0.96f, 1};

// One factor on top of kStageRamps for a single stage. With normalMainCampaignOnly set, it needs
// the caller's normalMainCampaign flag as well as plainCampaign.
struct RampCorrection {
    int chapter;
    int stage;
    float factor;
    bool normalMainCampaignOnly;
};

constexpr RampCorrection kRampCorrections[] = {
    {2, 3, CampaignEnemyScaling::LIVE_CAMPAIGN_RELIEF, false},
    {3, 8, CampaignEnemyScaling::LIVE_CAMPAIGN_RELIEF, false},
    {2, 4, CampaignEnemyScaling::CH2_STAGE4_NORMAL_RELIEF, true},
    {7, 6, CampaignEnemyScaling::CH7_STAGE6_NORMAL_RELIEF, true},
    {9, 10, HardCampaignBalance::NormalNineTenEpicGateMultiplier, true},
};

bool IsStoryChapter(int chapter) { return chapter >= 1 && chapter <= kChapters; }

}  // namespace

const CampaignEnemyScaling* CampaignEnemyScaling::Instance() {
    // Loaded on the first call and kept for the whole run, a null result included.
    static const auto* asset = DataAssets::Load<CampaignEnemyScaling>("Balance/CampaignEnemyScaling");
    return asset;
}

// The list comes from data and may be short or hold zeros: a chapter beyond it, or one whose value
// is not positive, gets 1.
float CampaignEnemyScaling::GetMultiplier(int chapter) const {
    const bool listed = chapter >= 1 && chapter <= Count(chapterMultipliers) && chapterMultipliers[chapter - 1] > 0;
    return listed ? chapterMultipliers[chapter - 1] : 1.0f;
}

float CampaignEnemyScaling::For(int chapter) { return Instance() ? Instance()->GetMultiplier(chapter) : 1.0f; }

// Without a separate flag, a plain campaign also counts as the normal main campaign, so the
// corrections limited to that one apply too.
float CampaignEnemyScaling::StageRamp(int chapter, int stage, bool plainCampaign) {
    return StageRamp(chapter, stage, plainCampaign, plainCampaign);
}

float CampaignEnemyScaling::StageRamp(int chapter, int stage, bool plainCampaign, bool normalMainCampaign) {
    // Here the ramp has five steps, and later stages stay on the last: stage 7 gives 1.
    if (!IsStoryChapter(chapter)) return kDefaultRamp[Clamp(stage, 1, Count(kDefaultRamp)) - 1];
    const float ramp = kStageRamps[chapter - 1][Clamp(stage, 1, kStages) - 1];
    // Compares the stage as given, not the clamped one, so a stage past 10 uses the ramp of stage
    // 10 without its correction.
    const RampCorrection* correction = FindIf(kRampCorrections, [&](const RampCorrection& row) {
        return row.chapter == chapter && row.stage == stage && (normalMainCampaign || !row.normalMainCampaignOnly);
    });
    // For example, chapter 2, stage 3 in a plain campaign gives 1.308148 * 0.95, about 1.243.
    return plainCampaign && correction ? ramp * correction->factor : ramp;
}

CampaignEnemyScaling::Profile CampaignEnemyScaling::StageProfile(int chapter, int stage) {
    Profile profile;
    // These base values must be set before the tables multiply them, or the assignment would
    // discard the table's factor. Chapter 1, stage 5 ends with health 0.652 * 1 and attack 1.6 *
    // 1.03 = 1.648.
    if (chapter == 1 && stage == 5) profile = {0.652f, 1.6f};
    if (chapter == 2) profile = {0.58f, 1.5f};
    // Stages out of range are not clamped here, unlike in StageRamp: they keep the base values.
    if (IsStoryChapter(chapter) && stage >= 1 && stage <= kStages) {
        profile.health *= STAGE_HP_PROFILES[chapter - 1][stage - 1];
        profile.attack *= STAGE_ATK_PROFILES[chapter - 1][stage - 1];
    }
    return profile;
}

float CampaignEnemyScaling::EnemySpeedMultiplier(int chapter, int stage) {
    if (!IsStoryChapter(chapter)) return 1;
    return (stage == kStages ? BOSS_STAGE_SPEED_MULTIPLIERS : NORMAL_STAGE_SPEED_MULTIPLIERS)[chapter - 1];
}

int CampaignEnemyScaling::ScaleEnemySpeed(int authoredSpeed, int chapter, int stage, bool plainCampaign) {
    // An authored speed of zero or less counts as 1, also where no scaling applies.
    const int speed = std::max(1, authoredSpeed);
    if (!plainCampaign) return speed;
    // Rounds to the nearest whole number, halves upwards. The extra 0.0001 lets a product that
    // float error left just under a half still round up: 12.49995 gives 13.
    return std::max(1, FloorToInt(EnemySpeedMultiplier(chapter, stage) * speed + 0.5001f));
}

}  // namespace qv
