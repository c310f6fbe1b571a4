#include "engine/render/storage_ahead.h"

#include <utility>

namespace qv {
namespace {

std::optional<StorageAhead>& Asked() {
    static std::optional<StorageAhead> asked;
    return asked;
}

}  // namespace

void KeepStorageAhead(int width, int height) {
    if (width > 0 && height > 0) Asked() = StorageAhead{width, height};
}

std::optional<StorageAhead> TakeStorageAhead() { return std::exchange(Asked(), std::nullopt); }

}  // namespace qv
