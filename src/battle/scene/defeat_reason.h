// Works out why a battle was lost, from what the squad was and did.
#pragma once

#include <vector>

namespace qv {

struct OwnedHero;
struct SkillData;

class DefeatReason {
public:
    static void BattleStarted(const std::vector<OwnedHero>& party);
    static void NoteAction(const SkillData& skill);
};

}  // namespace qv
