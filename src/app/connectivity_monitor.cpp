#include "app/connectivity_monitor.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "platform/device.h"
#include "platform/service_client.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

bool _outageActive = false;

bool IsWatching() { return ConnectivityMonitor::ShouldMonitor() && !SystemPopupController::IsRequiredUpdateVisible(); }

void RaiseConnectionRestored() {
    _outageActive = false;
    RunOrWarn("[ConnectivityMonitor] ConnectionRestored subscriber threw: ",
              [] { ConnectivityMonitor::ConnectionRestored().RaiseOrThrow(); });
}

}  // namespace

ConnectivityMonitor& ConnectivityMonitor::EnsureExists() { return EnsureInstance("[ConnectivityMonitor]"); }

bool ConnectivityMonitor::ShouldMonitor() {
    return GameServices::Instance() && GameServices::Instance()->backendType == BackendType::PlayFab;
}

bool ConnectivityMonitor::IsOffline() { return _outageActive; }

Event<>& ConnectivityMonitor::ConnectionLost() {
    static Event<> event;
    return event;
}

Event<>& ConnectivityMonitor::ConnectionRestored() {
    static Event<> event;
    return event;
}

void ConnectivityMonitor::ReportNetworkFailure() { EnsureExists().HandleNetworkFailure(); }

bool ConnectivityMonitor::IsConnectionError(const ServiceError& error) {
    return error.error == ServiceErrorCode::ConnectionError || error.httpCode <= 0 ||
           ContainsIgnoreCase(error.httpStatus, "timeout") || ContainsIgnoreCase(error.httpStatus, "network");
}

bool ConnectivityMonitor::IsSessionAuthenticationError(const ServiceError& error) {
    using enum ServiceErrorCode;
    return Contains(
        std::array{NotAuthenticated, InvalidSessionTicket, ExpiredAuthToken, AuthTokenExpired, EntityTokenExpired},
        error.error);
}

void ConnectivityMonitor::OnEnable() {
    ServiceClient::ResponseProcessed().Subscribe(this, &ConnectivityMonitor::OnResponse);
    ServiceClient::ErrorReceived().Subscribe(this, [this](const ServiceError& error) {
        if (IsConnectionError(error)) HandleNetworkFailure();
    });
}

void ConnectivityMonitor::OnDisable() {
    ServiceClient::ResponseProcessed().Unsubscribe(this);
    ServiceClient::ErrorReceived().Unsubscribe(this);
}

void ConnectivityMonitor::Update() {
    if (!IsWatching()) return;
    const float now = Time::UnscaledNow();
    if (_probing && now - _probeStartedAt >= ProbeTimeoutSeconds) {
        ++_probeVersion;
        EndProbeAsFailed();
        ShowConnectionLost();
    }
    if (now < _nextReachabilityPoll) return;
    _nextReachabilityPoll = now + ReachabilityPollSeconds;
    const bool deviceOffline = !PollReachability(now);
    const bool awaitingReconnect = _needsReconnectProbe && SystemPopupController::IsNetworkVisible();
    if (now >= _nextProbeTime && (deviceOffline || awaitingReconnect)) StartProbe();
}

// False once the device has had no network for a while.
bool ConnectivityMonitor::PollReachability(float now) {
    if (Device::Facts().networkReachable) {
        _unreachableSince = -1;
        return true;
    }
    if (_unreachableSince < 0) _unreachableSince = now;
    if (now - _unreachableSince < OfflineDebounceSeconds) return true;
    _needsReconnectProbe = true;
    return false;
}

void ConnectivityMonitor::OnApplicationFocus(bool focused) {
    if (focused && IsWatching() && SystemPopupController::IsNetworkVisible()) StartProbe();
}

void ConnectivityMonitor::RetryNow() { StartProbe(); }

void ConnectivityMonitor::ShowBootFailure(Action retry) {
    _bootRetryAfterProbe = std::move(retry);
    _needsReconnectProbe = true;
    ShowConnectionLost();
}

