/*
 * Offers the invite through the native share sheet and falls back to the clipboard when that fails
 * to open.
 */
#include "referral/referral_share_service.h"

#include "base/log.h"
#include "platform/device.h"
#include "ui/common/localization_manager.h"

namespace qv::ReferralShareService {

// The result tells the caller which way was taken; a failed sheet is logged with its reason.
ShareResult Share(const std::string& message) {
    std::string failure;
    if (ShareSheet::Open(message, LocalizationManager::Get("referral.share_title"), failure))
        return ShareResult::NativeSheetOpened;
    Log::Warning("[Referral] Android share sheet unavailable; copying invite instead: {}", failure);
    Copy(message);
    return ShareResult::CopiedToClipboard;
}

void Copy(const std::string& text) { Clipboard::SetText(text); }

}  // namespace qv::ReferralShareService
