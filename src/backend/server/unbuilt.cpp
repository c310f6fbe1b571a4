// Neutral bodies for what the server client does not do yet. Whoever builds a method moves it out of here; the file
// goes once it is empty.
#include "backend/server/play_fab_backend.h"

namespace qv {

void PlayFabBackend::InstallGuildBackend() {}

}  // namespace qv
