// Settles a won battle on the device, since the offline backend judges a battle but grants nothing. It reads the stage
// from the campaign and boss selections and touches no widget, so the balance benchmark uses it too.
//
//     const OfflineVictory victory(profile, session, living, partySize);  // before anything records the win
//     const BattlePayout payout = victory.Settle(answer);
#pragma once

#include <memory>

#include "battle/rules/stage_victory.h"
#include "battle/scene/battle_session.h"

namespace qv {

struct BattleResult;
struct PlayerProfile;

class OfflineVictory {
public:
    OfflineVictory(std::shared_ptr<PlayerProfile> profile, BattleSession session, int livingHeroes, int partySize);

    // Records the clear, grants every reward, lists the drops in `answer` and saves. When the backend did not accept
    // the result, gold and experience come from the stage's own table.
    BattlePayout Settle(BattleResult& answer) const;

private:
    std::shared_ptr<PlayerProfile> _profile;
    BattleSession _session;
    StageVictory _victory;
};

// The stage that the campaign and boss selections name, for the session that fights it.
VictoryStage SelectedVictoryStage(const BattleSession& session);

}  // namespace qv
