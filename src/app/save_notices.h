// Tells the player when something happened to their saved data: it could not be written, or could not be read.
#pragma once

namespace qv::SaveNotices {

// The start-up hook.
void Install();

}  // namespace qv::SaveNotices
