// The server guild backend over a service that only records its calls: answers mapped and mirrored, lost and late
// answers, the join's busy retries and confirming reads, creations and gifts confirmed without paying twice, and the
// spacing of the lifecycle sweep.
#include "guild/service/trusted_play_fab_guild_backend.h"

#include "backend/server/requests_fixture.h"
#include "economy/durable_pending_economy.h"
#include "guild/service/guild_manager.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using enum GuildErrorCode;
using Backend = TrustedPlayFabGuildBackend;
namespace Journal = DurablePendingEconomy;

// The name is the same for every id, so tests that must tell guilds apart do so by id.
Json GuildJson(const std::string& id, Json members = Json::Array()) {
    return Json::Object({{"id", id}, {"name", "Lantern Keep"}, {"members", std::move(members)}});
}
Json Member(const std::string& id, const std::string& name, int64_t contribution) {
    return Json::Object({{"playerId", id}, {"name", name}, {"contribution", contribution}});
}
Json Ok(Json guild) { return Json::Object({{"ok", true}, {"guild", std::move(guild)}}); }
// A retryAfterMs of 0 means that the server suggests no wait, which leaves the length of a retry's
// pause to the backend.
Json Refused(const std::string& code, int retryAfterMs = 0) {
    return Json::Object({{"ok", false},
                         {"errorCode", code},
                         {"errorMessage", code + " said the server"},
                         {"retryAfterMs", retryAfterMs}});
}

// Calls stay pending until the test answers or loses them, and time moves only when stepped. A
// test can therefore stop between two calls of one task and choose what the server says to each.
class TrustedGuilds : public test::RequestsTest {
protected:
    TrustedGuilds() {
        // The journal of unconfirmed payments is kept per account, so it is bound before a
        // creation or gift can write to it. The backend below is already built here, since member
        // initializers run before the constructor's body.
        Journal::BindAccount(kPlayer);
        GuildManager::SetBackend(guilds);
    }

    // Answers the next call of the task once it is sent, and says which function it was.
    template <class T>
    std::string Next(const Task<T>& task, const Json& result) {
        EXPECT_TRUE(StepUntilSentOrDone(task));
        // A task that ended without a call gives "(none)", so the comparison in the test fails
        // with a clear text instead of reading a request that is not there.
        if (Pending() == 0) return "(none)";
        // The name is read while the call is still pending, before the answer uses it up.
        const std::string name = FunctionName();
        Answer(result);
        return name;
    }
    // Drops the next call without an answer. The task learns of it only as time passes, which is
    // why many tests step the clock afterwards.
    template <class T>
    void LoseNext(const Task<T>& task) {
        EXPECT_TRUE(StepUntilSentOrDone(task));
        if (Pending() > 0) Lose();
    }
    template <class T>
    T Finish(const Task<T>& task) {
        return test::Await(task);
    }

    std::shared_ptr<Backend> guilds = std::make_shared<Backend>();
};

