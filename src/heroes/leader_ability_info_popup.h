// A hero's leader ability: what it gives now, what its next level adds, and its upgrade for tomes and gold.
#pragma once

#include <string>

#include "core/definitions/owned_hero.h"
#include "engine/ui/widget.h"

namespace qv {

class LeaderAbilityInfoPopup : public Component {
public:
    static constexpr const char* RootName = "AAA_LeaderInfoPopup";

    // Replaces the one that is open. `onChanged` is called after an upgrade and on closing.
    static void Open(const Widget& canvasRoot, const OwnedHero& hero, Action onChanged);
    static std::string DescribeCurrent(const LeaderAbility& ability, int level);
    static std::string BuildUpgradePreview(const LeaderAbility& ability, int level);
    static std::string LeaderIcon(const HeroData& hero);

private:
    struct Offer;

    void Build();
    void BuildCostRow(const Widget& panel, const Offer& offer) const;
    void BuildButtons(const Widget& panel, const Offer& offer);
    void ConfirmMaxUpgrade(const Offer& offer);
    Task<> DoUpgrade(int targetLevel);
    void Close();

    const HeroData* _hero = nullptr;
    Action _onChanged;
    bool _upgradeInFlight = false;
};

}  // namespace qv
