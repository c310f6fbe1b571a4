// The forge's modal list of artifacts, in which one is put on the selected hero, taken from another, or removed.
// It stays bound to the hero for whom it opened, and cannot be closed while a request runs.
#pragma once

#include <optional>
#include <string>

#include "gear/forge/forge_view.h"

namespace qv::Forge {

class ArtifactPicker : public Component {
public:
    // The view is the screen's, which is on the same node.
    explicit ArtifactPicker(ForgeView& view) : _view(view) {}

    bool IsOpen() const { return static_cast<bool>(_root); }
    bool IsBusy() const { return _actionInFlight; }
    void ShowReferenceAccessoryPicker();
    void CloseReferenceAccessoryPicker();

private:
    struct Change;

    Widget BuildPanel();
    void PopulateReferenceAccessoryPicker(const Widget& content, const PlayerProfile& profile);
    void BuildReferenceAccessoryChoiceRow(const Widget& parent, const PlayerProfile& profile, const OwnedGearData& gear,
                                          bool equippedHere);
    void BuildReferenceAccessoryRemoveRow(const Widget& parent);

    void EquipReferenceAccessory(const std::string& instanceId);
    void UnequipReferenceAccessory();
    // Without an instance id the slot is emptied.
    Task<> Request(Change change, std::optional<std::string> instanceId);
    void SetReferenceAccessoryPickerBusy(bool busy, std::string_view status);

    ForgeView& _view;
    Widget _root;
    Widget _status;
    std::string _heroId;
    bool _actionInFlight = false;
};

}  // namespace qv::Forge
