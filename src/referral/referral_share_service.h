// Handing the invite to the system's share sheet, or to the clipboard where there is none.
#pragma once

#include <string>

namespace qv::ReferralShareService {

enum class ShareResult { NativeSheetOpened = 0, CopiedToClipboard = 1 };

ShareResult Share(const std::string& message);
void Copy(const std::string& text);

}  // namespace qv::ReferralShareService
