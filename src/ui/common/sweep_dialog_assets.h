// The fonts and sprites that the popups built in code share, as catalogue keys (assets/data/UI/SweepDialogAssets.json).
#pragma once

#include <string>

#include "base/record.h"

namespace qv {

struct SweepDialogAssets {
    std::string titleFont, bodyFont, bannerFont;
    std::string popupBg, ribbonOrange, ribbonBlue;
    std::string slotFrame, slotFrameRare, slotFrameEpic;
    std::string buttonConfirm, buttonCancel, buttonGreen, buttonOrange;
    std::string iconGold, iconXp, iconEnergy, iconPower;
    QV_RECORD(titleFont, bodyFont, bannerFont, popupBg, ribbonOrange, ribbonBlue, slotFrame, slotFrameRare,
              slotFrameEpic, buttonConfirm, buttonCancel, buttonGreen, buttonOrange, iconGold, iconXp, iconEnergy,
              iconPower)

    // Without the file every key is empty, which widgets take as "none".
    static const SweepDialogAssets& Load();
};

}  // namespace qv
