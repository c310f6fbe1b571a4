// Text that a player chose (a display name, a code) is shown as typed, never read as markup.
#pragma once

namespace qv {
class Widget;
}

namespace qv::ReferralClientSafety {

void ProtectPlayerText(const Widget& text);

}  // namespace qv::ReferralClientSafety
