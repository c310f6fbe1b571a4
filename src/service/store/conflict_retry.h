// Work on the store that another service or thread may cut short with a conflict (a key taken meanwhile, a deadlock
// that the database broke): it runs again from its start a few times, and the conflict is the caller's after that.
#pragma once

#include "service/store/store.h"

namespace qv::service {

inline constexpr int kConflictAttempts = 3;

// `work` begins its own transaction each time, and answers what the last run answered.
template <typename Work>
decltype(auto) RunAgainOnConflict(Work&& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const StoreConflict&) {
            if (attempt == kConflictAttempts) throw;
        }
    }
}

}  // namespace qv::service
