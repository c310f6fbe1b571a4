#include "service/store/prune_rows.h"

namespace qv::service {

int64_t PruneRows(Store& store, const std::string& table, int64_t batch, const ExpiredRow& expired,
                  const std::atomic<bool>* stop) {
    int64_t deleted = 0;
    std::string after;
    for (;;) {
        std::unique_ptr<Transaction> tx = store.Begin();
        const std::vector<SharedRow> rows = tx->ScanRows(table, "", after, batch);
        // The row as it was judged: one that another service refreshed since the scan is no longer expired.
        for (const SharedRow& row : rows) {
            if (expired(*tx, row) && tx->DeleteRowIfUnchanged(table, row)) ++deleted;
        }
        tx->Commit();
        if (static_cast<int64_t>(rows.size()) < batch || (stop && *stop)) return deleted;
        after = rows.back().key;
    }
}

}  // namespace qv::service
