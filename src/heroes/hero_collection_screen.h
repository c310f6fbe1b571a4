// The screen that lists the player's heroes, owned and locked, beside the page of the chosen one. The portrait strip
// is what the player sees; the grid of cards shows only when there is no profile to build a strip from.
#pragma once

#include <string>
#include <vector>

#include "base/data_assets.h"
#include "core/definitions/owned_hero.h"
#include "engine/scene_file/component_type.h"

namespace qv {

class HeroCard;
class HeroStrip;
struct PlayerProfile;

class HeroCollectionScreen : public Component {
public:
    // Has the screen open that piece's upgrade when it is next shown.
    static void QueueDefeatRescueUpgrade(std::string ownerPlayerId, std::string heroName, std::string gearInstanceId,
                                         std::string stageId);

    void RefreshGrid();
    void SelectStripHero(int index);
    // The first hero when none has that display name.
    void SelectStripHeroByName(const std::string& heroName);
    void OnActivateHeroRequested(const HeroData* hero);

    std::vector<const HeroData*> testHeroes;
    bool deduplicateHeroes = true;
    QV_RECORD(_gridContainer, _scrollRect, _strip, testHeroes, deduplicateHeroes)

private:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;

    std::vector<OwnedHero> LoadOwnedHeroes(const PlayerProfile& profile) const;
    void ShowProfileHeroes(const PlayerProfile& profile);
    void SelectOnLanding(const PlayerProfile& profile);
    void EnsureListWidened();
    HeroCard& SpawnCard();
    void RequestRefresh();
    Routine RefreshGridNextFrame();
    Task<> Activate(const HeroData* hero);
    void SetActivationFeedback(const HeroData* target, bool inFlight, const std::string& pendingLabel);

    Widget _gridContainer;
    Ref<ScrollView> _scrollRect;
    Ref<HeroStrip> _strip;

    std::vector<Ref<HeroCard>> _spawnedCards;
    std::vector<OwnedHero> _stripHeroes;
    std::string _pendingHeroNameToSelect;
    bool _landedOnStrongest = false;
    bool _listWidened = false;
    bool _refreshPendingOnEnable = false;
};

}  // namespace qv
