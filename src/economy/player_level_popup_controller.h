// Queues the batches of level-ups and shows their popups one at a time, holding them back while the screen is taken.
#pragma once

namespace qv::PlayerLevelPopupController {

void EnsureExists();
bool IsShowing();
bool HasPending();

// While suspended, popups only queue. Resume shows the oldest at once.
bool Suspended();
void SetSuspended(bool suspended);
void Resume();

void ResetForAccountChange();

}  // namespace qv::PlayerLevelPopupController