TEST_F(TrustedGuilds, AnswersAreMappedAndTheMembershipMirroredAsTheServerSaysIt) {
    const struct {
        Json answer;
        // Codes match without regard to case, and "error" is read when "errorCode" is absent. A
        // code with no counterpart becomes Unknown.
        GuildErrorCode error;
    } mapped[] = {{Refused("guildfull"), GuildFull},
                  {Json::Object({{"ok", false}, {"error", "GuildNotFound"}}), GuildNotFound},
                  {Refused("MemberNotFound"), Unknown}};
    for (const auto& c : mapped) {
        EXPECT_EQ(Backend::MapResult(FromJson<Backend::CloudResult>(c.answer)).error, c.error) << c.answer.Dump();
    }
    // No result at all stands for a call that got no usable answer, which has a message of its
    // own.
    EXPECT_EQ(Backend::MapResult(std::nullopt).message, "Could not reach the guild server");

    // A roster with the player twice takes the first; the current guild's read mirrors it.
    Task<GuildPtr> read = guilds->GetCurrentGuildAsync();
    EXPECT_EQ(Next(read, Ok(GuildJson("g1", Json::Array({Member(kPlayer, "Me", 40), Member(kPlayer, "Me", 90)})))),
              "GuildGetCurrent");
    ASSERT_TRUE(Finish(read));
    EXPECT_EQ(profile->playerGuildId, "g1");
    // The contribution is that of the first entry, 40, and neither the later 90 nor the sum of
    // 130.
    EXPECT_EQ(profile->playerGuildContribution, 40);

    // The server can say "no guild" in three ways: success without a guild, NotInGuild or
    // GuildClosed. The id is set again in each pass because the pass before cleared it.
    for (const Json& gone : {Json::Object({{"ok", true}}), Refused("NotInGuild"), Refused("GuildClosed")}) {
        profile->playerGuildId = "g1";
        read = guilds->GetCurrentGuildAsync();
        Next(read, gone);
        EXPECT_FALSE(Finish(read));
        EXPECT_EQ(profile->playerGuildId, "") << gone.Dump();
    }
}

TEST_F(TrustedGuilds, ALateOrBrokenAnswerIsNoAnswerAndChangesNothing) {
    const Task<GuildPtr> late = guilds->GetGuildAsync("g1");
    ASSERT_TRUE(StepUntilSentOrDone(late));
    // Half a second past the limit of fifteen, the task must end by itself, with no answer having
    // come.
    test::StepSeconds(15.5);
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_FALSE(late.Result());
    EXPECT_TRUE(test::WasLogged("[GuildV3] GuildGet timed out after 15 seconds."));
    Answer(Ok(GuildJson("g1")));  // too late: read by nobody

    const Task<GuildPtr> broken = guilds->GetGuildAsync("g1");
    ASSERT_TRUE(StepUntilSentOrDone(broken));
    // The envelope carries a good-looking guild and a script error together. The error wins, since
    // a script that broke off cannot vouch for its result.
    Respond(Json::Object({{"FunctionResult", Ok(GuildJson("g1"))},
                          {"Error", Json::Object({{"Error", "JavascriptException"}, {"Message", "boom"}})}}));
    EXPECT_FALSE(Finish(broken));
    EXPECT_TRUE(test::WasLogged("[GuildV3] GuildGet CloudScript error: boom"));
    EXPECT_EQ(profile->playerGuildId, "");
}

