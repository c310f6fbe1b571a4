// Work on the store that another service or thread may cut short with a conflict (a key taken meanwhile, a deadlock
// that the database broke): it runs again from its start a few times, and the conflict is the caller's after that.
#pragma once

#include "service/store/store.h"

namespace qv::service {

inline constexpr int kConflictAttempts = 3;

struct NoteNoConflict {
    void operator()(const StoreConflict& /*conflict*/) const {}
};

// `work` begins its own transaction each time, and answers what the last run answered; `noteConflict` hears of each
// conflict that runs it again.
template <typename Work, typename NoteConflict = NoteNoConflict>
decltype(auto) RunAgainOnConflict(Work&& work, NoteConflict&& noteConflict = {}) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const StoreConflict& conflict) {
            if (attempt == kConflictAttempts) throw;
            noteConflict(conflict);
        }
    }
}

}  // namespace qv::service