void ConnectivityMonitor::StartProbe() {
    if (std::exchange(_probing, true)) return;
    _probeStartedAt = Time::UnscaledNow();
    _nextProbeTime = _probeStartedAt + ProbeCooldownSeconds;
    SystemPopupController::SetNetworkChecking(true);
    const auto isCurrent = [self = Ref<ConnectivityMonitor>(this), version = ++_probeVersion] {
        return self && self->_probeVersion == version;
    };
    if (!ServiceClient::Get().IsClientLoggedIn()) return OnProbeBeforeSignIn();

    const auto onResult = [this, isCurrent](const Json&) {
        if (isCurrent()) OnReachedService(_needsReconnectProbe);
    };
    const auto onError = [this, isCurrent](const ServiceError& error) {
        if (isCurrent()) OnProbeError(error);
    };
    const bool sent = RunOrWarn("[ConnectivityMonitor] Connectivity probe could not start: ", [&] {
        ServiceClient::Get().Call(ServiceOperation::GetTime, Json::Object(), onResult, onError);
    });
    if (sent || !isCurrent()) return;
    EndProbeAsFailed();
    ShowConnectionLost();
}

// Nothing can be asked before a sign-in, so the waiting boot retry goes ahead and asks in its stead. The way back is
// not confirmed by it: a lost connection stays lost until some answer comes, which then tells that it is back.
void ConnectivityMonitor::OnProbeBeforeSignIn() {
    const bool stillLost = _needsReconnectProbe;
    OnReachedService(false);
    _needsReconnectProbe |= stillLost;
}

void ConnectivityMonitor::EndProbeAsFailed() {
    _needsReconnectProbe = true;
    _probing = false;
    _nextProbeTime = Time::UnscaledNow() + ProbeCooldownSeconds;
    SystemPopupController::SetNetworkChecking(false);
}

void ConnectivityMonitor::OnProbeError(const ServiceError& error) {
    if (!_bootRetryAfterProbe || !IsSessionAuthenticationError(error)) {
        EndProbeAsFailed();
        if (IsConnectionError(error)) HandleNetworkFailure();
        return;
    }
    _nextProbeTime = 0;
    ++_probeVersion;
    RunOrWarn("[ConnectivityMonitor] Could not clear expired PlayFab credentials: ",
              [] { ServiceClient::Get().ForgetAllCredentials(); });
    Log::Warning("[ConnectivityMonitor] Boot probe found an expired session; retrying authentication.");
    OnReachedService(false);
}

void ConnectivityMonitor::OnReachedService(bool announceRestored) {
    _needsReconnectProbe = _probing = false;
    _unreachableSince = -1;
    const Action bootRetry = std::exchange(_bootRetryAfterProbe, nullptr);
    SystemPopupController::HideNetwork();
    if (bootRetry) bootRetry();
    if (announceRestored) RaiseConnectionRestored();
}

void ConnectivityMonitor::OnResponse() {
    // A waiting boot retry runs only after a probe.
    const bool wasLost = std::exchange(_needsReconnectProbe, _bootRetryAfterProbe != nullptr);
    if (_bootRetryAfterProbe) return;
    _unreachableSince = -1;
    if (!_probing) SystemPopupController::HideNetwork();
    if (wasLost) RaiseConnectionRestored();
}

void ConnectivityMonitor::HandleNetworkFailure() {
    if (!IsWatching()) return;
    _needsReconnectProbe = true;
    _nextProbeTime = Time::UnscaledNow() + ProbeCooldownSeconds;
    ShowConnectionLost();
}

void ConnectivityMonitor::ShowConnectionLost() {
    if (SystemPopupController::IsRequiredUpdateVisible()) return;
    SystemPopupController::ShowNetwork([] { EnsureExists().RetryNow(); });
    if (std::exchange(_outageActive, true)) return;
    RunOrWarn("[ConnectivityMonitor] ConnectionLost subscriber threw: ", [] { ConnectionLost().RaiseOrThrow(); });
}

}  // namespace qv
