// A small card for a menu's top-right corner that advertises the boss rush or the arena clash, whichever is in its
// claim, live or preview phase first, with a countdown to the phase's end. No screen places it yet.
#pragma once

#include <optional>

#include "base/date_time.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

class WeeklyBossEventBanner : public Component {
public:
    static constexpr Color Gold{1, 0.78f, 0.22f, 1};
    static constexpr Color Blue{0.18f, 0.62f, 1, 1};
    static constexpr Color Red{0.95f, 0.22f, 0.18f, 1};
    static constexpr Color Green{0.25f, 0.88f, 0.42f, 1};
    static constexpr Vec2 CardSize{250, 180};
    static constexpr Vec2 TopPosition{-220, -224};
    static constexpr Vec2 StackedPosition{-220, -470};

    // Anchored to the parent's top-right corner, once.
    static void Ensure(const Widget& parent);
    static bool IsBannerVisible();
    static WeeklyBossEventBanner* Active() { return _active; }
    // "1d 1h", "1h 0m" or "1m", the last minute rounded up.
    static std::string FormatDuration(TimeSpan span);

    Task<> RefreshFromBackend();
    void OnTap();
    void ShowSelectedRewards();

private:
    void OnDestroy() override;
    void Update() override;
    void BuildFallback();
    void ApplyState();
    void SetVisuals(const char* title, const char* subtitle, const char* cta, Color accent, const std::string& score);
    void UpdateCountdownText();
    void ApplyPlacement();
    bool ShownEventClaims() const;

    static inline WeeklyBossEventBanner* _active = nullptr;

    Widget _parent, _card, _accent, _icon, _titleText, _subtitleText, _timerText, _scoreText, _ctaText;
    std::optional<WeeklyBossEventStatus> _status;
    std::optional<WeeklyArenaEventStatus> _arenaStatus;
    bool _showingArenaEvent = false;
    DateTime _targetUtc;
    float _nextBackendRefresh = 0;
    float _nextCountdownRefresh = 0;
    bool _refreshing = false;
    bool _previewMode = false;
};

}  // namespace qv::legacy
