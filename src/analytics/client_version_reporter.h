// Tells the backend which version a signed-in player runs, when the title data asks for that. Phones only.
#pragma once

namespace qv::ClientVersionReporter {

// At most one attempt in a run.
void ReportOnce();

}  // namespace qv::ClientVersionReporter
