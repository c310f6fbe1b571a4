// Lets a player who owns no hero pick the first one (the scene "ChooseStarter"). The first confirmation fixes the
// request: a retry sends the same hero and instance id again.
#pragma once

#include <string>
#include <vector>

#include "base/data_assets.h"
#include "core/definitions/hero_data.h"
#include "engine/scene_file/component_type.h"

namespace qv {

struct AccountFence;
struct StarterRegistrationResult;

namespace legacy {

class StarterCard;

class ChooseStarterController : public Component {
public:
    // When empty, the first three heroes of the table.
    std::vector<const HeroData*> starterChoices;
    QV_RECORD(starterChoices, _cardContainer, _starterCardPrefab, _selectedNameText, _selectedDescriptionText,
              _confirmButton)
    QV_ACTIONS(OnConfirm)

private:
    void OnFirstFrame() override;
    void SpawnStarters();
    void OnHeroPicked(const HeroData* hero);
    void OnConfirm();
    Task<> SaveAndContinue(AccountFence owner);
    Task<> SaveOnDevice(AccountFence owner, StarterRegistrationResult result);
    Task<> VerifyWithServer(AccountFence owner, StarterRegistrationResult result);
    void FailCurrentRequest(const std::string& message, bool unlockStarterCards = false);
    void SetConfirmState(bool interactable, const char* label);
    void SetStarterCardsInteractable(bool interactable);

    Widget _cardContainer;
    std::string _starterCardPrefab;
    Widget _selectedNameText;
    Widget _selectedDescriptionText;
    Widget _confirmButton;

    std::vector<Ref<StarterCard>> _spawnedCards;
    const HeroData* _selected = nullptr;
    std::string _pendingInstanceId;
    bool _saveInFlight = false;
};

}  // namespace legacy
}  // namespace qv
