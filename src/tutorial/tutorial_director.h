// Runs the scripted first battle and keeps the tutorial in step with the confirmed progress.
#pragma once

#include <string>

namespace qv {

struct BattleResult;
struct PlayerProfile;

namespace TutorialDirector {

bool TrustedProgressRequiresFirstBattle(const PlayerProfile& profile);
// The first battle is still owed, and the battle scene is running it.
bool IsFirstBattleContext();
bool OnServerConfirmedBattleResult(const std::string& stageId, const BattleResult& result, const std::string& source);
bool ReconcileServerConfirmedProgress(const std::string& source, bool allowLegacyCompletion);
void ResetForAccountChange();

}  // namespace TutorialDirector
}  // namespace qv
