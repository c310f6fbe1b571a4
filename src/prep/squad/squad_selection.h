// The squad being put together: the heroes that the chosen battle admits, the three slots, and the rules that a party
// must meet. A slot holds a hero's display name, the one name that the picker, the battle and the saved party use;
// an empty id is an empty slot.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/definitions/owned_hero.h"
#include "core/enums.h"

namespace qv {

class SquadSelection {
public:
    static constexpr int kSlotCount = 3;
    static constexpr int kLeaderSlot = 0;
    static constexpr int FULL_SQUAD_CHAPTER = 2;
    static constexpr int FULL_SQUAD_STAGE = 10;
    static constexpr const char* FULL_SQUAD_HERO = "Cassian";

    std::array<std::string, kSlotCount> slots;

    // --- The roster
    void LoadOwnedHeroes();
    // Takes these heroes out of the roster and the slots, for as long as the selection lasts.
    void ExcludeRaidUsedHeroes(std::vector<std::string> heroNames);
    const std::vector<OwnedHero>& Roster() const { return _ownedHeroes; }
    const OwnedHero* FindHeroById(std::string_view id) const;
    std::vector<std::string> RosterNames() const;
    const std::vector<std::string>& ArenaOmittedHeroIds() const { return _arenaOmittedHeroIds; }
    // Of those, the ones that the restored party held and that were taken out of it.
    const std::vector<std::string>& ArenaPrunedHeroIds() const { return _arenaPrunedHeroIds; }
    bool IsRaidRosterLoading() const;

    // --- The party
    // Takes the last party from CampaignContext, or the one kept from an earlier run, less the heroes that an arena or
    // faction battle refuses.
    void RestoreParty();
    void StoreParty() const;
    bool HasLeader() const { return !slots[kLeaderSlot].empty(); }
    int SelectedPartySize() const;
    bool IsHeroSelected(std::string_view id) const;
    // -1 when both are filled.
    int FirstEmptySquadSlot() const;
    bool IsSquadSlotEmpty(int slot) const;
    std::vector<std::string> FilledSlotIds() const;
    // These two skip an id that the roster does not know.
    std::vector<OwnedHero> Party() const;
    std::vector<std::string> SelectedHeroAssetIds() const;

    // --- Why this party may not fight; empty when it may.
    std::string FullSquadBlockReason() const;
    std::string RaidPartyBlockReason() const;
    std::string FactionBlockReason() const;
    // The first of the three.
    std::string PartyBlockReason() const;
    // For a hero that is not in the roster.
    std::string RefusedPickMessage() const;
    std::string BattleCaption() const;

    // --- Power; 0 when there is none.
    int TotalSelectedTeamPower() const;
    static int RecommendedPowerForContext();

private:
    void RemoveRaidUsedHeroes();
    bool SelectedPartyMatchesFaction() const;
    std::string FullSquadButtonLabel() const;

    std::vector<OwnedHero> _ownedHeroes;
    std::vector<std::string> _arenaOmittedHeroIds;
    std::vector<std::string> _arenaPrunedHeroIds;
    std::vector<std::string> _raidUsedHeroes;
    bool _raidRosterReady = false;
    std::optional<HeroFactionGroup> _requiredFaction;
};

}  // namespace qv
