// The arena screen that players reach: their standing on the ladder, the day's attempts, the saved defence and up to
// three opponents to attack. Its layout is the scene "QV_Arena_Pro"; this only fills it and leads on.
#pragma once

#include <memory>
#include <vector>

#include "arena/legacy/arena_rewards_popup_controller.h"
#include "arena/pro/arena_opponent_data.h"
#include "arena/pro/defense_slot_view.h"
#include "core/enums.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class IBackendService;
class OpponentRowView;
struct LadderEntry;
struct PlayerProfile;

class QVArenaProController : public Component {
public:
    // The drawing methods test each label for null before writing, so a scene may leave one
    // unbound and the others still fill.
    Ref<Text> rankNumber;
    Ref<Text> tierLabel;
    Ref<Text> ranksToLabel;
    Ref<Image> tierBarFill;
    Ref<Text> winsValue;
    Ref<Text> lossesValue;
    Ref<Text> attemptsValue;
    Ref<Text> attemptsResetLabel;
    // ClearOpponentRows destroys this widget's children before each build, so nothing lasting may
    // be placed under it.
    Widget opponentList;
    std::string opponentRowPrefab;  // the row template
    Ref<Text> refreshTimer;
    Ref<Button> viewTiersButton;
    Ref<Text> dailyRewardLabel;
    float refreshInterval = 900;
    // Slot i shows hero i of the profile's pvpDefenseTeam. Null slots are skipped, and slots past
    // the end of the team are drawn empty.
    std::vector<Ref<DefenseSlotView>> defenseSlots;
    Ref<Text> teamPowerValue;
    Ref<Button> editTeamButton;
    Ref<Button> backButton;
    Ref<legacy::ArenaRewardsPopupController> rewardsPopup;  // optional; without it the shared tiers popup opens
    QV_RECORD(rankNumber, tierLabel, ranksToLabel, tierBarFill, winsValue, lossesValue, attemptsValue,
              attemptsResetLabel, opponentList, opponentRowPrefab, refreshTimer, viewTiersButton, dailyRewardLabel,
              refreshInterval, defenseSlots, teamPowerValue, editTeamButton, backButton, rewardsPopup)
    QV_ACTIONS(RefreshAll, RefreshOpponents, OpenTiers, OpenDefenseSetup, Back)

    void RefreshAll();
    void RefreshOpponents();
    // Rows call this with the ladder entry they were built from; a null entry or a missing player
    // makes it do nothing.
    void OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry);
    void ClaimPendingLadderRewards();
    void OpenTiers();
    void OpenDefenseSetup();
    void Back();

    static ArenaController::OpponentData ToRowData(const LadderEntry& entry);
    static ArenaController::Difficulty ComputeDifficulty(int64_t enemyPower, int playerPower);
    static Sprite RarityFrame(Rarity rarity);
    static std::string TierIdForRank(int rank);
    static bool IsSameArenaAccount(const std::shared_ptr<IBackendService>& backend,
                                   const std::shared_ptr<PlayerProfile>& profile, const std::string& playerId);
    // Static, so BuildRows can hand it to a row as a plain function without binding the screen.
    static void ShowNoAttacksToast();
    // "Top N%" of a rank among that many players, rounded up, 1 to 100.
    static int TopPercent(int rank, int totalPlayers);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void Update() override;

    Task<> StartUp();
    Task<> RefreshOpponentsAsync();
    Task<> ClaimAndShowRewards();
    void RequestRefresh();
    // Null leaves the labels as they were, whereas RefreshDefensePower writes "--" for null.
    void RefreshPlayerStats(const PlayerProfile* profile);
    void RefreshDefensePower(const PlayerProfile* profile);
    // A rank below 1 means unranked.
    void UpdateRankBanner(int rank);
    void RefreshDefense();
    // Replaces the rows on show with up to three, in the order given, leaving out null entries and
    // the player's own.
    void BuildRows(const std::vector<std::shared_ptr<LadderEntry>>& entries);
    void ClearOpponentRows();
    void HandleArenaStateChanged();
    void ApplySafeAreaInsets();
    void UpdateResetLabel();
    Routine ShowArenaIntroSoon();

    // These point at children of opponentList; ClearOpponentRows empties both together, so no
    // reference to a destroyed row stays behind.
    std::vector<Ref<OpponentRowView>> _rows;
    float _timeLeft = 0;
    bool _fetching = false;
    bool _opponentRefreshQueued = false;
    int64_t _opponentLoadGeneration = -1;
    bool _initializing = true;
};

}  // namespace qv
