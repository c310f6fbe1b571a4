// Each table of a played service's database is damaged in turn, in the rows of one player. The service must start,
// serve everyone else as before, answer the damaged player without falling over, and keep the damaged rows as they
// are for someone to look at.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <filesystem>

#include "base/collections.h"
#include "played_service.h"

namespace qv::test {
namespace {

struct Column {
    const char* table;
    const char* name;
    bool integer;
    const char* names;  // where a row names its player
};

// What a row holds beside its keys. Damaging a key only moves a row out of reach, which the value columns cover.
constexpr Column kColumns[] = {
    {"accounts", "display_name", false, "player_id"}, {"accounts", "created_ms", true, "player_id"},
    {"custom_ids", "player_id", false, "player_id"},  {"sessions", "player_id", false, "player_id"},
    {"sessions", "expires_ms", true, "player_id"},    {"profiles", "progression_revision", true, "player_id"},
    {"profiles", "record", false, "player_id"},       {"user_data", "value", false, "player_id"},
    {"answers", "request_hash", false, "player_id"},  {"answers", "answer", false, "player_id"},
    {"answers", "stored_ms", true, "player_id"},      {"player_events", "body", false, "player_id"},
    {"scores", "value", true, "player_id"},           {"scores", "extra", false, "player_id"},
    {"shared_rows", "value", false, "key || value"},  {"channel_entries", "value", false, "value"},
};

// Sessions, stored answers and analytics are the service's own to expire, and a board's figure is written again from
// the profile; the rest belongs to players.
bool IsKept(const Column& column) {
    return !Contains(std::vector<std::string>{"sessions", "answers", "player_events", "scores"}, column.table);
}

struct Damage {
    const char* name;
    const char* text;     // an SQL expression of the column's value `{0}`
    const char* integer;  // the same for an integer column
};

constexpr Damage kDamages[] = {
    {"CutShort", "substr({0}, 1, length({0}) / 2)", "'seven'"},
    {"WrongType", "7", "'seven'"},
    {"Empty", "''", "''"},
    {"HugeNumbers", "replace(replace({0}, '1', '-1'), '0', '99999999999999999999')", "9223372036854775807"},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The first column of each row that the statement answers.
std::vector<std::string> Query(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
        char* error = nullptr;
        const auto row = [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
            return 0;
        };
        if (sqlite3_exec(db, sql.c_str(), row, &rows, &error) != SQLITE_OK) ADD_FAILURE() << error << "\n" << sql;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rows;
}

class DamagedStoreTest : public PlayedService, public testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        PlayedService::SetUp();
        service.Kill();
        std::filesystem::copy(folder.Path(), played.Path() + "/db", std::filesystem::copy_options::recursive);
    }

    std::string Database() const { return folder.Path() + "/quorvane.db"; }

    void Restore() {
        if (service.IsRunning()) service.Kill();
        for (const char* file : {"quorvane.db", "quorvane.db-wal", "quorvane.db-shm"}) {
            std::filesystem::remove(folder.Path() + "/" + file);
            if (std::filesystem::exists(played.Path() + "/db/" + file)) {
                std::filesystem::copy(played.Path() + "/db/" + file, folder.Path() + "/" + file);
            }
        }
    }

    // Damages the column in every row that names the victim, and answers the damaged values as SQL literals.
    std::vector<std::string> DamageRows(const Column& column) {
        const std::string value =
            fmt::format(fmt::runtime(column.integer ? GetParam().integer : GetParam().text), column.name);
        return Query(Database(),
                     fmt::format("UPDATE {0} SET {1} = {2} WHERE instr({3}, '{4}') > 0 RETURNING quote({1})",
                                 column.table, column.name, value, column.names, leader.playerId));
    }

    // Each call of the damaged player is answered, whatever the answer.
    void PlayAsTheVictim() {
        const ServiceReply signIn = wire->Post("/v1/login/custom-id", Json::Object({{"CustomId", "hostile-leader"}}));
        ASSERT_NE(signIn.status, 0) << "the sign-in was never answered";
        const std::string ticket = signIn.body["SessionTicket"].AsString();
        for (const auto& [function, parameter] : std::vector<std::pair<std::string, Json>>{
                 {"GetTrustedProfile", Json::Object()},
                 {"GuildGetCurrent", Json::Object()},
                 {"GetChatMessages", Json::Object({{"channel", "guild"}})},
                 {"PostChatMessage", Json::Object({{"channel", "guild"}, {"text", "Still here"}})},
                 {"GuildDonate", Json::Object({{"requestId", "gift-9"}, {"amount", 500}})},
                 {"SyncRankingStats", Json::Object()},
                 {"GetDailyRewardState", Json::Object()},
             }) {
            const ServiceReply reply = wire->Call(function, parameter, ticket);
            EXPECT_NE(reply.status, 0) << function << " was never answered";
        }
        EXPECT_NE(wire->Post("/v1/user-data/get", Json::Object(), ticket).status, 0);
    }

    // The outsider's account shares nothing with the victim's.
    void ExpectTheOutsiderUntouched() {
        const ServiceHttp::SignedIn again = wire->SignInGuest("hostile-outsider");
        const Json profile = Result(again, "GetTrustedProfile", Json::Object());
        EXPECT_EQ(profile["gold"].AsInt64(), 50'000) << profile.Dump().substr(0, 200);
        EXPECT_EQ(profile["gems"].AsInt64(), 1'000);
        const Json chat = Result(again, "GetChatMessages", Json::Object({{"channel", "global"}}));
        EXPECT_THAT(chat.Dump(), testing::HasSubstr("Hello all"));
        const ServiceReply data = wire->Post("/v1/user-data/get", Json::Object(), again.ticket);
        EXPECT_EQ(data.body["Data"]["tutorialStep"]["Value"].AsString(), "100") << data.text;
    }

    TempFolder played;
};

TEST_P(DamagedStoreTest, TheServiceStartsKeepsTheRestAndSetsTheDamageAside) {
    for (const Column& column : kColumns) {
        SCOPED_TRACE(fmt::format("{}.{}", column.table, column.name));
        Restore();
        const std::vector<std::string> damaged = DamageRows(column);
        ASSERT_FALSE(damaged.empty()) << "the victim has no rows here";
        service.Restart();
        ASSERT_TRUE(service.IsRunning());
        wire = std::make_unique<ServiceHttp>(service.Port());
        PlayAsTheVictim();
        ExpectTheOutsiderUntouched();
        ASSERT_TRUE(wire->Post("/v1/time", Json::Object(), outsider.ticket).status != 0) << "the service fell over";
        if (IsKept(column)) {
            std::vector<std::string> now =
                Query(Database(), fmt::format("SELECT quote({}) FROM {}", column.name, column.table));
            for (const std::string& value : damaged) {
                const auto kept = std::ranges::find(now, value);
                EXPECT_NE(kept, now.end()) << "the damaged value is gone: " << value.substr(0, 120);
                if (kept != now.end()) now.erase(kept);
            }
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EachTable, DamagedStoreTest, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
