// Decides when the online game has lost its connection and when it has it back, and shows the network popup between
// the two. It does nothing with the offline backend, and yields to the required-update popup.
#pragma once

#include "engine/scene/singleton.h"

namespace qv {

struct ServiceError;

class ConnectivityMonitor : public Singleton<ConnectivityMonitor> {
public:
    static constexpr float ReachabilityPollSeconds = 1;
    static constexpr float OfflineDebounceSeconds = 3;
    static constexpr float ProbeCooldownSeconds = 4;
    static constexpr float ProbeTimeoutSeconds = 12;

    static ConnectivityMonitor& EnsureExists();
    static bool ShouldMonitor();
    static bool IsOffline();
    static Event<>& ConnectionLost();  // once in an outage
    static Event<>& ConnectionRestored();
    static void ReportNetworkFailure();
    static bool IsConnectionError(const ServiceError& error);
    static bool IsSessionAuthenticationError(const ServiceError& error);

    void RetryNow();
    // Shows the popup; the retry runs after the next successful probe.
    void ShowBootFailure(Action retry);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;

    bool PollReachability(float now);
    void StartProbe();
    void EndProbeAsFailed();
    void OnProbeError(const ServiceError& error);
    void OnProbeBeforeSignIn();
    void OnReachedService(bool announceRestored);
    void OnResponse();
    void HandleNetworkFailure();
    void ShowConnectionLost();

    float _unreachableSince = -1;
    float _nextReachabilityPoll = 0;
    float _nextProbeTime = 0;
    float _probeStartedAt = 0;
    int _probeVersion = 0;
    bool _needsReconnectProbe = false;
    bool _probing = false;
    Action _bootRetryAfterProbe;
};

}  // namespace qv
