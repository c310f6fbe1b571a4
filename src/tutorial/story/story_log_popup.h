// The story log: every chapter intro and boss encounter, with a replay button for those that were seen.
#pragma once

namespace qv::StoryLogPopup {

void Show();

}  // namespace qv::StoryLogPopup
