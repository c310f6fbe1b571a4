// The scrolling column of portrait tiles at the collection's left edge, under its sort bar.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/definitions/owned_hero.h"
#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

class HeroStrip : public Component {
public:
    // Replaces the tiles and keeps the scroll position. The locked heroes get an order of the strip's own.
    void BuildHeroStrip(const std::vector<OwnedHero>& owned, std::vector<const HeroData*> locked,
                        const PlayerProfile& profile);
    void MarkSelected(const HeroData* hero);
    bool IsSelected(const std::string& heroId) const { return _selected && _selected->name == heroId; }
    // Scrolls until the tile shows whole; false when it cannot.
    bool EnsureVisible(const Widget& tile);

    // The owned heroes, in the order shown.
    const std::vector<std::string>& HeroIds() const { return _heroIds; }
    // False for a hero that is not owned.
    Widget TileOf(const std::string& heroId) const;

    Event<>& SortChanged() { return _sortChanged; }
    Event<int>& HeroTapped() { return _heroTapped; }
    Event<const HeroData*>& ActivateTapped() { return _activateTapped; }

private:
    void BuildFrame();
    void BuildSortBar();
    void RefreshSortBarVisuals();
    void BuildStripLockedCard(const HeroData* hero, int shards);

    Ref<ScrollView> _scroll;
    Widget _content;
    Widget _selection;
    std::array<Widget, 4> _sortButtons;
    std::vector<std::string> _heroIds;
    std::map<std::string, Widget> _tiles;
    const HeroData* _selected = nullptr;
    Event<> _sortChanged;
    Event<int> _heroTapped;
    Event<const HeroData*> _activateTapped;
};

}  // namespace qv
