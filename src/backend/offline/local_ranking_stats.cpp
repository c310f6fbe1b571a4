/*
 * Keeps both boards in one stored record, a list of rows for kills and one for boss points. Either
 * call loads that record, generates the bots when a list is empty, puts the player's row into both
 * lists and writes the record back. A page request also ranks the list it was asked for and cuts
 * the page from it.
 */
#include "backend/offline/local_ranking_stats.h"

#include "backend/offline/local_board.h"
#include "base/seeded_random.h"
#include "core/profile/player_profile.h"
#include "platform/stored_record.h"

namespace qv {
namespace {

// Another seed changes the bots only where the record is built anew; a stored record keeps its
// rows.
constexpr int kSeed = 247537502;
constexpr std::string_view kFirstNames[] = {"Plato",  "Aristotle", "Aethon", "Brindle", "Cinder", "Elara",
                                            "Fynric", "Kaelan",    "Lyrana", "Nyssa",   "Pyrrha", "Rhylan"};
constexpr std::string_view kLastNames[] = {"the Bold", "Stormborn",    "Lightbringer", "Ironheart",
                                           "Dawnstar", "the Vigilant", "Soulforge",    "Dragonkin"};

struct Store {
    std::vector<StatRow> monsterRows;
    std::vector<StatRow> bossRows;

    QV_RECORD(monsterRows, bossRows)
};

Store BuildInitial() {
    SeededRandom random(kSeed);
    Store store;
    for (int i = 0; i < LocalBoard::BotCount; ++i) {
        // The draws come in a fixed order: name, kills, points. Adding or moving one changes the
        // bots that follow.
        const std::string name = NameTable{kFirstNames, kLastNames}.Draw(random);
        // The step is drawn anew for each bot, so scores fall only roughly with i: at i = 10 a
        // step of 250 gives 6700, at i = 11 a step of 130 gives 7770. At i = 39 a step of 250
        // would give -550, which the floor lifts to 10.
        const int kills = std::max(9200 - i * random.Next(120, 260), 10);
        const int points = std::max(38000 - i * random.Next(520, 1100), 100);
        store.monsterRows.push_back({LocalBoard::BotId("monster_ai_", i), name, kills});
        store.bossRows.push_back({LocalBoard::BotId("boss_ai_", i), name, points});
    }
    return store;
}

Store LoadWithScores(const PlayerProfile* profile, int monsterKills, int bossPoints) {
    Store store = LoadStoredRecord<Store>(LocalRankingStats::PrefKey).value_or(Store{});
    // One empty list is enough to rebuild both.
    if (store.monsterRows.empty() || store.bossRows.empty()) store = BuildInitial();
    LocalBoard::UpsertYou(store.monsterRows, profile, monsterKills);
    LocalBoard::UpsertYou(store.bossRows, profile, bossPoints);
    return store;
}

}  // namespace

LadderPage LocalRankingStats::GetPage(RankingStatKind stat, int startRank, int count, const PlayerProfile* profile) {
    Store store = profile ? LoadWithScores(profile, profile->totalMonsterKills, profile->bossKillPoints)
                          : LoadWithScores(nullptr, 0, 0);
    std::vector<StatRow>& rows = stat == RankingStatKind::BossKillPoints ? store.bossRows : store.monsterRows;
    LadderPage page = LocalBoard::RankAndPage(rows, LocalBoard::Ties::ByName, startRank, count);
    SaveStoredRecord(PrefKey, store);
    return page;
}

bool LocalRankingStats::Submit(int totalMonsterKills, int bossKillPoints, const PlayerProfile* profile) {
    SaveStoredRecord(PrefKey, LoadWithScores(profile, totalMonsterKills, bossKillPoints));
    return true;
}

}  // namespace qv
