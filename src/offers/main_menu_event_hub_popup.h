// The list that a tap on the event hub opens: the live offers, the weekly tournaments, the events, or the news. Each
// row leads to its own screen; the supply drop is claimed in its row.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/async/task.h"
#include "engine/ui/widget.h"
#include "offers/main_menu_event_hub.h"

namespace qv {

class MainMenuEventHubPopup : public Component {
public:
    using Category = MainMenuEventHub::Category;
    static constexpr Color Gold{1, 0.78f, 0.24f, 1};
    static constexpr Color TextColor{0.94f, 0.92f, 0.86f, 1};
    static constexpr Color MutedText{0.72f, 0.78f, 0.9f, 1};
    static constexpr Color Red{0.95f, 0.22f, 0.18f, 1};
    static constexpr Color Green{0.25f, 0.88f, 0.42f, 1};
    static constexpr Color Blue{0.38f, 0.68f, 1, 1};
    static constexpr Color EpicPurple{0.8f, 0.35f, 1, 1};

    static void Show(Category category, const Widget& menuCanvas,
                     const std::optional<WeeklyArenaEventStatus>& arenaStatus,
                     const std::optional<WeeklyBossEventStatus>& bossStatus,
                     const std::optional<WeeklyRelicEventStatus>& relicStatus,
                     const std::optional<LimitedProgressEventStatus>& limitedProgressStatus);
    static MainMenuEventHubPopup* Active() { return _active; }

    // Refuses while a supply drop claim of this popup is under way.
    bool TryClose(bool showBlockedFeedback);
    void Close() { TryClose(true); }

    static std::string LocalizedElementName(Element element);
    static void SetSupplyClaimFeedback(const Widget& row, bool claiming);

private:
    struct Row {
        std::string name;
        std::string iconPath;
        std::string title;
        std::string status;
        Color statusColor;
        std::string timer;
        Action onTap;
        float timerWidth = 250;
    };

    void OnDestroy() override;
    void Update() override;
    void Build();
    Widget BuildRow(const Row& row);
    static void KeepTitleClearOfTimer(const Widget& title, const Widget& timer, float timerWidth);
    void ApplyEpicOfferSkin(const Widget& row, const std::string& icon) const;
    void BuildEmptyState(const std::string& headline, const std::string& detail);
    void BuildCloseButton();
    // A row's popup in the list's place, and the list again once it has closed.
    void OpenInPlace(const Action& open, std::function<bool()> isOpen);
    void BuildOffers();
    void BuildSupplyDropRow();
    void BuildWelcomeRow(const PlayerProfile& profile);
    void BuildAscensionRow(const PlayerProfile& profile);
    void BuildVazadaRow(const PlayerProfile& profile);
    void BuildTournaments();
    void BuildEvents();
    void BuildLimitedEventRow();
    void BuildDungeonRow();
    void BuildNews();
    Task<> ClaimSupplyDrop(Widget row);
    void OpenDungeon();

    static inline MainMenuEventHubPopup* _active = nullptr;

    Category _category = Category::Offers;
    Widget _menuCanvas;
    std::optional<WeeklyArenaEventStatus> _arenaStatus;
    std::optional<WeeklyBossEventStatus> _bossStatus;
    std::optional<WeeklyRelicEventStatus> _relicStatus;
    std::optional<LimitedProgressEventStatus> _limitedProgressStatus;
    Widget _panel;
    float _rowY = -150;
    Ref<ScrollView> _newsScroll;
    Widget _newsScrollHint;
    bool _supplyClaimInFlight = false;
    Widget _supplyRow;
    float _nextSupplyRefresh = 0;
    Ref<Text> _welcomeTimerText;
    float _nextOfferTimerRefresh = 0;
};

}  // namespace qv
