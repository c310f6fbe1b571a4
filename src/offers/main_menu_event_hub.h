// The main menu's column of four icons, OFFERS, TOURNAMENTS, EVENTS and NEWS, each with a badge that lights when its
// category holds something unseen or something to act on. A tap opens the category's list (MainMenuEventHubPopup).
// The hub keeps the latest status of the weekly tournaments and the limited event, asked for every 30 s.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "core/records/limited_event_records.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

class MainMenuEventHub : public Component {
public:
    enum class Category { Offers = 0, News = 1, Events = 2, Tournaments = 3 };

    static constexpr Vec2 CardSize{184, 160};
    static constexpr Vec2 IconSize{108, 108};
    // Two by two below the menu's feature cards, which a single column down the right edge would cover.
    static constexpr float ColumnRight = -112;
    static constexpr float ColumnTop = -496;
    static constexpr float ColumnSpacing = 174;
    static constexpr float RowSpacing = 184;

    // Builds the hub over the menu's canvas, once.
    static void Ensure(const Widget& canvas);
    static MainMenuEventHub* Active() { return _active; }

    static std::string CategoryName(Category category);
    static std::string CategoryLabel(Category category);
    static int CountActiveOffers(const PlayerProfile* profile);
    static std::string SeenKey(Category category);
    static bool IsUnseen(Category category, std::string_view signature);
    static bool ShouldSurfaceHardDungeon();
    static std::string Signature(Category category, const MainMenuEventHub* hub);

    void MarkSeen(Category category);
    void OnTap(Category category);
    bool BadgeShown(Category category) const;
    // One popup at a time: a row's popup takes the place of its list, which is back once the popup has closed, unless
    // something else has taken the screen by then (a new hero after a purchase, another scene).
    void ReturnToListAfter(Category category, std::function<bool()> isOpen);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    void BuildIcon(Category category, std::string_view iconPath, int slot);
    void RefreshColumnSafeArea(bool force);
    void EvaluateBadges();
    void SetBadge(Category category, bool on);
    void HandleLanguageChanged();
    void ReturnToListOnceClosed();
    Task<> RefreshFromBackend();

    static inline MainMenuEventHub* _active = nullptr;

    Widget _parent;
    Widget _column;
    Rect _lastColumnSafeArea{-1, -1, -1, -1};
    Vec2 _lastColumnScreen{-1, -1};
    std::map<Category, Widget> _badges;
    std::map<Category, Ref<Text>> _labels;
    std::optional<WeeklyArenaEventStatus> _arenaStatus;
    std::optional<WeeklyBossEventStatus> _bossStatus;
    std::optional<WeeklyRelicEventStatus> _relicStatus;
    std::optional<LimitedProgressEventStatus> _limitedProgressStatus;
    float _nextBackendRefresh = 0;
    float _nextTick = 0;
    bool _refreshing = false;

    struct ListReturn {
        Category category;
        std::function<bool()> isOpen;
        int64_t closedInFrame = -1;
    };
    std::optional<ListReturn> _listReturn;
};

}  // namespace qv
