/*
 * Marks a widget's text as literal, and does nothing when the widget has no text component.
 */
#include "referral/referral_player_text.h"

#include "engine/ui/ui.h"

namespace qv::ReferralClientSafety {

void ProtectPlayerText(const Widget& text) {
    if (const Ref<Text> component = text) component->Edit().literal = true;
}

}  // namespace qv::ReferralClientSafety
