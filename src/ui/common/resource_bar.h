// The counters of a top bar: gold, gems, energy and arena attempts, counting towards the profile's values, with their
// plus buttons. Any of the parts may be absent; absent plus buttons are looked for beside their counters.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

class ResourceBar : public Component {
public:
    Ref<Text> goldText;
    Ref<Text> gemsText;
    Ref<Text> energyText;
    Ref<Text> pvpText;
    Widget pvpGroup;
    Ref<Button> goldAddButton;
    Ref<Button> gemsAddButton;
    Ref<Button> energyAddButton;
    Ref<Button> pvpAddButton;
    QV_RECORD(goldText, gemsText, energyText, pvpText, pvpGroup, goldAddButton, gemsAddButton, energyAddButton,
              pvpAddButton)

    // Hides the arena pill for good, on a screen that has no room for it.
    void DropArenaCounter();

    // For screens with counters of their own. The first does nothing in the shop.
    static void BindCurrencyShopShortcuts(const Widget& scope, const Widget& goldCounter, const Widget& gemsCounter);
    static void BindGoldShopShortcut(const Ref<Button>& button);
    static void BindGemShopShortcut(const Ref<Button>& button);
    // The nearest button named like a plus, looking outwards from the counter as far as the scope.
    static Ref<Button> FindAddButtonFor(const Widget& counter, const Widget& scope);
    static void OpenGoldShop();
    static void OpenGemShop();
    // "9,999", "15K", "2.5M".
    static std::string FormatNumber(int64_t value);
    // Moves by at least 1, and never past the target.
    static int64_t MoveTowardsWhole(int64_t current, int64_t target, double maxDelta);

private:
    void OnEnable() override;
    void OnFirstFrame() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

    void Initialize();
    bool CountTowards(const PlayerProfile& profile);
    void WriteAll();
    void BindButtons();
    void BindCurrencyShopButtons();

    void CheckArenaDay(PlayerProfile& profile);
    bool TakeArenaAttempts(const PlayerProfile& profile);
    Task<> RefreshPvpFromBackend();
    void HandleArenaStateChanged();
    Widget ArenaPill() const;
    void ApplyArenaPillVisibility();
    void BindArenaRefillButton();
    Ref<Button> ClonePlusButtonForPvp();
    static Ref<Button> FindClosestAddButton(const Widget& root, const Widget& counter);

    void MaybeShowEnergyIntro();
    Routine ShowEnergyIntro();

    int64_t _displayedGold = 0;
    int64_t _displayedGems = 0;
    int64_t _displayedEnergy = 0;
    int _displayedMaxEnergy = 0;
    int _displayedPvp = -1;  // until the server has reported an arena state
    std::string _lastPvpServerRefreshDay;
    float _nextPvpRefresh = 0;
    float _nextEnergyIntroCheck = 0;
    RoutineHandle _energyIntro;
    bool _initialized = false;
};

}  // namespace qv
