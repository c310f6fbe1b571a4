// The older arena ladder screen: rating, rank with its context, record and attacks left, the daily reward of the
// rank, the defence and the opponents as cards, with the defence setup and the leaderboard as panels of its own
// layout. No player route opens it.
#pragma once

#include <memory>
#include <string>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class GameServices;
class IBackendService;
struct LadderEntry;
struct PlayerProfile;

namespace legacy {

class PvPScreenController : public Component {
public:
    Ref<Text> ratingText, rankText, winsText, lossesText, attacksRemainingText, rankHeroText, rankContextText;
    // ClearOpponentCards destroys every child, so nothing but opponent cards should be placed in
    // here.
    Widget opponentContainer;
    // Names the template that is added for each entry; while it is empty, RefreshOpponents does
    // nothing.
    std::string opponentCardPrefab;
    Ref<Button> refreshOpponentsButton;
    // Its children are the defence slots in team order. Each is searched for children named
    // "Portrait" and "Empty".
    Widget defenseSlotContainer;
    Ref<Button> editDefenseButton;
    Widget defenseSetupPanel;
    Ref<Text> teamPowerText;
    Ref<Button> openLeaderboardButton;
    Widget leaderboardPanel;
    Ref<Button> claimRewardButton;
    Ref<Text> claimRewardLabel, nextResetText;
    Ref<Image> rewardGemsIcon;
    Ref<Text> rewardGemsText;
    Ref<Image> rewardShardsIcon;
    Ref<Text> rewardShardsText;
    Ref<Image> rewardGearIcon;
    Ref<Text> rewardGearText;
    // Pictures set in the layout, which take precedence over the ones ResolveRewardSprites looks
    // up.
    Sprite gemsSpriteOverride, shardsSpriteOverride, gearSpriteOverride;
    Ref<Button> backButton;
    QV_RECORD(ratingText, rankText, winsText, lossesText, attacksRemainingText, rankHeroText, rankContextText,
              opponentContainer, opponentCardPrefab, refreshOpponentsButton, defenseSlotContainer, editDefenseButton,
              defenseSetupPanel, teamPowerText, openLeaderboardButton, leaderboardPanel, claimRewardButton,
              claimRewardLabel, nextResetText, rewardGemsIcon, rewardGemsText, rewardShardsIcon, rewardShardsText,
              rewardGearIcon, rewardGearText, gemsSpriteOverride, shardsSpriteOverride, gearSpriteOverride, backButton)
    QV_ACTIONS(RefreshAll, RefreshOpponents, OpenDefenseSetup, OpenLeaderboard, OnClaimDailyReward, GoBack)

    void RefreshAll();
    // Ignored while a load is running, so it may be called from buttons and RefreshAll alike.
    void RefreshOpponents();
    void OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry);
    void OpenDefenseSetup();
    void OpenLeaderboard();
    void OnClaimDailyReward();
    void GoBack();

    // Takes the state captured at the start of a request and tells whether it is still the live
    // one. Null arguments give false.
    static bool LegacyArenaRequestContextIsCurrent(const GameServices* services,
                                                   const std::shared_ptr<PlayerProfile>& profile,
                                                   const std::shared_ptr<IBackendService>& backend);
    static void SetRewardSlot(const Ref<Image>& icon, const Ref<Text>& text, const Sprite& picture, bool show,
                              const std::string& amount);
    // The attacks left of the day's limit, or "--" before the ladder state is known.
    static std::string AttacksText(int attacksLeft, int max, bool known);

    // True from the start of a load until its end, failed loads included.
    bool OpponentsLoading() const { return _opponentsLoading; }

private:
    void OnFirstFrame() override;
    // OnEnable and OnDisable pair the ArenaStateChanged subscription, so a disabled screen holds
    // none.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void RefreshPlayerStats(const PlayerProfile* profile);
    // Writes all that depends on the rank and also the player's record. It runs in RefreshAll and
    // again once opponents have loaded.
    void ShowRank(const PlayerProfile* profile);
    void UpdateRewardStrip(int rank);
    void UpdateRankHero(int rank);
    void RefreshDefenseTeam();
    void UpdateNextResetText();
    void HandleArenaStateChanged();
    void ClearOpponentCards();
    void SetOpponentRefreshFeedback(bool loading);
    void ResolveRewardSprites();
    // Both coroutines are started without being awaited, so callers go on at once and each has to
    // check after its awaits that the component is still alive.
    Task<> LoadOpponents();
    Task<> ClaimPendingLadderRewards();

    bool _opponentsLoading = false;
    // Lives as long as the component and is set by the first successful sync, so later refreshes
    // skip that request.
    bool _defenseMetadataSyncedThisVisit = false;
    Ref<Text> _refreshOpponentsLabel;
    // The text put back after a load; it stays at this default when the button's own label is
    // blank.
    std::string _refreshOpponentsIdleLabel = "REFRESH";
    // The countdown is never negative, so -1 forces the first write.
    int _lastResetSecond = -1;
    Sprite _cachedGems, _cachedShards, _cachedGear;
    // Tells "looked up, nothing found" apart from "not looked up yet", which an empty sprite alone
    // could not.
    bool _spritesResolved = false;
};

}  // namespace legacy
}  // namespace qv
