// The older arena hub: rank with its context, record, attempts, the saved defence, three opponent rows, the daily
// reward of the tier and the balances. It finds its elements by name in the layout it sits on. No player route opens
// it; the arena that players reach is the newer screen.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "arena/legacy/arena_screen_layout.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"
#include "ui/common/safe_area.h"

namespace qv {

// Forward declarations are enough, because this header uses these types only through pointers,
// shared pointers and references.
class GameServices;
class IBackendService;
struct HeroData;
struct LadderEntry;
struct PlayerProfile;

namespace legacy {

// Sits on the root widget of the layout, from which all its paths are resolved, so moving or
// renaming an element breaks its binding without an error. Tasks and callbacks can outlast the
// component. They need an IsAlive check or a Ref to it before they use its members.
class ArenaScreenController : public Component {
public:
    static constexpr Color EasyColor{0.45f, 0.85f, 0.45f, 1};
    static constexpr Color EvenColor{1, 0.8f, 0.3f, 1};
    static constexpr Color HardColor{0.9f, 0.35f, 0.35f, 1};
    static constexpr Color PipUnlit{1, 1, 1, 0.15f};
    static constexpr Color HighTier{1, 0.85f, 0.3f, 1};
    static constexpr Color MidTier{0.55f, 0.4f, 0.95f, 1};
    static constexpr Color LowTier{0.5f, 0.5f, 0.55f, 1};

    // The elements of one opponent row, looked up once by BindScene. go is always set, because a
    // row without it is not stored, but each Ref can be empty.
    struct Row {
        Widget go;
        Ref<Image> rankShield;
        Ref<Text> name;
        Ref<Text> power;
        Ref<Text> difficulty;
        // The two arrays follow different names in the layout: heroSlots[0] is HeroSlot_01,
        // whereas pips[0] is DifficultyPip_0.
        std::array<Ref<Image>, 3> heroSlots;
        std::array<Ref<Image>, 3> pips;
        Ref<Button> attack;
    };

    // WireButtons also connects each of these to a button in code, except RefreshAll.
    QV_ACTIONS(RefreshAll, RefreshOpponents, OpenTiers, OpenDefenseSetup, OpenLeaderboard, GoBack, GoHome, OpenShop)

    void RefreshAll();
    void RefreshOpponents();
    void OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry);
    void OpenTiers();
    void OpenDefenseSetup();
    void OpenLeaderboard();
    void GoBack();
    void GoHome();
    void OpenShop();

    static std::string ResolveArenaOwnerPlayerId(const IBackendService* backend, const PlayerProfile* profile);
    static int64_t ResolveArenaAccountGeneration(const IBackendService* backend);
    static bool IsArenaOwnerContextCurrent(const GameServices* services,
                                           const std::shared_ptr<IBackendService>& backend,
                                           const std::string& ownerPlayerId, int64_t accountGeneration);
    static bool CanRefreshArenaForCurrentAccount();
    static std::string LadderDisplayName(const LadderEntry& entry);
    static Color GetRankColor(int rank);
    static std::string BuildRankContext(int rank);
    static int NextTierThreshold(int rank);

    // Places and styles the layout for the current screen and safe area.
    void EnsurePolishedRuntimeLayout();

    // Empty until OnCreate has run. The reference shows the live rows, so it must not be kept
    // beyond the component's life.
    const std::vector<Row>& Rows() const { return _rows; }
    bool OpponentsLoading() const { return _opponentsLoading; }

private:
    // Records whose arena data a piece of work belongs to. The shared pointer keeps the backend
    // alive as long as the context exists, whereas services is a plain pointer and keeps nothing
    // alive.
    struct OwnerContext {
        const GameServices* services = nullptr;
        std::shared_ptr<IBackendService> backend;
        std::string ownerPlayerId;
        int64_t accountGeneration = 0;
        int64_t arenaGeneration = -1;
    };

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void BindScene();
    void CheckLayoutChange();
    void LayoutTopBar(const ArenaSafeInsets& insets);
    void LayoutMainPanels(const ArenaSafeInsets& insets);
    void LayoutDefensePanel();
    void LayoutOpponentsPanel();
    void LayoutOpponentRow(const Widget& row, float topY, float rowWidth);
    void StyleReadableText();
    void SetTextStyle(std::string_view path, float minSize, float maxSize, Align align, bool ellipsis);
    void WireButtons();
    Routine RelayoutNextFrame();
    void UpdateRankHero(int rank);
    void UpdateRewardStrip(int rank);
    void UpdateGrantedTimer();
    void UpdateCurrencyChips();
    void RefreshRecord(const PlayerProfile& profile, bool known);
    void RefreshDefenseTeam();
    void RefreshDefensePower(const PlayerProfile& profile, bool known);
    // These helpers need no controller. They reach the slot as the portrait's parent, so the
    // portrait must remain a direct child of its slot.
    static void SetHeroSlot(const Ref<Image>& portrait, const HeroData* hero);
    static void SetPortraitImage(const Ref<Image>& image, const Sprite& sprite);
    static Ref<Image> GetOrCreatePortraitImage(const Widget& slot);
    Task<> RefreshOpponentsAsync();
    void FinishOpponentRefresh();
    void SetOpponentRefreshFeedback(bool loading);
    void HideOpponentRows();
    void BindRow(Row& row, const std::shared_ptr<LadderEntry>& entry, const OwnerContext& owner);
    void ApplyDifficulty(Row& row, const LadderEntry& entry);
    void OnAttackOpponent(const std::shared_ptr<LadderEntry>& entry, const OwnerContext& owner);
    void HandleArenaStateChanged();
    void RefreshAuthoritativeArenaSummary();
    Task<> ClaimPendingLadderRewards();
    static OwnerContext CaptureOwnerContext();

    Ref<Text> _rankText, _rankContextText, _winsText, _lossesText, _attemptsText, _defensePowerText;
    Ref<Text> _refreshLabel, _gemText, _goldText, _rewardTitle, _rewardSummary, _grantedTimer;
    Ref<Button> _infoButton, _editTeamButton, _refreshButton, _leaderboardButton, _backButton, _homeButton;
    Ref<Button> _gemPlus, _coinPlus, _viewTiersButton;
    Ref<Image> _rewardGemIcon;
    // Entry i is DefenseSlot i + 1 and shows entry i of the saved team. A slot missing from the
    // layout leaves its entry empty and does not shift the others.
    std::array<Ref<Image>, 3> _defenseSlots;
    // Holds only the rows found, so an index is not a row number: without OpponentRow_02, entry 1
    // is OpponentRow_03.
    std::vector<Row> _rows;
    bool _opponentsLoading = false;
    bool _opponentRefreshQueued = false;
    int64_t _opponentLoadGeneration = -1;
    // The default is replaced in BindScene by the text that the button carries in the layout.
    std::string _refreshButtonIdleText = "REFRESH";
    // The balances last written to the chips. Starting at -1 makes a balance of 0 count as a
    // change, so it is written too.
    int64_t _lastGems = -1, _lastGold = -1;
    int _lastGrantedSecond = -1;
    // Stays empty when no gem icon is registered, and the reward strip then keeps the image from
    // its layout.
    Sprite _gemSprite;
    // The safe area and screen size of the last layout pass, which CheckLayoutChange compares with
    // the current ones.
    FittedScreen _fitted;
};

}  // namespace legacy
}  // namespace qv
