// The guild functions over the wire of the running service: the sender is the session's player, never a field.
#include "core/profile/player_profile.h"
#include "guild/rules/chat_rules.h"
#include "running_service.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

// Talks to a running service over HTTP. The client used by Call is made in GiveGems, so a test has
// to give gems before its first Call.
class GuildServiceTest : public ServiceTest {
protected:
    // Writes the gems straight into the service's store while the service is down. The stored
    // profile is dereferenced without a check, so the player must already have one.
    void GiveGems(const std::string& playerId) {
        service.Kill();
        {
            // The inner block closes the transaction and the store before the service opens the
            // same data again.
            auto store = service::OpenStore({folder.Path(), ""});
            auto tx = store->BeginForPlayer(playerId);
            PlayerProfile profile = FromJsonText<PlayerProfile>(tx->LoadProfile(playerId)->recordJson).value();
            profile.gems = 1'000;
            // The revision is raised inside the profile and saved beside it as well, so the record
            // and its row agree.
            ++profile.progressionRevision;
            tx->SaveProfile(playerId, {profile.progressionRevision, ToJsonText(profile)});
            tx->Commit();
        }
        service.Restart();
        // The client is built anew for the port of the restarted service.
        wire = std::make_unique<ServiceHttp>(service.Port());
    }
    // Refusals by the guild rules still arrive as successful replies, with an errorCode inside the
    // function's result.
    Json Call(const ServiceHttp::SignedIn& who, const std::string& function, Json parameter = Json::Object()) {
        const ServiceReply reply = wire->Call(function, parameter, who.ticket);
        EXPECT_TRUE(reply.Ok()) << reply.text;
        return reply.body["FunctionResult"];
    }

    std::unique_ptr<ServiceHttp> wire;
};

TEST_F(GuildServiceTest, AnInviteOnlyGuildTakesTheApprovedApplicantAndIgnoresAForgedSender) {
    // These tickets are used after the restart in GiveGems, so the sessions have to outlast it.
    const auto leader = http.SignInGuest("guild-leader");
    const auto applicant = http.SignInGuest("guild-applicant");
    http.Call("GetTrustedProfile", Json::Object(), leader.ticket);  // the profile exists once it has been read
    GiveGems(leader.playerId);
    Call(leader, "AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}));

    const Json made =
        Call(leader, "GuildCreate", Json::Object({{"requestId", "found-1"}, {"name", "Night Watch"}, {"privacy", 1}}));
    ASSERT_TRUE(made["ok"].AsBool()) << made.Dump();
    // Founding the guild takes 200 of the 1,000 gems.
    EXPECT_EQ(made["trustedProfile"]["gems"].AsInt64(), 800);
    const std::string guildId = made["guild"]["id"].AsString();

    // No other call applies on the applicant's behalf, so this refused join is what the leader's
    // approval later answers.
    EXPECT_EQ(Call(applicant, "GuildJoin", Json::Object({{"guildId", guildId}}))["errorCode"].AsString(),
              "NotAuthorized");
    // The applicant names the leader as the sender of its own approval: the service reads the session instead.
    EXPECT_EQ(Call(applicant, "GuildReviewApplication",
                   Json::Object({{"playerId", leader.playerId},
                                 {"applicantPlayerId", applicant.playerId},
                                 {"approve", true}}))["errorCode"]
                  .AsString(),
              "NotInGuild");
    const Json approved = Call(leader, "GuildReviewApplication",
                               Json::Object({{"applicantPlayerId", applicant.playerId}, {"approve", true}}));
    EXPECT_EQ(approved["guild"]["memberCount"].AsInt(), 2);
    // Now a member, the applicant is refused for lack of rank and no longer with NotInGuild.
    EXPECT_EQ(Call(applicant, "GuildKick", Json::Object({{"targetPlayerId", leader.playerId}}))["errorCode"].AsString(),
              "NotAuthorized");
    EXPECT_EQ(Call(applicant, "GuildGetCurrent")["guild"]["leaderPlayerId"].AsString(), leader.playerId);
}

}  // namespace
}  // namespace qv::test
