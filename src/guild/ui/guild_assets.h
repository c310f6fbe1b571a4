// The art of the guild screens, as catalogue keys. Other screens borrow the crown and the shield.
#pragma once

#include <string>

namespace qv {

struct GuildAssets {
    std::string iconCrown;
    std::string iconShield;

    static const GuildAssets& Load();
};

}  // namespace qv
