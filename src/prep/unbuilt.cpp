#include "prep/sweep_dialog.h"

namespace qv {

void SweepDialog::ResetForAccountChange() {}

}  // namespace qv
