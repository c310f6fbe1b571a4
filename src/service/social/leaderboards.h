// The title's leaderboards: one board per statistic, which the functions that count a statistic write and every
// signed-in player reads, a page from any place or the rows around their own.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

// The store's board that holds a statistic ("MonsterKillsTotal"); the function that counts the statistic saves each
// player's value there.
std::string StatisticBoard(std::string_view statisticName);

Json GetLeaderboard(OperationCall& call);
Json GetLeaderboardAroundPlayer(OperationCall& call);

}  // namespace qv::service
