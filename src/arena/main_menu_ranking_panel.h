// The rankings overlay: the top ten of the arena ladder, of monster kills and of boss kill points, chosen by tabs,
// over whatever screen opened it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class IBackendService;
struct LadderEntry;
struct LadderPage;
struct PlayerProfile;

class MainMenuRankingPanel : public Component {
public:
    enum class RankingCategory {
        Attack = 0,
        MonsterKills = 1,
        BossKills = 2,
        WeeklyBossEvent = 3,
        WeeklyArenaEvent = 4,
        WeeklyRelicEvent = 5
    };

    static constexpr int TopCount = 10;
    static constexpr float EventRefreshIntervalSeconds = 15;

    static void Show();
    // Open on the board of one weekly event.
    static void ShowArenaEvent();
    static void ShowBossEvent();
    static void ShowRelicEvent();
    static bool IsOpen();

    void SelectCategory(RankingCategory category, bool forceRefresh);
    void Refresh(bool showLoading);
    void Close();

    // "#5", or the unranked mark for a player without a rank.
    static std::string RankText(int rank);
    static std::string ScoreText(RankingCategory category, int score);
    static std::string NameOf(const LadderEntry& entry);
    // "2D 5H", "3H 12M", "7M"; "-" for a time that cannot be read.
    static std::string RemainingTime(const std::string& utcText, DateTime now);
    // The one-line header of an event tab: its state, the player's score and rank, and the clash's progress. While a
    // finished event's standings are final, `nextStartsAtUtc` tells when the next one starts, as the event hub does.
    static std::string EventHeader(const std::string& title, bool success, bool canClaim, bool isActive,
                                   bool isClaimWindow, const std::string& startsAtUtc, const std::string& endsAtUtc,
                                   int score, int rank, bool rankPending, bool arenaClash, DateTime now,
                                   const std::string& nextStartsAtUtc = "");

private:
    struct Context {
        std::shared_ptr<IBackendService> backend;
        std::shared_ptr<PlayerProfile> profile;
        std::string playerId;
        int64_t accountGeneration = 0;
        bool IsCurrent() const;
    };

    void OnDestroy() override;
    void Update() override;
    static void ShowCategory(RankingCategory category);
    template <class Manager>
    Task<std::optional<LadderPage>> LoadEventPage(Context context, const char* claimedToast);
    // The status may learn the player's rank from the page.
    template <class Status>
    static void ReconcileEventPage(LadderPage& page, Status& status, const Context& context);
    template <class Status>
    static std::string EventHeaderOf(const Status& status);
    std::string HeaderOfSelected() const;
    void Build();
    void BuildTabs(Widget menu);
    void UpdateTabVisuals();
    Task<> RefreshLoop();
    Task<> RefreshPass(int token, RankingCategory category, bool showLoading);
    Task<std::optional<LadderPage>> LoadPage(Context context, RankingCategory category);
    void ApplyPage(const LadderPage& page);
    void ClearRows();
    void SetStatus(const std::string& text);
    void ShowEmptyBoard();
    void FillRow(Widget row, const LadderEntry& entry, bool ownRow);
    void AddDefenseTeam(Widget row, const LadderEntry& entry);
    void FitRowsToWidth();
    static void FitRow(Widget row);

    Widget _content;
    Widget _status;
    Widget _selfRow;
    std::vector<std::pair<RankingCategory, Widget>> _tabs;
    RankingCategory _selectedCategory = RankingCategory::Attack;
    bool _loading = false;
    bool _refreshQueued = false;
    bool _queuedShowLoading = false;
    int _refreshSerial = 0;
    bool _rankingStatsSyncAttempted = false;
    std::string _rankingStatsSyncOwner;
    float _nextEventRefresh = 0;
    std::string _eventHeader;
    float _fittedWidth = -1;
    std::shared_ptr<std::string> _claimedToast = std::make_shared<std::string>();
    static inline RankingCategory _initialCategory = RankingCategory::Attack;
};

}  // namespace qv
