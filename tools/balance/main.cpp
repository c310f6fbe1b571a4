// quorvane-balance: plays seeded automatic fights against the game's data and prints how hard it is.
#include "balance/encounter.h"
#include "balance/hero_trials.h"
#include "balance/new_player.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/power/combat_rating.h"
#include "core/profile/player_profile.h"
#include "engine/host/command_line.h"
#include "engine/scene/application.h"
#include "platform/device.h"
#include "progression/rules/battle_pass_rules.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_start_rules.h"

namespace qv::balance {
namespace {

// kHelp states these two limits in words, as 70% and 20%, and has to change with them. The limits
// themselves still pass: of 20 fights, 14 wins at full power are enough and 4 at half are not too
// many.
constexpr float kFewestWinsAtFullPower = 0.7f;
constexpr float kMostWinsAtHalfPower = 0.2f;

constexpr const char* kHelp = "Tables: story, hard, dungeons, factions, bosses, heroes, new-player, pass, raid.\n"
                              "A stage's row shows the worst win rate of its sensible squads at the recommended power, "
                              "their best at half of it,\n"
                              "and the length of a fight. A row is marked when the first is under 70% or, past chapter "
                              "1, the second is over 20%.\n"
                              "The run fails when a row of the story is marked.";

// AddOptions fills this in. An empty table name stands for all tables, and an empty prefix matches
// every label.
struct Options {
    std::string table;
    std::string labelPrefix;
    int fights = 20;
    bool breakEven = false;
};

// For display only: 23 wins of 33 print as 70%, yet PrintRow compares the unrounded 0.697 and
// marks the row.
int Percent(float share) { return RoundToInt(100 * share); }

// True when the stage is neither too hard nor too easy.
bool PrintRow(const Encounter& encounter, const Options& options) {
    // The row keeps the worst result at full power and the best at half, so these start at the
    // opposite ends. One weak lineup is enough to mark a stage too hard, and one strong one to
    // mark it too easy.
    float atFull = 1;
    float atHalf = 0;
    double seconds = 0;
    std::string breakEven;
    for (const Lineup& lineup : encounter.lineups) {
        const Score full = Measure(encounter, lineup, encounter.recommendedPower, options.fights);
        atFull = std::min(atFull, full.winRate);
        atHalf = std::max(atHalf, Measure(encounter, lineup, encounter.recommendedPower / 2, options.fights).winRate);
        seconds += full.meanSeconds / Count(encounter.lineups);
        if (options.breakEven) breakEven += fmt::format(" {:.2f}", BreakEvenShare(encounter, lineup, options.fights));
    }
    const bool tooHard = atFull < kFewestWinsAtFullPower;
    // Labels of later chapters such as "10-3" do not match "1-", and neither does "Hard 1-1", so
    // the hard tier's first chapter is not exempt.
    const bool tooEasy = atHalf > kMostWinsAtHalfPower && !encounter.label.starts_with("1-");
    fmt::print("{:<18}{:>8}{:>7}%{:>7}%{:>8.0f} {}{}{}\n", encounter.label, encounter.recommendedPower, Percent(atFull),
               Percent(atHalf), seconds, breakEven, tooHard ? "  TOO HARD" : "", tooEasy ? "  TOO EASY" : "");
    return !tooHard && !tooEasy;
}

// Gives the number of marked rows.
int PrintStages(const std::vector<Encounter>& encounters, const Options& options) {
    fmt::print("\n{:<18}{:>8}{:>8}{:>8}{:>8}{}\n", "Stage", "Power", "At full", "At half", "Seconds",
               options.breakEven ? "  Break-even" : "");
    int marked = 0;
    for (const Encounter& encounter : encounters) {
        // A prefix of "4-1" picks 4-1 and 4-10 alike, and hard stages need the "Hard " in front.
        // Rows left out are not counted as marked.
        if (encounter.label.starts_with(options.labelPrefix)) marked += !PrintRow(encounter, options);
    }
    return marked;
}

void PrintHeroes(const Options& options) {
    constexpr int kFightsPerStageFight = 5;  // random partners make the results much noisier
    fmt::print("\n{:<12}{:<11}{:>6}", "Hero", "Rarity", "Rating");
    std::vector<std::vector<float>> columns;
    for (const HeroTrial& trial : HeroTrials()) {
        fmt::print("{:>7}", trial.name);
        // With the default of 20 this makes 100 fights for each hero in each trial.
        columns.push_back(trial.WinRates(kFightsPerStageFight * options.fights));
    }
    // This loop and WinRates both walk AllHeroes in its own order, which is what lets `row` pick
    // the hero's figure out of every column.
    for (size_t row = 0; const HeroData* hero : HeroDatabase::AllHeroes()) {
        fmt::print("\n{:<12}{:<11}{:>6.0f}", hero->heroName, ToString(hero->rarity), CombatRating::ComputeBase(*hero));
        for (const std::vector<float>& column : columns) fmt::print("{:>6}%", Percent(column[row]));
        ++row;
    }
    fmt::print("\n");
}

// The figures count from the first battle.
void PrintNewPlayers() {
    constexpr int kPlayers = 3;
    constexpr int kChapters = 3;
    constexpr auto kRow = "{:<8}{:>8}{:>8}{:>8}{:>8}{:>8}{:>8}{}\n";
    fmt::print("\n");
    fmt::print(kRow, "Player", "Chapter", "Battles", "Defeats", "Minutes", "Level", "Power", "");
    for (int seed = 1; seed <= kPlayers; ++seed) {
        NewPlayer player(seed);
        bool cleared = true;
        for (int chapter = 1; chapter <= kChapters && cleared; ++chapter) {
            // The loop tests this only after the row is printed, so a player who fails a chapter
            // still gets a last row, marked STUCK, and no later ones.
            cleared = player.ClearChapter(chapter);
            const NewPlayer::Effort& effort = player.GetEffort();
            fmt::print(kRow, seed, chapter, effort.battles, effort.defeats, std::lround(effort.seconds / 60),
                       player.GetSquad().Profile().playerLevel, player.GetSquad().Power(), cleared ? "" : "  STUCK");
        }
    }
}

// The day on which a player who wins so many battles a day reaches the battle pass's last tier, online under the
// daily cap and offline without it, against a season of six weeks. Five wins are the day's "Warband" mission.
void PrintPass() {
    constexpr int kSeasonDays = 42;
    const BattlePassData* season = DataAssets::Load<BattlePassData>("BattlePass/season_1");
    if (!season) return;
    const int daysLeft = kSeasonDays;
    const int maxXp = season->MaxXp();
    constexpr auto kRow = "{:<10}{:>12}{:>12}{:>12}{:>12}{:>10}\n";
    fmt::print("\n{}: {} tiers, {} XP, {} XP a win, {} XP a day online, {} days\n", season->seasonName,
               season->tiers.size(), maxXp, season->xpPerBattleWin, BattlePassRules::kDailyXpCap, daysLeft);
    fmt::print(kRow, "Wins/day", "XP/day", "Days", "Offline", "Season", "");
    for (const int wins : {3, 5, 6, 8, 12}) {
        const int offline = wins * season->xpPerBattleWin;
        const int online = std::min(offline, BattlePassRules::kDailyXpCap);
        // Rounded up, since part of a day still takes a day: 1000 XP at 300 a day is 1299 / 300,
        // so 4 days.
        const int days = (maxXp + online - 1) / online;
        const int offlineDays = (maxXp + offline - 1) / offline;
        // SHORT goes by the online days alone, which are never fewer than the offline ones because
        // the cap can only lower the daily XP.
        fmt::print(kRow, wins, online, days, offlineDays, daysLeft, days <= daysLeft ? "" : "  SHORT");
    }
}

// The raid's shared pool against what its guild can deal: each member's personal cap, what a party of that power
// deals in one simulated attempt (within the attempt's cap), the attempts each member needs for their share, and the
// reward tiers that six parties (a roster of 18 heroes) reach. A guild of one is the device's raid.
void PrintRaid(const Options& options) {
    constexpr int kRosterAttempts = 6;
    constexpr int kMostFights = 5;
    const RaidBossDefinition* boss = RaidBossDatabase::Default();
    if (!boss) return;
    // Two tiers, five guild sizes and three powers make 30 rows, so even at this limit the table
    // plays 150 attempts.
    const int fights = std::min(options.fights, kMostFights);
    constexpr auto kRow = "{:<10}{:>9}{:>12}{:>12}{:>13}{:>10}{:>10}{:>7}{}\n";
    for (const RaidDifficulty tier : {RaidDifficulty::Normal, RaidDifficulty::Hard}) {
        const int64_t cap = boss->PersonalCycleDamageCapFor(tier);
        // Serves only as an argument for AttemptDamageCap below; the simulated attempts take the
        // boss and tier directly.
        const RaidMetaRecord raid = RaidStartRules::NewRaid({.boss = boss, .tier = tier});
        const std::vector<RaidRewardTier>& tiers = boss->RewardTiersFor(tier);
        fmt::print("\n{} {}: full pool {} for {} members, personal cap {}, {} reward tiers\n", ToString(tier),
                   boss->raidId, Grouped(boss->MaxPoolHPFor(tier)),
                   tier == RaidDifficulty::Hard ? boss->hardTargetContributorCount : boss->targetContributorCount,
                   Grouped(cap), tiers.size());
        fmt::print(kRow, "Members", "Power", "Pool", "Per member", "Guild cap", "Dealt", "Attempts", "Tiers", "");
        for (const int members : {1, 3, 7, 14, 18}) {
            const int64_t pool = RaidAttemptRules::PoolFor(*boss, tier, members);
            // Rounded up, so that the shares together cover the pool: 100 among 3 members is 34
            // each.
            const int64_t share = (pool + members - 1) / members;
            for (const int power : {40'000, 120'000, 200'000}) {
                const int64_t dealt = std::min(RaidAttemptRules::AttemptDamageCap(raid, power),
                                               MeasureRaidAttempt(*boss, tier, pool, power, fights));
                // Without any damage there is nothing to divide by, so the attempts show as 0. The
                // mark below tests the damage itself and does not take that 0 for a quick win.
                const int64_t attempts = dealt > 0 ? (share + dealt - 1) / dealt : 0;
                // What one member deals with six parties, but no more than their share: 6 attempts
                // of 150,000 against a share of 1,000,000 count as 900,000.
                const int reached =
                    RaidRewards::TiersUnlockedForDamage(tiers, std::min(share, kRosterAttempts * dealt));
                // The personal cap is tested first, because neither more parties nor more power
                // gets a member past it.
                const char* mark = share > cap                                ? "  UNWINNABLE"
                                   : dealt <= 0 || attempts > kRosterAttempts ? "  OUT OF PARTIES"
                                                                              : "";
                fmt::print(kRow, members == 1 ? "1 device" : std::to_string(members), Grouped(power), Grouped(pool),
                           Grouped(share), Grouped(cap * members), Grouped(dealt), attempts, reached, mark);
            }
        }
    }
}

// Gives the number of marked rows of the story.
int PrintTables(const Options& options) {
    const auto wanted = [&](std::string_view table) { return options.table.empty() || options.table == table; };
    // Only the story's count is returned and so decides the exit status. The other stage tables
    // print their marks too, but those rows do not make the run fail.
    const int marked = wanted("story") ? PrintStages(StoryEncounters(false), options) : 0;
    if (wanted("hard")) PrintStages(StoryEncounters(true), options);
    if (wanted("dungeons")) PrintStages(DungeonEncounters(), options);
    if (wanted("factions")) PrintStages(FactionEncounters(), options);
    if (wanted("bosses")) PrintStages(RelicBossEncounters(), options);
    if (wanted("heroes")) PrintHeroes(options);
    if (wanted("new-player")) PrintNewPlayers();
    if (wanted("pass")) PrintPass();
    if (wanted("raid")) PrintRaid(options);
    return marked;
}

// The callbacks write into `options` by reference, so it has to outlive the parsing; main declares
// it before the command line.
void AddOptions(CommandLine& commandLine, Options& options) {
    commandLine.AddOption("--table", "NAME", "Print one table; without it, all", [&](const std::string& value) {
        options.table = value;
        // The names have to match those in PrintTables: one missing here makes this return false,
        // and one missing there would print nothing.
        return Contains(Split("story hard dungeons factions bosses heroes new-player pass raid", ' '), value);
    });
    commandLine.AddOption("--only", "PREFIX", "Only the stages whose label starts so", [&](const std::string& value) {
        options.labelPrefix = value;
        return true;
    });
    commandLine.AddOption("--fights", "N", "Fights behind each figure (20)", [&](const std::string& value) {
        // Text that is not a number becomes 0 and fails the same test as a count of 0 or less.
        // Measure divides by this count.
        options.fights = ParseInt(value).value_or(0);
        return options.fights > 0;
    });
    commandLine.AddFlag("--break-even", "Also find the share of the recommended power at which each squad wins half",
                        options.breakEven);
    commandLine.SetFooter(kHelp);
}

}  // namespace
}  // namespace qv::balance

int main(int argc, char** argv) {
    using namespace qv;
    balance::Options options;
    CommandLine commandLine("quorvane-balance", Device::AppVersion(), "Measures how hard Quorvane's fights are.");
    balance::AddOptions(commandLine, options);
    if (const std::optional<int> status = commandLine.Parse(argc, argv)) return *status;

    // The log level and the clock are set before any table is built. With the clock fixed, the
    // figures do not depend on the day of the run.
    Log::SetConsoleLevel(LogLevel::Error);
    // The dungeons' element goes by the week.
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a valid constant
    Clock::SetVirtual(DateTime::Parse("2026-07-27T00:00:00Z").value());
    // A missing chapter or stage makes OfStage throw while its table is being built, which ends
    // the run as a failure with that message, after the tables already printed.
    try {
        const int marked = balance::PrintTables(options);
        Application::Shutdown();
        return marked == 0 ? 0 : commandLine.Fail(fmt::format("{} stage(s) of the story are out of balance", marked));
    } catch (const std::exception& fault) {
        return commandLine.Fail(fault.what());
    }
}
