/*
 * Sets up an offline player and plays arena matches against the backend by direct calls, without a
 * battle being simulated. The constructor installs the heroes, signs in through Restart, and then
 * adds the squad to the loaded profile and saves it. Attack builds on BeginArenaMatch, which
 * leaves the chosen opponent in PvPContext.
 */
#include "support/offline_game.h"

#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/clock.h"
#include "core/records/account_records.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/test_account.h"

namespace qv::test {

void InstallArenaHeroes() {
    std::vector<HeroData> heroes;
    for (const std::string name : {"Ada", "Bran", "Cael", "Dunn", "Divov", "Ruvo", "Ruvavir"}) {
        HeroData hero = MakeHero(name, Rarity::Rare, name == "Dunn" ? Faction::Undead : Faction::Human);
        // Fills up with copies of the hero's first skill until the count is the one the arena
        // contract names.
        hero.skills.resize(ArenaCombatSnapshotContract::SkillsPerHero, hero.skills.front());
        heroes.push_back(std::move(hero));
    }
    InstallHeroes(std::move(heroes));
}

OfflineGame::OfflineGame(int heroLevel) {
    InstallArenaHeroes();
    Restart();
    for (const std::string& heroId : squad) {
        profile->ownedHeroes.push_back({.heroId = heroId, .level = heroLevel, .instanceId = heroId + "-owned"});
    }
    backend->SavePlayerProfile(profile);
}

// Unsaved prefs and cached stores go before the new backend is made, so that it cannot pick up
// leftovers.
void OfflineGame::Restart() {
    Prefs::DiscardUnsaved();
    LocalMockBackend::DropCachedStores();
    PvPContext::Clear();
    backend = std::make_shared<LocalMockBackend>();
    backend->LoginAsGuest();
    profile = backend->LoadPlayerProfile().Result();
    SignIn(backend, profile);
}

std::shared_ptr<BattleSubmission> OfflineGame::BeginArenaMatch(int targetRank) {
    const std::shared_ptr<LadderEntry> target = backend->GetLadderPage(targetRank, 1).Result().entries.at(0);
    PvPContext::StartLadderMatch(target);
    auto submission = std::make_shared<BattleSubmission>();
    submission->stageId = "PvP_" + target->playerId;
    submission->heroInstanceIds = squad;
    ArenaCombatSnapshotContract::PopulateCapabilities(*submission);
    return backend->BeginBattle(submission).Result() ? submission : nullptr;
}

LadderAttackResult OfflineGame::Attack(int targetRank, bool won) {
    if (!BeginArenaMatch(targetRank)) return {};
    // Half a minute passes on the clock between start and result.
    Clock::Advance(TimeSpan::FromSeconds(30));
    return backend->SubmitLadderAttack(PvPContext::LadderTarget()->playerId, won).Result();
}

}  // namespace qv::test
