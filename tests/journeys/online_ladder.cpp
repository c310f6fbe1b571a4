/*
 * Edits the stored ladder directly in one transaction, and finds an opponent's row in the live
 * scene to tap its button.
 */
#include "journeys/online_ladder.h"

#include <gtest/gtest.h>

#include "arena/pro/opponent_row_view.h"
#include "engine/scene/scenes.h"
#include "service/social/arena_ladder.h"
#include "service/store/store.h"

namespace qv::test {

void PutOnTheLadder(const std::string& serviceFolder, const std::string& playerId, int rank) {
    auto store = service::OpenStore({serviceFolder, ""});
    auto transaction = store->BeginForPlayer(playerId);
    service::ArenaLadder ladder(*transaction);
    // Ranks start at 1 and positions at 0, so rank 1 is position 0. Both slots are read before
    // either is written, or the swap would lose one.
    const int from = ladder.PositionOf(playerId).value();
    const service::LadderSlot moved = ladder.At(from).value();
    const service::LadderSlot displaced = ladder.At(rank - 1).value();
    ladder.Put(rank - 1, moved);
    ladder.Put(from, displaced);
    transaction->Commit();
}

void AttackTheRowOf(Driver& game, const std::string& name) {
    for (const OpponentRowView* row : Scenes::FindComponents<OpponentRowView>()) {
        if (!row->opponentName || row->opponentName->GetText() != name || !row->attackButton) continue;
        const Vec2 centre = row->attackButton->GetNode().WorldRect().Center();
        // The vertical axis is flipped for the tap: with a height of 1000, a centre at 300 is
        // tapped at 700.
        return game.Tap(fmt::format("{},{}", centre.x, Driver::kDefaultSize.height - centre.y));
    }
    ADD_FAILURE() << "no row shows " << name;
}

}  // namespace qv::test
