/*
 * Asks a yes-or-no question in a popup and sends its events through one shared helper. Wording,
 * event name and version fields come from the struct, so questions differ only in data. Showing
 * the popup neither records the answer nor raises the toast; those are separate calls left to the
 * caller.
 */
#include "analytics/consent/consent_dialog.h"

#include "app/app_urls.h"
#include "base/math.h"
#include "base/strings.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv {

Ref<ConfirmPopup> ConsentDialog::Show(const std::function<void(bool)>& onChoice,
                                      Action onDismissedWithoutChoice) const {
    // No answer exists yet, so the response time is 0.
    Track("shown", 0);
    return ConfirmPopup::Show(
        {.title = LocalizationManager::Get(titleKey),
         .message = LocalizationManager::Get(bodyKey),
         .confirmLabel = LocalizationManager::Get(allowKey),
         .cancelLabel = LocalizationManager::Get("privacy.no_thanks"),
         .onConfirm = [onChoice] { onChoice(true); },
         .onCancel = [onChoice] { onChoice(false); },
         // No link line when the deployment has no privacy page to open.
         .linkLabel = AppUrls::Get().PRIVACY_POLICY.empty() ? "" : LocalizationManager::Get("settings.privacy_policy"),
         .onLink = [] { AppUrls::OpenInBrowser(AppUrls::Get().PRIVACY_POLICY); },
         .autoSizeMessage = true,
         .dimmerAlpha = dimmerAlpha,
         .cancelOnBackdrop = false,
         .onDismissedWithoutChoice = std::move(onDismissedWithoutChoice)});
}

void ConsentDialog::TrackChoice(bool allowed) const {
    // Seconds become whole milliseconds: 1.2346 s is sent as 1235.
    Track(allowed ? "allow" : "decline", RoundToInt(sinceShown.ElapsedSeconds() * 1000));
}

void ConsentDialog::ShowToast(bool allowed) const {
    Toast::Show(LocalizationManager::Get(allowed ? enabledKey : disabledKey));
}

void ConsentDialog::Track(std::string_view action, int responseMs) const {
    EventBody body{{"action", action}, {"context", OrElse(Trim(context), "unspecified")}};
    // Merge overwrites equal keys, so a version field called "context" would win; response_ms is
    // set last and cannot be replaced.
    body.Merge(versions).Set("response_ms", responseMs);
    AnalyticsTracker::Track(eventName, std::move(body));
}

}  // namespace qv
