/*
 * Looks up the guild art record in the data, with a default-built one as fallback, and picks
 * emblem banners from it.
 */
#include "guild/ui/guild_assets.h"

#include <algorithm>

#include "base/data_assets.h"

namespace qv {

const GuildAssets* GuildAssets::Find() { return DataAssets::Load<GuildAssets>(kDataKey); }

const GuildAssets& GuildAssets::Load() {
    static const GuildAssets defaults;
    const GuildAssets* assets = Find();
    return assets ? *assets : defaults;
}

// Out-of-range indexes are clamped: with six flags, -1 gives the first and 9 the last.
std::string GuildAssets::FlagFor(int emblemIndex) const {
    if (flags.empty()) return {};
    return flags[std::clamp(emblemIndex, 0, static_cast<int>(flags.size()) - 1)];
}

}  // namespace qv
