// The shard roulette, the Orrery: one full-screen overlay over the main menu or the game-modes hub, built in code the
// first time it opens. Its wheel of nine heroes, the stakes, the pity and roster cards, the focus and contract panel,
// the essence exchange and the reward cards of a spin live on one screen component, spread over files by concern.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/profile/profile_records.h"
#include "core/records/roulette_records.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_reveal_cards.h"
#include "summon/rules/roulette_spin_result.h"

namespace qv {

struct AccountFence;
class Stopwatch;

class RouletteController : public Component {
public:
    static constexpr int SEGMENTS = 9;
    static constexpr float SEG_ANGLE = 40;
    static constexpr float OrreryHeroRadius = 286;
    static constexpr float OrreryWheelBaseScale = 0.88f;
    static constexpr float OrreryVisibleWheelRadius = 470;
    static constexpr int kSortingOrder = 1000;

    // The one way in: opens the screen over the main menu or the hub, and nowhere else.
    static void OpenRoulette();
    static bool IsOpen();
    // Closes every roulette that is open, at once.
    static void ShutdownForSceneTransition();
    // The registered screen, for tests and the boot screen; null when there is none.
    static RouletteController* Current();

    void Open();
    void Close();
    void Shutdown();

    // Turns the wheel; hero i stands under the pointer at 40 × i degrees.
    void SetWheelAngle(float angle);
    float WheelAngle() const { return _wheelAngle; }
    RouletteManager::Stake SelectedStake() const { return _stake; }
    bool IsSpinning() const { return _spinning; }
    bool IsRequestInFlight() const { return _requestInFlight; }
    const std::string& PendingRequestId() const { return _pendingRouletteRequestId; }
    const std::vector<const HeroData*>& Heroes() const { return _heroes; }
    const RouletteManager::RotationMetadata& PresentedRotation() const { return _presentedRotation; }

    // Called each frame by the overlay's layout driver.
    void ApplyOrreryResponsiveLayout();
    void ApplyOrreryCanonicalTopBarLayout();
    void TickOrreryRotation();
    // Whether the device's clock has passed the rotation's end, so that the service is asked for the next one.
    static bool HasLocallyObservedRotationExpiry(const RouletteManager::RotationMetadata& rotation);

protected:
    void OnDestroy() override;

private:
    // Lifecycle
    bool OwnsCurrentPresentation() const;
    void MaybeShowFreeSpinPointer();
    // Reveals the spins that the economy's recovery settled while the answer was lost.
    void ShowRecoveredPulls();
    void GoHome();

    // The overlay and its wheel
    void BuildGloamOrreryOverlay();
    void BuildWheel();
    Widget BuildWheelItem(const Widget& itemTemplate, int index);
    void DressOrreryWheel();
    void BindOrrerySpinButton();
    void BuildStakeSelector();
    void RefreshStakeButtons();
    void SelectStake(RouletteManager::Stake stake);
    // Why a stake cannot be chosen now, or nothing. While the wheel turns or waits for its answer, nothing either:
    // the controls are only waiting.
    std::string StakeLockReason(RouletteManager::Stake stake) const;
    // The SUMMON button is gray while the chosen stake cannot be paid.
    void RefreshSpinButtonLock();
    // A press that the purse cannot pay: the gems flash red and a message says how many more it takes.
    void RefuseUnpaidSpin();
    void ApplyHeroToWheelItem(int index);

    // The regions around the wheel
    void BuildPityBar();
    void BuildOrreryWeeklyRosterCard();
    void BuildOrreryInfoPanel();
    void BuildOrreryContract(const Widget& panel);
    void BuildOrreryFocus(const Widget& panel);
    void BuildOrreryFocusPortrait(const Widget& panel);
    void BuildOrreryRates(const Widget& panel);
    void BuildOrreryChips();
    void BuildTopChrome();
    void BuildResultPopup();
    void BuildResultCardHeader(const Widget& card);
    void BuildResultHeroStage(const Widget& card);
    void BuildResultSparkles(const Widget& card);
    void BuildResultRevealLight(const Widget& card);
    void BuildResultShardPlate(const Widget& card);
    void BuildOrreryEssencePopup();
    Widget BuildOrreryRarityRow(const Widget& parent, Rarity rarity, float offset);
    Widget BuildOrreryFocusArrow(const Widget& parent, const std::string& name, float x, const std::string& glyph,
                                 int direction);

