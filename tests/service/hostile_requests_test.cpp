// A script of hostile requests against the running service: forged tickets, other players' ids, oversized and
// malformed bodies, replays, and markup and control characters in names and chat. Each is refused with its own code,
// and the store is exactly as it was before it.
#include <gmock/gmock.h>

#include "played_service.h"

namespace qv::test {
namespace {

// One row of the script: a request and the refusal it must meet. The body is held as text rather
// than as Json, so that a row can carry what no Json value would dump, such as a body cut short or
// "amount=1000". An empty ticket makes the call one without a ticket.
struct Hostile {
    const char* what;
    std::string path;
    std::string body;
    std::string ticket;
    int status;
    std::string code;  // the error record's name, a refusal's "errorCode" or a chat refusal's "error"
};

// The code that an answer gives, wherever its kind of answer puts it.
std::string CodeOf(const ServiceReply& reply) {
    // The error record goes first: an answer that has one is judged by it alone, and the
    // function's result is read only when the record's name is empty.
    if (!reply.Error().empty()) return reply.Error();
    const Json& result = reply.body["FunctionResult"];
    // The first of the two fields that holds a text wins, so a result with both is known by its
    // "errorCode". A field of another type is passed over rather than read as a text.
    for (const char* field : {"errorCode", "error"}) {
        if (result[field].IsString()) return result[field].AsString();
    }
    // The last resort is an error nested under the answer's own "Error", reached when neither the
    // record nor the result names a code.
    return reply.body["Error"]["Error"].AsString();
}

// Wraps a parameter in the envelope of a function call. The rows give the function's name twice,
// here and at the end of the path, so a new row has to keep the two alike unless their difference
// is what it tests.
std::string Call(const std::string& function, const Json& parameter) {
    return Json::Object({{"FunctionName", function}, {"FunctionParameter", parameter}}).Dump();
}

using HostileRequestsTest = PlayedService;

// The rows share one running service and one played state, in order. This works because a refusal
// leaves nothing behind: a row that did change the store would also alter what the rows after it
// meet.
TEST_F(HostileRequestsTest, EachIsRefusedWithItsCodeAndChangesNothing) {
    std::string forged = member.ticket;
    // One character is replaced by another that is sure to differ: an 'a' becomes 'b', and
    // anything else becomes 'a'. The length stays that of a real ticket, so the forgery is not
    // refused for its size. The ticket must have at least 13 characters.
    forged[12] = forged[12] == 'a' ? 'b' : 'a';
    const std::string function = "/v1/functions/";
    // The status tells how far a request came. 401 is a ticket that is missing or unknown, 400 and
    // 413 are requests refused as a whole, and 200 is a function that ran and refused in its
    // result, so there the code alone shows the refusal. Several rows add a false "playerId" that
    // names the leader; they expect the refusal due to the ticket's owner, which shows that the
    // field lends no rights. Rows that try a bad amount or type use request ids of their own, such
    // as "gift-2", so that they are not taken for replays of "gift-1".
    const Hostile cases[] = {
        // Forged and borrowed tickets.
        {"a forged ticket", function + "GuildDonate", Call("GuildDonate", gift), forged, 401, "InvalidSessionTicket"},
        {"a player id for a ticket", function + "GuildDonate", Call("GuildDonate", gift), member.playerId, 401,
         "InvalidSessionTicket"},
        {"no ticket", function + "GuildLeave", Call("GuildLeave", Json::Object()), "", 401, "NotAuthenticated"},
        // Other players' ids.
        {"another player's data", "/v1/user-data/get", Json::Object({{"PlayFabId", leader.playerId}}).Dump(),
         outsider.ticket, 400, "InvalidParams"},
        {"another player's account", "/v1/account/info", Json::Object({{"PlayFabId", leader.playerId}}).Dump(),
         outsider.ticket, 400, "InvalidParams"},
        {"an outsider kicks a member", function + "GuildKick",
         Call("GuildKick", Json::Object({{"targetPlayerId", member.playerId}, {"playerId", leader.playerId}})),
         outsider.ticket, 200, "NotInGuild"},
        {"a member kicks the leader", function + "GuildKick",
         Call("GuildKick", Json::Object({{"targetPlayerId", leader.playerId}})), member.ticket, 200, "NotAuthorized"},
        {"a member names itself officer", function + "GuildSetRole",
         Call("GuildSetRole",
              Json::Object({{"playerId", leader.playerId}, {"targetPlayerId", member.playerId}, {"rolePriority", 1}})),
         member.ticket, 200, "NotAuthorized"},
        {"a member writes the announcement", function + "GuildSetAnnouncement",
         Call("GuildSetAnnouncement", Json::Object({{"playerId", leader.playerId}, {"text", "Mine now"}})),
         member.ticket, 200, "NotAuthorized"},
        {"an outsider reads the guild's chat", function + "GetChatMessages",
         Call("GetChatMessages", Json::Object({{"channel", "guild"}, {"guildId", guildId}})), outsider.ticket, 200,
         "not_guild_member"},
        {"an outsider posts in the guild's chat", function + "PostChatMessage",
         Call("PostChatMessage", Json::Object({{"channel", "guild"}, {"guildId", guildId}, {"text", "Open up"}})),
         outsider.ticket, 200, "not_guild_member"},
        {"an outsider gives to the guild", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", "gift-x"}, {"amount", 1000}, {"guildId", guildId}})),
         outsider.ticket, 200, "NotInGuild"},
        {"a raid ticket that the service never issued", function + "RaidSubmitAttempt",
         Call("RaidSubmitAttempt", Json::Object({{"ticket", "forged-ticket"}, {"damage", 1'000'000}})), member.ticket,
         200, "InvalidTicket"},
        // Oversized and malformed bodies.
        {"an oversized body", function + "PostChatMessage",
         Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", std::string(2'000'000, 'a')}})),
         member.ticket, 413, "InvalidParams"},
        {"a body cut short", function + "GuildDonate", Call("GuildDonate", gift).substr(0, 30), member.ticket, 400,
         "InvalidParams"},
        {"a body that is not JSON", function + "GuildDonate", "amount=1000", member.ticket, 400, "InvalidParams"},
        {"a parameter that is not an object", function + "GuildDonate",
         R"({"FunctionName":"GuildDonate","FunctionParameter":[1000]})", member.ticket, 400, "InvalidParams"},
        {"a request id that is not a text", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", 7}, {"amount", 1000}})), member.ticket, 200,
         "invalid_request"},
        {"an amount as a text", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", "gift-2"}, {"amount", "1000"}})), member.ticket, 200,
         "invalid_request"},
        {"an amount beyond any integer", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", "gift-3"}, {"amount", 1e300}})), member.ticket, 200,
         "invalid_request"},
        {"a negative gift", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", "gift-4"}, {"amount", -50'000}})), member.ticket, 200,
         "DonationTooSmall"},
        {"a deep nest", function + "GuildDonate",
         R"({"FunctionName":"GuildDonate","FunctionParameter":)" + std::string(200, '[') + std::string(200, ']') + "}",
         member.ticket, 400, "InvalidParams"},
        // Replays.
        {"a gift's id with another amount", function + "GuildDonate",
         Call("GuildDonate", Json::Object({{"requestId", "gift-1"}, {"amount", 10'000}})), member.ticket, 200,
         "invalid_request"},
        {"a founding's id for another guild", function + "GuildCreate",
         Call("GuildCreate", Json::Object({{"requestId", "found-1"}, {"name", "Second Watch"}, {"privacy", 0}})),
         leader.ticket, 200, "invalid_request"},
        // Markup and control characters.
        {"a display name with markup", "/v1/account/display-name",
         Json::Object({{"DisplayName", "<color=red>Aster</color>"}}).Dump(), outsider.ticket, 400, "InvalidParams"},
        {"a display name with control characters", "/v1/account/display-name",
         Json::Object({{"DisplayName", "Aster\x1b[31m"}}).Dump(), outsider.ticket, 400, "InvalidParams"},
        {"a display name with a line separator", "/v1/account/display-name",
         Json::Object({{"DisplayName", "Aster\u2028Bold"}}).Dump(), outsider.ticket, 400, "InvalidParams"},
        {"a chat message of control characters only", function + "PostChatMessage",
         Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "\x01\x02\x1b\x7f\t\n"}})),
         outsider.ticket, 200, "invalid_request"},
        {"a guild name of control characters", function + "GuildCreate",
         Call("GuildCreate", Json::Object({{"requestId", "found-2"}, {"name", "\x01\x02\x03\x04"}, {"privacy", 0}})),
         outsider.ticket, 200, "invalid_request"},
        {"a link hidden by markup", function + "PostChatMessage",
         Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "<link>https://x.example/</link>"}})),
         outsider.ticket, 200, "blocked_content"},
    };
    // The checks in the loop do not stop the test, so one wrong answer still lets the remaining
    // rows run.
    for (const Hostile& request : cases) {
        SCOPED_TRACE(request.what);
        // Taken anew for each row, so that a change is blamed on the request that made it and not
        // on every row after it.
        const std::string before = Stored();
        // The body goes out as the text it is, since building it from Json here would mend the
        // malformed ones.
        const ServiceReply reply = wire->PostText(request.path, request.body, request.ticket);
        // The answer is cut to 300 characters to keep a failure readable.
        EXPECT_EQ(reply.status, request.status) << reply.text.substr(0, 300);
        EXPECT_EQ(CodeOf(reply), request.code) << reply.text.substr(0, 300);
        // Checked even when the status and code are right: a refusal that comes after a partial
        // write would pass the two checks above and fail here.
        EXPECT_EQ(Stored(), before);
    }
}

