// The retention's walk over a shared table whose rows outlive their use by a rule of their feature.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "service/store/store.h"

namespace qv::service {

// Deletes the rows of `table` that `expired` picks, reading the table `batch` rows at a time, each batch in a
// transaction of its own, so that the writer is never held long; stops early, between two batches, once `stop` is
// set. A row is deleted only while it holds what `expired` judged, so that a row refreshed meanwhile by another
// service on the same database stays. `expired` may read other rows through the batch's transaction. Answers how
// many rows it deleted.
using ExpiredRow = std::function<bool(Transaction& tx, const SharedRow& row)>;
int64_t PruneRows(Store& store, const std::string& table, int64_t batch, const ExpiredRow& expired,
                  const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
