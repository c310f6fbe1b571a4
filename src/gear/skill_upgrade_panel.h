// The overlay that lists a hero's skills and levels them. It builds itself; a scene needs only an inactive node with
// this component.
#pragma once

#include <optional>

#include "core/definitions/owned_hero.h"
#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;
struct SkillOffer;

class SkillUpgradePanel : public Component {
public:
    static constexpr const char* RuntimeRootName = "AAA_SkillUpgradeRuntime";

    // The scene's panel, shown or not; null when it has none.
    static SkillUpgradePanel* Instance();

    void Show(const OwnedHero& hero);
    void Hide();
    bool IsShown() const;
    // Without a target, by one level.
    Task<> TryUpgrade(int skillIndex, ItemCategory tomeType, std::optional<int> targetLevel = {});

private:
    void OnCreate() override;
    void EnsureRuntimeView();
    void HideLegacyPopupChildren();
    void Refresh();
    void BuildHeader(const PlayerProfile& profile);
    void BuildSkillRow(const SkillOffer& offer, int visualIndex);
    void BuildUpgradeButtons(const Widget& row, const SkillOffer& offer);

    OwnedHero _currentHero;
    Widget _runtimeRoot;
    Widget _runtimePanel;
    Widget _rowsRoot;
    bool _upgradeInFlight = false;
};

}  // namespace qv
