// Starts the chosen battle with a squad: checks the party, gets the backend's approval or the raid's ticket, pays the
// energy when the game is offline, and loads the battle scene. An answer that comes after it was disabled is dropped.
#pragma once

#include <memory>

#include "base/event.h"
#include "engine/async/task.h"
#include "engine/scene/component.h"
#include "prep/squad/squad_selection.h"

namespace qv {

struct BattleStartRefusal;
struct BattleSubmission;

class BattleLauncher : public Component {
public:
    Event<> OnLaunchingChanged;
    // The player has asked to try again, with whatever the party is by then.
    Event<> OnRetry;

    // From the start of a launch until it fails; it stays true while the battle scene loads.
    bool IsLaunching() const { return _launching; }
    void Launch(const SquadSelection& squad);
    // Counts a start that the party's rules refused, which its locked button has told the player.
    static void CountPartyRefusal(const SquadSelection& squad);

    // Null when no stage is chosen or no hero of the party is known.
    static std::shared_ptr<BattleSubmission> BuildBattleSubmission(const SquadSelection& squad);
    // Offline, spends the chosen battle's energy, which a server takes itself with its approval. False, with the offer
    // of a refill, when there is too little.
    static bool PayEnergyOnDevice();

private:
    void OnDisable() override;

    Task<> LaunchAsync(SquadSelection squad, int generation);
    // These two answer whether the launch goes on.
    Task<bool> ReserveRaidAttemptAsync(std::vector<std::string> party, int generation);
    Task<bool> RequestApprovalAsync(std::shared_ptr<BattleSubmission> verification, int generation);
    bool LaunchIsCurrent(int generation) const;
    void SetLaunching(bool launching);

    void HandleRefusal(const BattleStartRefusal& refusal, const std::string& ownerPlayerId, const std::string& stageId);
    void RouteRecoveredTutorial();
    void ShowRetry(const std::string& title, const std::string& body, Action onRetry);

    bool _launching = false;
    int _launchGeneration = 0;
};

}  // namespace qv
