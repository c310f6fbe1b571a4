// The scene "BattlePass": the season's track of tiers, a free and a premium reward each, the pass experience reached,
// and the premium offer. It holds no rules: the tracker says what may be claimed and claims it.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "base/date_time.h"
#include "engine/scene/component.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"
#include "progression/rules/battle_pass_season.h"

namespace qv {

class BattlePassPremiumOfferPopup;
class Button;
class GameServices;
class Slider;
class Text;
struct BattlePassClaimResult;
struct PlayerProfile;

class BattlePassController : public Component {
public:
    // Twenty public fields run from here to premiumPriceFallback, and QV_RECORD names each one.
    // The private fields at the end of the class are running state and are not in that list.
    Widget premiumContainer;
    Widget freeContainer;
    Widget tierLevelContainer;
    std::string premiumSlotPrefab;
    std::string freeSlotPrefab;
    std::string tierNumberPrefab;
    std::string tierLockPrefab;
    Ref<Text> timerText;
    Ref<Slider> xpSlider;
    Ref<Slider> trackSlider;
    Ref<Text> xpValueText;
    Ref<Text> dailyCapText;
    Ref<Button> backButton;
    Ref<Button> homeButton;
    Ref<Text> goldText;
    Ref<Text> gemText;
    Ref<Button> battlePassTabButton;
    Ref<Button> buyPremiumButton;
    Ref<Text> premiumPriceText;
    // FontSafePrice in the offer popup holds the same text for a blank price, so a change here
    // needs the same change there.
    std::string premiumPriceFallback = "$4.99";
    QV_RECORD(premiumContainer, freeContainer, tierLevelContainer, premiumSlotPrefab, freeSlotPrefab, tierNumberPrefab,
              tierLockPrefab, timerText, xpSlider, trackSlider, xpValueText, dailyCapText, backButton, homeButton,
              goldText, gemText, battlePassTabButton, buyPremiumButton, premiumPriceText, premiumPriceFallback)

    Task<> ReloadAuthorityAsync();
    void ApplyAuthorityPresentation();
    void UpdatePremiumButtonState();
    void SpawnTrackIfChanged();
    void SpawnTrack();
    std::string CurrentTrackSignature() const;
    void RefreshHeader();
    void RefreshDailyCapLabels();
    void RefreshAuthorityStatusLabel();
    // The track side is chosen by the flag: the same tier holds a free and a premium reward, so
    // the tier alone does not say which one is claimed.
    void OnClaim(const BattlePassTier* tier, bool premium);
    void OnPrimaryPremiumClicked();
    void OnPremiumTabClicked();
    void ShowPremiumOffer(const std::string& source);
    void OnBack();
    static int CurrentBattlePassXp();
    int CountReadyPremiumRewards(const PlayerProfile* profile) const;

    // The toasts of a claim.
    static std::string BattlePassClaimRewardLabel(const BattlePassTier* tier, bool premium,
                                                  const BattlePassClaimResult* result);
    static std::string BattlePassClaimFailureMessage(const BattlePassClaimResult* result);

    // The chests that a claimed reward holds are opened on the screen, one after another.
    struct ConfirmedChestPresentation {
        // The reward is held by value, so a waiting entry does not depend on the reference that
        // came with the claim. The owner and season stay with it, so that it can be checked
        // against the current context before it is shown.
        std::string ownerId;
        std::string seasonId;
        BattlePassReward reward;
    };
    static bool IsPassChestReward(const BattlePassReward* reward);
    void MaybeOpenClaimedChest(const BattlePassReward* reward);
    void OnInstantBattlePassClaimConfirmed(const std::string& ownerId, const std::string& seasonId, int tierNumber,
                                           bool premium, const BattlePassReward& reward);

    // The track's geometry.
    void ResizeScrollContent();
    void RefreshTrackAlignment();
    void AlignTierMarkersToColumns();
    void ApplyTrackFill(int xp);
    float TrackValueForXp(int xp) const;
    void ScheduleInitialAutoScroll();

private:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    Task<> StartAsync();
    Task<> ReloadLoopAsync();
    void ApplyClaimFeedback(const Widget& container, int tierNumber, bool premium, bool requestInFlight);
    void SetTrackClaimFeedback(int tierNumber, bool premium, bool requestInFlight);
    void TrackBattlePassViewOnce();
    void TrackBattlePassFunnel(const std::string& eventName, const std::string& source);
    void SubscribeAuthorityRefreshEvents();
    void UnsubscribeAuthorityRefreshEvents();
    void OnBattlePassAuthoritySourceChanged();
    void EnsurePremiumOfferPopup();
    void RefreshPremiumOffer();
    // Buys the premium pass, then shows the offer and the button as the purchase left them.
    Task<> BuyPremiumThenRefresh(std::string seasonId);
    std::string PremiumPriceText() const;
    void UpdateTimer();
    void ScheduleTrackRealign();
    Routine TrackRealignNextFrame();
    Routine AutoScrollToRelevantTier();
    Widget ScrollViewNode() const;
    bool IsCurrentChestPresentationContext(const ConfirmedChestPresentation& entry) const;
    Task<> OpenConfirmedChestsSequentiallyAsync();
    void StartChestOpenChain(const std::string& chestKey, int chestsLeft);

    // A plain pointer that is null until set; destroying the controller does not free the season.
    const BattlePassData* _season = nullptr;
    Ref<BattlePassPremiumOfferPopup> _premiumOfferPopup;
    GameServices* _authorityProfileServices = nullptr;
    bool _authorityLoadInProgress = false;
    // A flag and not a count: however many reloads are asked for during a load, it can remember
    // just one.
    bool _authorityReloadQueued = false;
    bool _claimRequestInFlight = false;
    bool _hasStarted = false;
    bool _battlePassViewTracked = false;
    // An empty optional is unequal to every string, even an empty one, so "no signature yet"
    // cannot be mistaken for a track whose signature is empty.
    std::optional<std::string> _trackSignature;
    // The source text, the parsed time and its validity belong together. The time means something
    // just while _seasonEndValid is true, because a default DateTime cannot tell "not parsed" from
    // a real value.
    std::optional<std::string> _parsedSeasonEndSrc;
    DateTime _seasonEnd;
    bool _seasonEndValid = false;
    // No real minute count of a countdown is -1, so the starting value cannot pass for one already
    // shown.
    int _lastTimerMinute = -1;
    std::string _lastTimerMode;
    // The handle is kept so that a running scroll can be stopped or replaced, as the offer popup
    // does with its entrance.
    RoutineHandle _initialScrollRoutine;
    bool _initialAutoScrollDone = false;
    RoutineHandle _trackRealignRoutine;
    // Holds copies of confirmed rewards, so chests can wait here while another is being opened.
    std::deque<ConfirmedChestPresentation> _confirmedChestRewards;
    bool _confirmedChestOpenPumpInFlight = false;
};

}  // namespace qv
