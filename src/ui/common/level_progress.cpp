/*
 * Copies the current player's name, level and experience into one value and reports whether it
 * differs from the one held before, so a header can call Refresh every frame and rewrite its texts
 * only on true.
 */
#include "ui/common/level_progress.h"

#include "app/game_services.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/rules/player_level_data.h"

namespace qv {

float LevelProgress::Fraction() const {
    if (maxed) return 1;
    // 150 of 200 gives 0.75. A toNext of zero or less gives an empty bar instead of a division by
    // zero.
    return toNext > 0 ? Clamp01(static_cast<float>(experience) / static_cast<float>(toNext)) : 0;
}

bool LevelProgress::Refresh() {
    const auto player = GameServices::Player();
    if (!player) return false;
    const PlayerLevelData* data = PlayerLevelDatabase::GetActive();
    // Without level data the next level is taken to cost 100, and no level counts as the highest.
    const LevelProgress now{
        .name = OrElse(player->displayName, "HERO"),
        .level = player->playerLevel,
        .experience = player->experience,
        .toNext = data ? data->XpToNext(player->playerLevel, player->xpCurveVersion) : 100,
        .maxed = data && player->playerLevel >= data->maxLevel,
    };
    return std::exchange(*this, now) != now;
}

}  // namespace qv
