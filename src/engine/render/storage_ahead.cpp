/*
 * One slot passes a size between the calls: a request without positive sides leaves it alone, and
 * taking the size empties it.
 */
#include "engine/render/storage_ahead.h"

#include <utility>

namespace qv {
namespace {

std::optional<TargetSizes::Size>& Asked() {
    static std::optional<TargetSizes::Size> asked;
    return asked;
}

}  // namespace

void KeepStorageAhead(int width, int height) {
    if (width > 0 && height > 0) Asked() = TargetSizes::Size{width, height};
}

std::optional<TargetSizes::Size> TakeStorageAhead() { return std::exchange(Asked(), std::nullopt); }

}  // namespace qv