// The gift has been given before the test begins, so the call below is already its second sending,
// with the same request id and the same amount.
TEST_F(HostileRequestsTest, AReplayGetsItsFirstAnswerAndPaysOnce) {
    const std::string before = Stored();
    // Sent by the same player with the same parameter; the rows above show that the same id with
    // another amount is refused as "invalid_request" instead.
    const Json again = Result(member, "GuildDonate", gift);
    EXPECT_TRUE(again["ok"].AsBool());
    // The balance is the one after a single payment. A second payment would lower it.
    EXPECT_EQ(again["goldBalance"].AsInt64(), 49'000);
    // The answer alone could hide a second payment, so the store is compared too: a replay writes
    // nothing.
    EXPECT_EQ(Stored(), before);
}

// Accepted text is kept as sent, less its control characters; the game shows it as literal text.
TEST_F(HostileRequestsTest, NamesAndChatKeepTheirMarkupAndLoseTheirControlCharacters) {
    // The escape \x07 ends at the '<' because that is no hexadecimal digit. A letter from a to f
    // or a digit in its place would be read as part of the escape and change the character sent.
    const Json made = Result(outsider, "GuildCreate",
                             Json::Object({{"requestId", "found-3"}, {"name", "<b>Bold\x07</b>"}, {"privacy", 0}}));
    // Fatal, unlike the check of the name, since a refused founding has no guild to read; the
    // whole answer is printed to tell why.
    ASSERT_TRUE(made["ok"].AsBool()) << made.Dump();
    EXPECT_EQ(made["guild"]["name"].AsString(), "<b>Bold</b>");
    // Plain markup is accepted here, while the same channel refuses a message whose markup hides a
    // link. The two control characters stand between the text and its closing tag, so removing
    // them must leave the tag whole.
    ASSERT_TRUE(Result(outsider, "PostChatMessage",
                       Json::Object({{"channel", "global"}, {"text", "<color=red>hi\x1b\x01</color>"}}))["ok"]
                    .AsBool());
    // Another player reads the message, so the check is of what others are shown and not of an
    // echo to the sender.
    const Json read = Result(leader, "GetChatMessages", Json::Object({{"channel", "global"}}));
    // Other messages may stand in the channel; one whose text matches exactly is enough.
    EXPECT_THAT(read["messages"].Items(), testing::Contains(testing::Truly([](const Json& message) {
                    return message["text"].AsString() == "<color=red>hi</color>";
                })))
        << read.Dump();
}

}  // namespace
}  // namespace qv::test
