/*
 * Swaps the leading folder of the portrait's path and keeps the original path when that folder
 * differs or no such thumbnail exists.
 */
#include "ui/common/hero_thumbnail.h"

#include <string_view>

#include "core/definitions/hero_data.h"
#include "engine/assets/assets.h"

namespace qv {

std::string HeroThumbnail(const HeroData& hero) {
    constexpr std::string_view kPortraits = "portrait/";
    if (!hero.portrait.starts_with(kPortraits)) return hero.portrait;
    std::string thumbnail = "thumb/" + hero.portrait.substr(kPortraits.size());
    return Assets::Has(thumbnail) ? thumbnail : hero.portrait;
}

}  // namespace qv
