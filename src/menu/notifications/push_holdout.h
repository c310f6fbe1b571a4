// The experiment that withholds notifications from a share of the accounts, set by the server. An account's variant is
// stored, and a player who turns notifications on is released for good.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class PushHoldout {
public:
    static constexpr const char* PushHoldoutTitleDataKey = "push_notification_holdout_v1";

    void EvaluatePushHoldoutAssignment(const std::string& playerId);
    void ReleasePushHoldoutForExplicitOptIn();
    bool IsHeldOut() const { return _heldOut; }

    // 0 to 9,999.
    static int StablePushExperimentBucket(std::string_view playerId, std::string_view salt);
    static bool IsSafeExperimentToken(std::string_view value, int minimum, int maximum);

private:
    bool _heldOut = false;
    std::string _assignmentKey;  // empty when there is no experiment
};

}  // namespace qv
