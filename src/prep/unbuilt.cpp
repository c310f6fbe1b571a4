#include "prep/reward_preview_popup.h"
#include "prep/sweep_dialog.h"

namespace qv {

RewardPreviewPopup* RewardPreviewPopup::Instance() { return nullptr; }
void RewardPreviewPopup::Show(const StageData*, int, int) {}
void RewardPreviewPopup::Hide() {}

void SweepDialog::Show(const StageData*, int, int) {}
void SweepDialog::ResetForAccountChange() {}

}  // namespace qv
