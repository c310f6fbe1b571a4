/*
 * Raises the log's minimum level to Warning once Apply is called.
 */
#include "ui/common/release_log_filter.h"

#include "base/log.h"

namespace qv {

void ReleaseLogFilter::Apply() { Log::SetMinimumLevel(LogLevel::Warning); }

}  // namespace qv