    // Refreshes and rotations
    void RefreshDynamic();
    void RefreshOrreryWeeklyRosterCard();
    void RefreshFocusPanel();
    void LayOutFocusSection(bool withHero);
    void RefreshOrreryProgression();
    void RequestTrustedRotationOnce(const RouletteManager::RotationMetadata& rotation);
    bool AdoptRotation(const std::optional<RouletteManager::RotationMetadata>& rotation);
    bool AdoptLegacyFixedRotation();
    bool AdoptFrozenRotation(const RouletteSpinRequest& request);
    bool AdoptSpinResultRotation(const RouletteManager::SpinResult& result);
    bool RefreshWheelRosterInPlace(const std::vector<const HeroData*>& roster);

    // Focus
    void RebuildFocusHeroes();
    const HeroData* SelectedFocusHero() const;
    void EnsureDefaultFocusSelection();
    void CycleFocusHero(int direction);
    void SaveProfile();

    // The spin
    void OnSpinPressed();
    Task<bool> SpinPressAsync();
    Task<bool> SendSpinAsync(RouletteSpinRequest request);
    bool SettleSpinAnswer(const RouletteSpinRequest& request, const RouletteSpinResult& answer,
                          const AccountFence& fence, const Stopwatch& latency);
    void SettleRefusedSpin(const RouletteSpinRequest& request, const RouletteSpinResult& answer, bool owns,
                           const Stopwatch& latency);
    void SettleCommittedSpin(const RouletteSpinRequest& request, const RouletteSpinResult& answer,
                             const Stopwatch& latency);
    void EndSpinRequest();
    bool AdoptPendingSpin();
    std::optional<RouletteSpinRequest> BuildSpinRequest();
    void ClearPendingRouletteRequest();
    void ForceTrustedRefresh();
    Routine FlashInsufficient();
    Routine SpinRoutine(RouletteManager::SpinResult result);
    void BeginPendingSpinAnticipation();
    void EndPendingSpinAnticipation(bool settleCalmly, std::string outcome);
    Routine PendingSpinAnticipationRoutine();
    void ResetRouletteSpinAudio(float angle);
    void PlayRouletteSpinTickIfCrossed(float deltaDegrees, float progress, float minimumInterval);
    void SetInteractable(bool on);
    Routine FreeSpinGlowPulse();
    Routine FreeSpinPointerRoutine();
    std::vector<Widget> FreeSpinLessonKeptInView() const;
    Routine FreeSpinReturnBeatRoutine();

    // The reward cards
    void ShowResultBatch(const RouletteManager::SpinResult& batch);
    void ShowReward(const RouletteReveal::ResultRevealEntry& entry);
    struct RewardTints;
    void TintRewardCard(const HeroData& hero, const RewardTints& tints);
    void ShowRewardPortrait(const RouletteReveal::ResultRevealEntry& entry);
    void TintRewardLights(const RewardTints& tints);
    void TintRewardFront(const HeroData& hero, const RewardTints& tints);
    void ShowRewardTexts(const RouletteReveal::ResultRevealEntry& entry);
    void AdvanceResultReveal();
    Routine AnimateResultReveal(const HeroData* hero, bool isNewUnlock);
    struct RevealLook;
    std::vector<Widget> ResultRevealAppearingParts() const;
    void HideResultRevealParts();
    // Each poses its parts of the card at `f`, the share of the reveal gone by.
    void PoseRevealCard(const RevealLook& look, float f);
    void PoseRevealGlows(const RevealLook& look, float f);
    void PoseRevealRays(const RevealLook& look, float f);
    void PoseRevealPortrait(const RevealLook& look, float f);
    void PoseRevealShards(const RevealLook& look, float f);
    void PoseRevealSparkles(const RevealLook& look, float f);
    void PoseRevealLight(const RevealLook& look, float f);
    void SettleResultReveal(const RevealLook& look);

    // The essence exchange
    void OpenOrreryEssenceShop();
    void CloseOrreryEssenceShop();
    void RefreshOrreryEssenceCatalogUi();
    void RefreshOrreryEssenceBalanceUi();
    void ExchangeOrreryEssenceAtSlot(int slot);
    Task<bool> ExchangeAsync(int slot);
    bool SettleExchange(const OrreryEssenceExchangeRequest& request, const OrreryEssenceOffer& offer,
                        const OrreryEssenceExchangeResult& answer, const AccountFence& fence, bool online,
                        const Stopwatch& latency);
    void ApplyExchangeAnswer(const OrreryEssenceExchangeRequest& request, const OrreryEssenceOffer& offer,
                             const OrreryEssenceExchangeResult& answer, PlayerProfile& profile);
    Task<bool> SettleRefusedExchange(OrreryEssenceExchangeRequest request, OrreryEssenceExchangeResult answer,
                                     bool online, int64_t latencyMs);
    Task<bool> RefreshOrreryEssenceCatalogFromServer();

