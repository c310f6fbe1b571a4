// A small dialog that opens one chest the player owns and lists what it dropped: on the device with the offline
// backend, otherwise on the server under the journal's one pending chest open. No screen opens it; the shop and the
// inventory open chests in the chest cinematic.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/loot/chest_loot_roller.h"
#include "engine/ui/widget.h"

namespace qv {
struct AccountFence;
struct ChestOpenRequest;
struct ChestOpenResult;
struct ItemData;
class Stopwatch;
}  // namespace qv

namespace qv::legacy {

class ChestOpenPopup : public Component {
public:
    Widget chestIcon, rewardsRoot;
    Ref<Text> titleText, subtitleText, openButtonText;
    Ref<Button> openButton, closeButton;
    QV_RECORD(chestIcon, rewardsRoot, titleText, subtitleText, openButtonText, openButton, closeButton)

    // Builds a popup of its own look over `parent`.
    static ChestOpenPopup& Create(const Widget& parent);

    void Show(const ItemData* chest, Action onClosed);
    Task<> OnOpenClicked();
    void ShowDrops(std::vector<ChestLootRoller::LootDrop> drops);
    void Close();

private:
    void OpenOnDevice();
    Task<> OpenOnServer();
    std::optional<ChestOpenRequest> OpenRequest();
    Task<bool> SendOpenRequest(ChestOpenRequest request, AccountFence fence, Stopwatch latency);
    void SettleOpenRefusal(const ChestOpenRequest& request, const ChestOpenResult& result, const Stopwatch& latency);
    Task<bool> SettleOpenedChest(ChestOpenRequest request, ChestOpenResult result, AccountFence fence,
                                 Stopwatch latency);
    void SetButtonsInteractable(bool interactable);
    void TurnOpenIntoClose();
    void Finish(std::vector<ChestLootRoller::LootDrop> drops, bool track);

    const ItemData* _chestData = nullptr;
    Action _onClosed;
    Widget _dropsGrid;
    bool _openInFlight = false;
    std::string _pendingOpenRequestId;
};

}  // namespace qv::legacy
