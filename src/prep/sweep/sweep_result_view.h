// The second page of the sweep dialog: a card for everything that the sweep has granted.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "economy/sweep_manager.h"
#include "prep/sweep/sweep_tooltip.h"

namespace qv {

class SweepResultView : public Component {
public:
    Action onDone;
    Action onRunAgain;
    // Why RUN AGAIN cannot start another sweep, or nothing when it can: the button then wears the gray face and a tap
    // tells it.
    std::function<std::string()> runAgainRefusal;

    void BuildResultGroup(SweepTooltip& tooltip);
    // The view must be active.
    void ShowResult(const SweepManager::SweepResult& result);

private:
    void Update() override;
    void ShowCurrencies(const SweepManager::SweepResult& result);
    void ShowHeroShards(const SweepManager::SweepResult& result);
    void ShowMaterials(const SweepManager::SweepResult& result);

    void ShowRunAgainLock();

    Ref<SweepTooltip> _tooltip;
    Widget _runAgain;
    std::optional<std::string> _runAgainShownRefusal;
    Widget _victoryRibbon;
    Ref<Text> _victoryBattleCount;
    Widget _currencyGrid;
    Widget _heroShardGrid;
    Widget _materialsGrid;
};

}  // namespace qv
