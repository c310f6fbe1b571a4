// Everything that the reward preview says about a stage or a relic boss stage, worked out without widgets.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"
#include "core/enums.h"

namespace qv {

struct BossDefinition;
struct StageData;

struct RewardBox {
    std::string name;
    std::string count;
    std::string label;
    std::vector<std::string> icons = {};  // several take turns
    std::vector<Rarity> frames = {};      // one for all the icons, or one for each
    Color tint = kWhite;
    bool portraits = false;  // the icons are faces, which fill the frame
};

struct RewardPreview {
    std::string title;
    std::string powerLine;
    std::string header;      // replaces "REWARDS"
    std::string guidanceId;  // names the advice in `header`
    int recommendedPower = 0;
    std::vector<RewardBox> boxes;
    int energyCost = 0;
    bool usesWarOrder = false;
    std::string sweepStageId;  // whose stars open the sweep; empty for a stage that is never swept
    bool cleared = false;      // won this week already

    // The chapter and the tier are those selected in CampaignContext.
    static RewardPreview ForStage(const StageData* stage, int chapterNum, int stageNum);
    static RewardPreview ForBoss(const BossDefinition& boss, int stage);
};

// The "progression_guidance" events of a preview that gave advice.
namespace PreviewGuidance {

void TrackPreviewed(const RewardPreview& preview, int chapterNum, int stageNum);
void TrackBattle(const std::string& guidanceId, const StageData& stage, int chapterNum, int stageNum);

}  // namespace PreviewGuidance
}  // namespace qv
