#include "guild/ui/guild_assets.h"

#include "base/data_assets.h"

namespace qv {

const GuildAssets* GuildAssets::Find() { return DataAssets::Load<GuildAssets>(kDataKey); }

const GuildAssets& GuildAssets::Load() {
    static const GuildAssets defaults;
    const GuildAssets* assets = Find();
    return assets ? *assets : defaults;
}

}  // namespace qv
