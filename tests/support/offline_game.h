// A player signed in on the real offline backend, with a small hero table and a squad fit for the arena.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/offline/local_mock_backend.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"

namespace qv::test {

// Ada, Bran, Cael and Dunn (undead), and the three heroes of the offers' choice, each with three skills.
void InstallArenaHeroes();

struct OfflineGame {
    // Owns the squad at this level.
    explicit OfflineGame(int heroLevel = 60);

    // What a new run of the game finds: only what was saved.
    void Restart();
    // Chooses the opponent at that rank and asks to start. Null when refused.
    std::shared_ptr<BattleSubmission> BeginArenaMatch(int targetRank);
    // A whole match that lasts long enough to be believed.
    LadderAttackResult Attack(int targetRank, bool won);

    std::vector<std::string> squad = {"Ada_01", "Bran_01", "Cael_01"};
    std::shared_ptr<LocalMockBackend> backend;
    std::shared_ptr<PlayerProfile> profile;
};

}  // namespace qv::test