TEST_F(TrustedGuilds, AJoinWaitsOutABusyRecordAndTrustsOnlyWhatTheServerShows) {
    const struct {
        Json busy;
        // Without a wait from the server the two codes have pauses of their own, 1.2 and 3
        // seconds. A wait from the server is used instead but not below a quarter of a second, so
        // 100 ms becomes 0.25 s.
        double waitSeconds;
    } waits[] = {{Refused("player_resource_processing"), 1.2},
                 {Refused("player_resource_lock_unavailable"), 3.0},
                 {Refused("player_resource_processing", 100), 0.25}};
    for (const auto& c : waits) {
        profile->playerGuildId.clear();
        const Task<GuildOpResult> join = guilds->JoinOrApplyAsync("g1");
        EXPECT_EQ(Next(join, c.busy), "GuildJoin");
        // A tenth of a second before the pause ends nothing may have been sent, which shows that
        // the retry waits its full time.
        test::StepSeconds(c.waitSeconds - 0.1);
        EXPECT_EQ(Pending(), 0u) << c.busy.Dump();
        EXPECT_EQ(Next(join, Ok(GuildJson("g1"))), "GuildJoin");
        EXPECT_TRUE(Finish(join).success);
        EXPECT_EQ(profile->playerGuildId, "g1");
    }

    // A wait beyond ten seconds is not taken: the current guild is read instead, and shows another guild.
    profile->playerGuildId.clear();
    Task<GuildOpResult> join = guilds->JoinOrApplyAsync("g1");
    Next(join, Refused("player_resource_processing", 20'000));
    // Twenty seconds is over the limit, so the next call is a read and not another join. It shows
    // g2 where g1 was asked for, so it cannot count as a successful join.
    EXPECT_EQ(Next(join, Ok(GuildJson("g2"))), "GuildGetCurrent");
    EXPECT_EQ(Finish(join).message,
              "Your account is finishing a previous action. Please wait a moment and try Join again.");

    // A lost answer whose read shows the guild is a join.
    join = guilds->JoinOrApplyAsync("g1");
    LoseNext(join);
    // Sixteen seconds pass the fifteen-second limit for an answer, after which the join turns to
    // the confirming read.
    test::StepSeconds(16);
    EXPECT_EQ(Next(join, Ok(GuildJson("g1"))), "GuildGetCurrent");
    EXPECT_TRUE(Finish(join).success);

    // "AlreadyInGuild" for another guild is a refusal that leaves the membership alone.
    join = guilds->JoinOrApplyAsync("g3");
    // The refusal carries the guild the player is in, g1 from the join before, while g3 was asked
    // for. Were that guild taken for the one joined, the refusal would look like a success.
    Next(join, Json::Object({{"ok", false}, {"errorCode", "AlreadyInGuild"}, {"guild", GuildJson("g1")}}));
    EXPECT_EQ(Finish(join).error, AlreadyInGuild);
    EXPECT_EQ(profile->playerGuildId, "g1");
}

TEST_F(TrustedGuilds, AChangeThatTheServerMayHaveMadeIsReadBackBeforeTheMembershipMoves) {
    // A heartbeat that says "no guild" while the guild is still there keeps the membership.
    profile->playerGuildId = "g1";
    Task<GuildOpResult> beat = guilds->SyncMyPresenceAsync(0);
    EXPECT_EQ(Next(beat, Refused("NotInGuild")), "GuildSyncPresence");
    EXPECT_EQ(Next(beat, Ok(GuildJson("g1"))), "GuildGetCurrent");
    EXPECT_TRUE(Finish(beat).success);
    EXPECT_EQ(profile->playerGuildId, "g1");

    // A kick whose target the read still lists is the server's refusal.
    Task<GuildOpResult> kick = guilds->KickMemberAsync("P9");
    // MemberNotFound may also mean that the kick has already happened, so the roster decides. P9
    // is still on it, and the refusal stands with the error that this code maps to.
    Next(kick, Refused("MemberNotFound"));
    Next(kick, Ok(GuildJson("g1", Json::Array({Member("P9", "Rook", 0)}))));
    EXPECT_EQ(Finish(kick).error, Unknown);

    // A leave answered "NotInGuild" is done when the read shows no guild.
    Task<GuildOpResult> leave = guilds->LeaveCurrentGuildAsync();
    Next(leave, Refused("NotInGuild"));
    // Success without a guild is how the read says that the player has none. Only after that is
    // the id on the profile cleared.
    EXPECT_EQ(Next(leave, Json::Object({{"ok", true}})), "GuildGetCurrent");
    EXPECT_TRUE(Finish(leave).success);
    EXPECT_EQ(profile->playerGuildId, "");
}

TEST_F(TrustedGuilds, AnAnnouncementWhoseAnswerIsLostIsConfirmedByTheTextAsTheServiceTrimmedIt) {
    profile->playerGuildId = "g1";
    Json shown = GuildJson("g1");
    shown.Set("announcement", "Raid at nine");
    Task<GuildOpResult> saved = guilds->SetAnnouncementAsync("  Raid at nine\n");
    LoseNext(saved);
    // The player's text has spaces in front and a line break behind, and the guild shows it
    // without them. Comparing the raw text would report a saved announcement as failed.
    EXPECT_EQ(Next(saved, Ok(shown)), "GuildGetCurrent");
    EXPECT_TRUE(Finish(saved).success);

    shown.Set("announcement", "Someone else's words");
    // The read works this time too but shows different words, so the lost call must not be
    // reported as saved.
    Task<GuildOpResult> other = guilds->SetAnnouncementAsync("  Raid at nine ");
    LoseNext(other);
    Next(other, Ok(shown));
    EXPECT_FALSE(Finish(other).success);
}

TEST_F(TrustedGuilds, ACreationWhoseAnswerIsLostIsConfirmedByItsGuildAndNeverSentAsANewRequest) {
    profile->gems = 1'000;
    Task<GuildOpResult> create = guilds->CreateGuildAsync({.name = "Lantern Keep"});
    ASSERT_TRUE(StepUntilSentOrDone(create));
    // The request id is taken while the call is pending. It is what later proves that the second
    // creation repeats this one.
    const std::string requestId = Parameter()["requestId"].AsString();
    EXPECT_TRUE(requestId.starts_with("guild_create_"));
    Lose();
    test::StepSeconds(16);
    LoseNext(create);  // the same request once more, lost as well
    test::StepSeconds(7);
    // This guild has the right name but not the id expected for this request. A matching name
    // alone proves nothing, so the creation stays unconfirmed.
    EXPECT_EQ(Next(create, Ok(GuildJson("elsewhere"))), "GuildGetCurrent");
    const GuildOpResult pending = Finish(create);
    EXPECT_EQ(pending.error, PendingVerification);
    // The journal keeps the request with its name, so that a later attempt can send the same one
    // again and the player can be shown what is pending.
    ASSERT_TRUE(Journal::GetPending("guild_create", "create"));
    EXPECT_EQ(guilds->TryGetPendingGuildCreation()->name, "Lantern Keep");

    // The next creation sends the saved request, whatever it is asked now, and the server's guild confirms it.
    create = guilds->CreateGuildAsync({.name = "Another Name"});
    ASSERT_TRUE(StepUntilSentOrDone(create));
    EXPECT_EQ(Parameter()["requestId"].AsString(), requestId);
    EXPECT_EQ(Parameter()["name"].AsString(), "Lantern Keep");
    // AlreadyInGuild may be the effect of the first, lost request having worked. It is therefore
    // checked against the current guild before it counts as a refusal.
    Answer(Json::Object({{"ok", false}, {"errorCode", "AlreadyInGuild"}, {"requestId", requestId}}));
    const Json founded = Json::Object(
        {{"id", Backend::ExpectedGuildId(kPlayer, requestId)}, {"name", "LANTERN KEEP"}, {"leaderPlayerId", kPlayer}});
    EXPECT_EQ(Next(create, Ok(founded)), "GuildGetCurrent");
    EXPECT_TRUE(Finish(create).success);
    // Confirmation is what ends the journal entry. If it stayed, the next creation would send this
    // old request again.
    EXPECT_FALSE(Journal::GetPending("guild_create", "create"));
    EXPECT_EQ(profile->playerGuildId, Backend::ExpectedGuildId(kPlayer, requestId));
}

// A name that the service refuses as "invalid_request" is refused for good: the creation leaves the journal and the
// player is told why, so that the next creation sends the name asked then.
TEST_F(TrustedGuilds, ACreationWhoseNameIsRefusedLeavesTheJournal) {
    profile->gems = 1'000;
    // Three zero-width spaces: the text is not empty, so it is sent to the server, but nothing of
    // it would show on screen.
    Task<GuildOpResult> create = guilds->CreateGuildAsync({.name = "\u200B\u200B\u200B"});
    ASSERT_TRUE(StepUntilSentOrDone(create));
    Answer(Json::Object({{"ok", false},
                         {"errorCode", "invalid_request"},
                         {"errorMessage", "A guild name needs characters that show."},
                         {"requestId", Parameter()["requestId"]}}));
    EXPECT_EQ(Finish(create).message, "A guild name needs characters that show.");
    // Had the refused request stayed, each later creation would repeat its name and be refused
    // again, whatever the player typed.
    EXPECT_FALSE(Journal::GetPending("guild_create", "create"));
    create = guilds->CreateGuildAsync({.name = "Lantern Keep"});
    ASSERT_TRUE(StepUntilSentOrDone(create));
    EXPECT_EQ(Parameter()["name"].AsString(), "Lantern Keep");
    // Only the name in the request matters here, so the call is dropped unanswered.
    Lose();
}

TEST_F(TrustedGuilds, AGiftIsCountedOnceAndAGiftWithoutAnAnswerStaysInTheJournal) {
    test::TrackedEvents events;
    profile->gold = 5'000;
    Task<GuildOpResult> gift = guilds->DonateGoldAsync(500);
    ASSERT_TRUE(StepUntilSentOrDone(gift));
    const std::string requestId = Parameter()["requestId"].AsString();
    EXPECT_TRUE(requestId.starts_with("guild_donate_"));
    Json answer = Ok(GuildJson("g1", Json::Array({Member(kPlayer, "Me", 500)})));
    // The answer repeats the request id and so belongs to this gift. The flag beside it says that
    // an earlier attempt was already counted, so the gift succeeds without a second spending
    // event.
    answer.Set("requestId", requestId);
    answer.Set("alreadyProcessed", true);
    Answer(answer);
    EXPECT_TRUE(Finish(gift).success);
    EXPECT_EQ(events.Count("gold_spent"), 0);  // the server had counted it before
    EXPECT_FALSE(Journal::GetPending("guild_donation", "donate"));

    // The first gift has left the journal, so this one gets a request id of its own, as the last
    // check shows. A kept entry would have made it a repeat of the first gift.
    gift = guilds->DonateGoldAsync(700);
    LoseNext(gift);
    test::StepSeconds(16);
    EXPECT_EQ(Finish(gift).message, "Your guild donation is still being confirmed. Verifying cannot charge twice.");
    const auto kept = Journal::GetPending("guild_donation", "donate");
    // The entry must outlive the missing answer, because only the same request id lets the server
    // recognise a repeat and not charge for it again.
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->requestId, requestId);
}

TEST_F(TrustedGuilds, TheLifecycleSweepRunsOnceInFifteenMinutesAndAgainAMinuteAfterAFailure) {
    Task<bool> sweep = guilds->PulseLifecycleAsync();
    // A pulse that comes while a sweep is under way shares it: one call is sent, and its answer
    // finishes both tasks with true.
    const Task<bool> joined = guilds->PulseLifecycleAsync();
    EXPECT_EQ(Next(sweep, Json::Object({{"ok", true}})), "GuildLifecycleSweep");
    EXPECT_TRUE(Finish(sweep));
    EXPECT_TRUE(Finish(joined));
    // Right after a sweep the pulse sends nothing and gives false. False therefore means either
    // that no sweep was due or that the sweep failed.
    EXPECT_FALSE(Finish(guilds->PulseLifecycleAsync()));
    EXPECT_EQ(Pending(), 0u);

    test::StepSeconds(15 * 60);
    sweep = guilds->PulseLifecycleAsync();
    Next(sweep, Refused("Unknown"));
    EXPECT_FALSE(Finish(sweep));
    // After a failure the pause is one minute and not fifteen, so 61 seconds are enough for the
    // next call to go out.
    test::StepSeconds(61);
    sweep = guilds->PulseLifecycleAsync();
    EXPECT_EQ(Next(sweep, Json::Object({{"ok", true}})), "GuildLifecycleSweep");
    EXPECT_TRUE(Finish(sweep));

    // A policy of 4 days is refused on the device, before a call is sent, as the empty queue below
    // shows.
    EXPECT_EQ(Finish(guilds->SetInactivityPolicyAsync(4)).message, "Choose Off, 3, 5 or 7 days.");
    EXPECT_EQ(Pending(), 0u);
}

}  // namespace
}  // namespace qv
