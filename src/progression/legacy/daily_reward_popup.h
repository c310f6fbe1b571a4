// The older daily chain's popup: seven day boxes and a Claim button. Other automatic popups wait while it is shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {
class Button;
class Image;
class Text;
}  // namespace qv

namespace qv::legacy {

// One day's widgets, held as references. QV_RECORD repeats the fields by name, so renaming one
// means changing that list too.
struct DailyDayBox {
    Widget root;
    Ref<Image> iconImage;
    Ref<Text> dayLabelText;
    Ref<Text> rewardText;
    Widget claimedOverlay;
    Widget pulseHighlight;
    QV_RECORD(root, iconImage, dayLabelText, rewardText, claimedOverlay, pulseHighlight)
};

// dayBoxes is a plain vector, so its type does not fix the count at seven; code that indexes it by
// day has to check its size first.
class DailyRewardPopup : public Component {
public:
    Widget panelRoot;
    Ref<Text> titleText;
    Ref<Text> subtitleText;
    std::vector<DailyDayBox> dayBoxes;
    Ref<Button> claimButton;
    Ref<Text> claimButtonText;
    Ref<Button> closeButton;
    QV_RECORD(panelRoot, titleText, subtitleText, dayBoxes, claimButton, claimButtonText, closeButton)
    QV_ACTIONS(Show, Hide)

    static DailyRewardPopup* Instance();
    // Show and Hide are also named in QV_ACTIONS, so a rename has to be made in both places.
    void Show();
    void Hide();
    bool IsShown() const;
    void Refresh();
    void OnClaimClicked();
    static std::string FormatRewardItemName(const std::string& itemName);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Wire();

    // Belongs to the instance, so a newly created popup starts unwired.
    bool _wired = false;
};

}  // namespace qv::legacy
