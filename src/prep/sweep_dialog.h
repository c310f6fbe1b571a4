// Replays a cleared stage for its rewards.
#pragma once

namespace qv {

namespace SweepDialog {

void ResetForAccountChange();

}  // namespace SweepDialog
}  // namespace qv
