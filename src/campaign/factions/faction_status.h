// What the profile says of the war orders, the bonus tokens and each faction's next token, in the player's words.
// A null profile is a player who is not signed in yet.
#pragma once

#include <string>

#include "base/date_time.h"
#include "core/profile/profile_records.h"

namespace qv {

struct FactionSpec;
struct PlayerProfile;

namespace FactionStatus {

inline constexpr int kMaxWarOrders = 4;

struct WarOrders {
    int current = 0;
    int maximum = kMaxWarOrders;
    std::string status = "SYNCING";
};

WarOrders WarOrdersOf(const PlayerProfile* profile, DateTime now);
std::string BonusLine(const PlayerProfile* profile, DateTime now);
// "2D 5H", or "05:03:09" within the last day.
std::string FormatCountdown(TimeSpan remaining);

FactionTokenProgress ResolveTokenProgress(const PlayerProfile* profile, const FactionSpec& faction);
// "VALOR MARK  2/4 WINS"
std::string ProgressText(const FactionTokenProgress& progress);

}  // namespace FactionStatus
}  // namespace qv
