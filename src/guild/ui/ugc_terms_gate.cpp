/*
 * Holds back a publishing action until the player has accepted the current terms. EnsureAccepted
 * runs the action at once or parks it in a single slot and opens the popup, whose confirm button
 * calls RegisterAcceptance. That goes to the server through Register, or offline straight to
 * Accept. Accept stores the flag and runs the parked action, while a failure or a refusal empties
 * the slot.
 */
#include "guild/ui/ugc_terms_gate.h"

#include "app/app_urls.h"
#include "app/game_services.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "platform/prefs.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv::UgcTermsGate {
namespace {

constexpr int kAcceptTimeoutMs = 15'000;

Action& Pending() {
    static Action pending;
    return pending;
}
bool& Registering() {
    static bool registering = false;
    return registering;
}
// The version is part of the key, so a new version finds no stored value, reads the default 0 and
// asks the player again.
std::string Key() { return std::string(PreferencePrefix) + CurrentVersion; }

void Accept() {
    Prefs::SetInt(Key(), 1);
    Prefs::Save();
    // The slot is emptied before the action runs. If it were emptied afterwards, an action parked
    // by that very run would be lost.
    Action action = std::exchange(Pending(), {});
    if (action) action();
}

void Fail() {
    Pending() = {};
    Toast::ShowTracked(LocalizationManager::Get("ugc.accept_failed"), 2.5f);
}

Task<> Register() {
    Registering() = true;
    const request_frame::DirectCloudOutcome outcome = co_await request_frame::CallCloudScriptWithin(
        "AcceptUgcTerms", Json::Object({{"version", CurrentVersion}}), true, kAcceptTimeoutMs);
    // Cleared before the outcome is judged, so the player can try again after each of the failures
    // below.
    Registering() = false;
    if (outcome.kind != request_frame::DirectCloudOutcome::Kind::Answered) {
        Log::Warning("[UGC] Terms acceptance failed: {}", outcome.error.report);
        co_return Fail();
    }
    const auto& answer = outcome.answer;
    std::string fault;
    const std::optional<AcceptResult> result = FromJson<AcceptResult>(answer.FunctionResult(), &fault);
    if (!result && answer.HasFunctionResult()) Log::Warning("[UGC] Could not parse terms acceptance: {}", fault);
    // An answer is not yet an acceptance: a result with ok set to false parses well and still ends
    // in Fail.
    if (!result || answer.HasScriptError() || !result->ok) co_return Fail();
    Accept();
}

}  // namespace

bool IsAccepted() { return Prefs::GetInt(Key(), 0) == 1; }

void EnsureAccepted(Action action) {
    if (IsAccepted()) {
        if (action) action();
        return;
    }
    Pending() = std::move(action);
    ConfirmPopup::Show(
        {.title = LocalizationManager::Get("ugc.title"),
         .message = LocalizationManager::Get("ugc.body"),
         .confirmLabel = LocalizationManager::Get("ugc.accept"),
         .cancelLabel = LocalizationManager::Get("ugc.decline"),
         .onConfirm = &RegisterAcceptance,
         .onCancel = [] { Pending() = {}; },
         // No link line when the deployment has no terms page to open.
         .linkLabel = AppUrls::Get().TERMS_OF_SERVICE.empty() ? "" : LocalizationManager::Get("ugc.view_terms"),
         .onLink = [] { AppUrls::OpenInBrowser(AppUrls::Get().TERMS_OF_SERVICE); },
         .dimmerAlpha = 0.8f,
         .cancelOnBackdrop = true});
}

void Invalidate() {
    Prefs::DeleteKey(Key());
    Prefs::Save();
}

void RegisterAcceptance() {
    // A second press during the call is dropped; the first call's answer runs whatever action is
    // parked by then.
    if (Registering()) return;
    // The device's own backend has no server to tell: the acceptance is recorded here, or no guild could ever be made.
    if (GameServices::IsOffline()) return Accept();
    Register();
}

}  // namespace qv::UgcTermsGate
