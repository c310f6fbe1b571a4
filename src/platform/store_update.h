// The app store's in-app update flow. The desktop form reports that no update is available.
#pragma once

#include <memory>
#include <string>

#include "base/enum.h"
#include "engine/async/task.h"

namespace qv {

// Base class of the update flow that also works as the do-nothing form. Current() holds one shared
// instance, RequestInfo() tells whether an update is there, and StartImmediateUpdate() runs it.
// Both requests are virtual, so a platform form overrides them, while the base answers with fixed
// results and touches no store.
class StoreUpdate {
public:
    QV_NESTED_ENUM(Availability, UpdateNotAvailable, UpdateAvailable, DeveloperTriggeredUpdateInProgress);
    QV_NESTED_ENUM(Status, Installing, Installed, Failed, Canceled);
    QV_NESTED_ENUM(Error, NoError, ErrorUnknown, ErrorApiNotAvailable, ErrorUserCanceled);

    struct Info {
        Error error = Error::NoError;
        Availability availability = Availability::UpdateNotAvailable;
        bool immediateAllowed = false;
    };
    struct Outcome {
        Status status = Status::Failed;
        Error error = Error::NoError;
    };

    virtual ~StoreUpdate() = default;

    // Returned by reference, so assigning to the result replaces the instance for later callers.
    // The base form is made on the first call.
    static std::shared_ptr<StoreUpdate>& Current() {
        static auto current = std::make_shared<StoreUpdate>();
        return current;
    }

    virtual Task<Info> RequestInfo() { return FromResult(Info{}); }
    // Only the error is set here; the status keeps its default, Failed, so a check of either field
    // tells that nothing was installed.
    virtual Task<Outcome> StartImmediateUpdate() { return FromResult(Outcome{.error = Error::ErrorApiNotAvailable}); }
};

}  // namespace qv
