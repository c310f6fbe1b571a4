// A quest of four steps after the campaign's last stage, whose reward is the hero Zirezo. It lies dormant while he is
// the arena's exclusive reward.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;

namespace ZirezoQuestChain {

inline bool ZirezoArenaExclusive = true;

struct StepProgress {
    int progress = 0;
    int goal = 0;
};

bool IsUnlocked(const PlayerProfile& profile);
bool IsComplete(const PlayerProfile& profile);
int GetCurrentStep(const PlayerProfile& profile);
StepProgress GetStepProgress(const PlayerProfile& profile);
std::string GetStepTitle(int step);

void OnBattleWon();

}  // namespace ZirezoQuestChain
}  // namespace qv
