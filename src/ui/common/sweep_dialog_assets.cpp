/*
 * Loads the shared popup assets, falling back to one static empty set so that callers get a valid
 * reference.
 */
#include "ui/common/sweep_dialog_assets.h"

#include "base/data_assets.h"

namespace qv {

const SweepDialogAssets& SweepDialogAssets::Load() {
    static const SweepDialogAssets none;
    const auto* assets = DataAssets::Load<SweepDialogAssets>("UI/SweepDialogAssets");
    return assets ? *assets : none;
}

}  // namespace qv