    bool _shuttingDown = false;
    float _nextOrreryRotationTickRealtime = 0;

    Widget _root, _panel, _orrerySafeRoot, _orreryWheelRoot, _wheelBack, _wheelContent;
    std::vector<Widget> _orreryUprightItems;
    float _wheelAngle = 0;
    Widget _spinButton, _spinButtonText, _spinCostText, _spinCostIcon, _spinGlow;
    std::array<Widget, 3> _stakeButtons, _stakeHalos, _stakeRims;
    Widget _orreryStakeRow;
    RouletteManager::Stake _stake = RouletteManager::Stake::X1;
    RouletteManager::RotationMetadata _presentedRotation;
    bool _hasPresentedRotation = false;
    std::vector<const HeroData*> _heroes;
    std::string _rotationRefreshRequestedWeekId, _rotationExpiryRefreshRequestedWeekId;

    // Regions
    Widget _orreryInfoPanel, _orreryInfoPanelGlow, _orreryContractPortrait, _orreryContractPromiseText,
        _orreryContractProgressText, _orreryContractFill;
    float _orreryContractFillMaxWidth = 238;
    Widget _focusPortrait, _focusPreviousButton, _focusNextButton, _focusHeroText, _focusRewardText, _focusProgressText,
        _focusProgressFill, _focusProgressTrack;
    // The focus portrait's glow, back, viewport and frame, shown only while there is a hero to frame.
    std::vector<Widget> _focusPortraitParts;
    float _focusProgressFillMaxWidth = 184;
    std::vector<const HeroData*> _focusHeroes;
    Widget _uncommonOddsText, _rareOddsText, _epicOddsText, _legendaryOddsText, _shardOddsText;
    Widget _orreryPityBar, _pityLabel, _orreryPityCountText, _pityDetailText, _pityFill;
    float _pityFillMaxWidth = 612;
    Widget _orreryWeeklyRosterCard, _orreryRotationNameText, _orreryRotationWeekText, _orreryRotationCountdownText;
    Widget _orrerySigilChip, _orrerySigilText, _orreryEssenceChip, _orreryEssenceText;
    Widget _topBar, _topBarBackT, _energyText, _gemText, _goldText;

    // Result popup
    Widget _resultPanel, _resultCard, _resultCardFill, _resultTopGlow, _resultBottomGlow, _resultTitleText,
        _resultBadgeText, _resultGlow, _resultPulseRing, _resultPortraitBack, _resultPortraitFrame, _resultPortrait,
        _resultShine, _resultBurst, _resultShockwave, _resultFlash, _resultRarityText, _resultHeroNameText,
        _resultShardGlow, _resultShardPlate, _resultShardIconBack, _resultShardIcon, _resultShardText, _resultTapText;
    std::array<Widget, 3> _resultRays;
    std::vector<Widget> _resultSparkles;
    std::vector<Vec2> _resultSparkleBasePositions;
    std::vector<RouletteReveal::ResultRevealEntry> _resultRevealEntries;
    int _resultRevealIndex = 0;
    RoutineHandle _resultRevealRoutine;

    // Essence popup
    Widget _orreryEssencePopup, _orreryEssencePopupBalance, _orreryEssenceStatusText;
    std::vector<OrreryEssenceOffer> _orreryEssenceOffers;
    std::vector<Widget> _orreryEssenceOfferLabels, _orreryEssenceOfferButtons;
    bool _orreryEssenceRequestInFlight = false;

    // The spin
    bool _spinning = false;
    bool _requestInFlight = false;
    std::string _pendingRouletteRequestId;
    std::string _unrevealedPullRequestId;  // paid and kept for a later reveal until the wheel shows it
    RouletteManager::Stake _pendingRouletteStake = RouletteManager::Stake::X1;
    std::string _pendingRouletteFocusHeroId;
    std::optional<RouletteSpinRequest> _pendingRouletteRequestPayload;
    RoutineHandle _flash;
    Color _gemTextColor;
    bool _gemTextColorKnown = false;

    // The wheel's motion
    RoutineHandle _pendingSpinAnticipation;
    bool _pendingSpinAnticipationStopping = false;
    float _pendingSpinFeedbackStartedAt = 0;
    float _spinAudioUnwrappedAngle = 0;
    int _lastSpinAudioStep = -1;
    int _pendingSpinAudioCrossings = 0;
    float _nextSpinAudioAt = 0;
    Color _pendingSpinGlowBaseColor;
    float _pendingSpinGlowBaseScale = 1;
    RoutineHandle _freeSpinPointerCo, _freeSpinGlowPulseCo;
    bool _freeSpinReturnPending = false;
};

}  // namespace qv
