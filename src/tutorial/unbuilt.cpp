#include "tutorial/early_retention_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {

bool TutorialDirector::TrustedProgressRequiresFirstBattle(const PlayerProfile& profile) { return false; }
bool TutorialDirector::OnServerConfirmedBattleResult(const std::string& stageId, const BattleResult& result,
                                                     const std::string& source) {
    return false;
}
bool TutorialDirector::ReconcileServerConfirmedProgress(const std::string& source, bool allowLegacyCompletion) {
    return false;
}
void TutorialDirector::ResetForAccountChange() {}
bool TutorialDirector::IsFirstBattleContext() { return false; }

bool TutorialPopup::IsShowingSequence(std::string_view idPrefix) { return false; }
void TutorialPopup::NotifyAction(std::string_view actionName) {}
void TutorialPopup::Hide(std::string_view reason) {}

bool TutorialState::IsActive() { return false; }
bool TutorialState::RequiresFirstBattle() { return false; }
int TutorialState::Current() { return 0; }
bool TutorialState::TryBlockFirstBattleNavigation(const std::string& targetScene, const std::string& source) {
    return false;
}

void FactionTalentOnboarding::RestartForAccountChange() {}

void EarlyRetentionOnboarding::ResetForAccountChange() {}

void GearOnboarding::NotifyUpgradePerformed() {}
void SkillOnboarding::NotifyUpgradePerformed() {}

}  // namespace qv
