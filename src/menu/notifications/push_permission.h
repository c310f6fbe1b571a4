// Asks the platform for permission to notify: by itself once for each account, on a calm main menu, or at once from
// the settings.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/component.h"

namespace qv {

struct PlayerProfile;

class PushPermission : public Component {
public:
    static bool HasEarnedPermissionPrompt(const PlayerProfile& profile);
    static bool IsPermissionPromptSafeOnMainMenu();

    // Does nothing once the account was asked, or while a request runs.
    void RequestWhenCalm(const std::string& playerId, const std::string& source);
    // Takes over a request that is waiting.
    void RequestFromSettings(const std::string& playerId);
    void Reset();

    bool IsSheetActive() const { return _request && _request->sheetActive; }
    // With whether it was granted.
    Event<bool>& Answered() { return _answered; }

private:
    struct Request {
        std::string scopeKey;
        std::string source;
        bool wasQueued = false;
        bool manual = false;
        bool sheetActive = false;
    };

    void OnCreate() override;
    Routine RequestPermissionRoutine();
    Routine Ask();
    void SetScopeFlag(const char* suffix) const;

    std::optional<Request> _request;
    bool _resolved = false;
    Event<bool> _answered;
};

}  // namespace qv
