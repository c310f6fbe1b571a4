/*
 * Gives the sweep dialog empty bodies: showing does nothing and IsShowing is false.
 */
#include "prep/sweep_dialog.h"

namespace qv {

void SweepDialog::Show(const StageData*, int, int) {}
void SweepDialog::ShowForBoss(const BossDefinition*, int) {}
bool SweepDialog::IsShowing() { return false; }
void SweepDialog::ResetForAccountChange() {}

}  // namespace qv
