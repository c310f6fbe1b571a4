/*
 * Gives two DefeatReason hooks empty bodies, so calling them changes nothing.
 */
#include "battle/scene/defeat_reason.h"

namespace qv {

void DefeatReason::BattleStarted(const std::vector<OwnedHero>& party) {}
void DefeatReason::NoteAction(const SkillData& skill) {}

}  // namespace qv
