// The chat: "GetChatMessages", "PostChatMessage" and "ReportChatMessage". The global channel is the store's channel
// "chat:global", a guild's is "chat:guild:ID", which only the guild's members (by "guild_members", never by what a
// request says) read or post in. Each channel keeps its newest 200 messages and a read answers the newest 50, oldest
// first. Posting needs the community rules accepted ("terms_required"), is paced ("rate_limited"), refused while the
// sender is muted ("muted", with `mutedUntilUtc`) and for text that the filter forbids ("blocked_content"). A report is
// kept for review ("chat_reports", noting whether it weighed) and hides the message from its reporter at once; three
// reports that weigh (`ChatRules::ReportWeighs`: players of standing who may post), from three addresses, hide it from
// everyone and mute its sender for an hour.
#include "service/functions/chat.h"

#include <map>

#include "base/hash.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/rules/chat_rules.h"
#include "guild/rules/guild_rules.h"

#include "service/functions/account_age.h"
#include "service/functions/chat_reports.h"
#include "service/functions/function.h"
#include "service/functions/ugc_terms.h"
#include "service/social/guilds.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

struct ChatMessage {
    std::string id;
    std::string playerId;
    std::string name;
    std::string text;
    int64_t ts = 0;
    QV_RECORD(id, playerId, name, text, ts)
};

struct ChatPace {
    std::vector<int64_t> recentPostsMs;
    int64_t mutedUntilMs = 0;
    QV_RECORD(recentPostsMs, mutedUntilMs)
};

FunctionAnswer Refuse(std::string_view error) {
    return FunctionAnswer::Result(Json::Object({{"ok", false}, {"error", error}}));
}

// The store's channel for the request, or the refusal when the caller may not use it.
struct ChannelChoice {
    std::string channel;
    std::string error;
};

ChannelChoice ChooseChannel(FunctionCall& call) {
    const std::string& name = call.parameter["channel"].AsString();
    if (name == "global") return {kGlobalChatChannel, ""};
    if (name != "guild") return {"", "invalid_request"};
    const auto guildId = GuildIdOf(call.store, call.playerId);
    const std::string& asked = call.parameter["guildId"].AsString();
    if (!guildId || (!asked.empty() && asked != *guildId)) return {"", "not_guild_member"};
    return {GuildChatChannel(*guildId), ""};
}

int64_t Head(Transaction& store, const std::string& channel) {
    const auto head = store.FindRow("chat_heads", channel);
    return head ? ParseInt64(*head).value_or(0) : 0;
}

std::string ReportKey(const std::string& reporter, const std::string& channel, const std::string& messageId) {
    return reporter + ":" + channel + ":" + messageId;
}

bool HiddenFor(Transaction& store, const std::string& reader, const std::string& channel, const std::string& id) {
    return store.FindRow("chat_hidden", channel + ":" + id) ||
           store.FindRow(kChatReports, ReportKey(reader, channel, id));
}

// The sender's pace row, locked until the transaction ends: the sender's posts and other players' reports both write
// it, and each must read what the other committed, or the later write puts back what the other changed (a post
// committed beside the report that muted its sender lost the mute).
ChatPace LoadPaceForUpdate(Transaction& store, const std::string& playerId) {
    const auto text = store.FindRowForUpdate("chat_pace", playerId);
    return text ? FromJsonText<ChatPace>(*text).value_or(ChatPace{}) : ChatPace{};
}

FunctionAnswer GetChatMessages(FunctionCall& call) {
    const ChannelChoice choice = ChooseChannel(call);
    if (!choice.error.empty()) return Refuse(choice.error);
    const int64_t head = Head(call.store, choice.channel);
    const int64_t after = std::max<int64_t>(0, head - ChatRules::kMessagesPerRead);
    Json messages = Json::Array();
    for (const ChannelEntry& entry : call.store.ReadChannel(choice.channel, after, ChatRules::kMessagesPerRead)) {
        auto message = FromJsonText<ChatMessage>(entry.value);
        if (!message || HiddenFor(call.store, call.playerId, choice.channel, message->id)) continue;
        messages.Push(ToJson(*message));
    }
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"messages", std::move(messages)}}));
}

FunctionAnswer PostChatMessage(FunctionCall& call) {
    const ChannelChoice choice = ChooseChannel(call);
    if (!choice.error.empty()) return Refuse(choice.error);
    if (!AcceptedCurrentTerms(call.store, call.playerId)) return Refuse("terms_required");
    const std::string text = ChatRules::CleanMessage(call.parameter["text"].AsString());
    if (text.empty()) return Refuse("invalid_request");
    const int64_t nowMs = call.now.UnixMilliseconds();
    ChatPace pace = LoadPaceForUpdate(call.store, call.playerId);
    if (pace.mutedUntilMs > nowMs) {
        return FunctionAnswer::Result(
            Json::Object({{"ok", false}, {"error", "muted"}, {"mutedUntilUtc", pace.mutedUntilMs}}));
    }
    if (ChatRules::IsBlockedContent(text)) return Refuse("blocked_content");
    if (!ChatRules::TryTakePostSlot(pace.recentPostsMs, nowMs)) return Refuse("rate_limited");
    call.store.SaveRow("chat_pace", {call.playerId, ToJsonText(pace)});

    const auto account = call.store.FindAccount(call.playerId);
    // The head is held until the post commits, so that posts sent at once on services sharing one database each take
    // an id of their own, the one that the channel stores them under.
    const auto head = call.store.FindRowForUpdate("chat_heads", choice.channel);
    const int64_t sequence = (head ? ParseInt64(*head).value_or(0) : 0) + 1;
    const ChatMessage message{.id = std::to_string(sequence),
                              .playerId = call.playerId,
                              .name = account && !account->displayName.empty() ? account->displayName : "Player",
                              .text = text,
                              .ts = nowMs};
    const int64_t stored = call.store.AppendToChannel(choice.channel, ToJsonText(message), nowMs);
    call.store.SaveRow("chat_heads", {choice.channel, std::to_string(stored)});
    if (stored > ChatRules::kKeptMessages)
        call.store.TrimChannel(choice.channel, stored - ChatRules::kKeptMessages + 1);
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"messageId", message.id}}));
}

// Whether the caller's report counts towards hiding a message: a player of standing (its level, from the profile that
// the service keeps, and its account's age) who may post (the community rules accepted, and not muted).
bool ReportWeighs(FunctionCall& call) {
    if (!ChatRules::ReportWeighs(call.profile.playerLevel, AccountAgeDays(call.store, call.playerId, call.now)))
        return false;
    if (!AcceptedCurrentTerms(call.store, call.playerId)) return false;
    const auto text = call.store.FindRow("chat_pace", call.playerId);
    return (text ? FromJsonText<ChatPace>(*text).value_or(ChatPace{}) : ChatPace{}).mutedUntilMs <=
           call.now.UnixMilliseconds();
}

// A message's reports that count: how many, and the digests of the addresses that they came from. Rows written
// before the addresses were kept hold the count alone.
struct ReportCount {
    int count = 0;
    std::vector<std::string> addresses;
};

ReportCount ReadReportCount(const std::optional<std::string>& text) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    if (!row) return {};
    if (!row->IsObject()) return {row->AsInt(), {}};
    ReportCount counted{(*row)["count"].AsInt(), {}};
    for (const Json& address : (*row)["addresses"].Items()) counted.addresses.push_back(address.AsString());
    return counted;
}

// Counts the caller's report unless another report from its address counted already; answers the count. Only as
// many addresses are kept as it takes reports to hide a message.
int CountReport(Transaction& store, const std::string& countKey, const std::string& address) {
    ReportCount counted = ReadReportCount(store.FindRowForUpdate("chat_report_counts", countKey));
    const std::string digest = address.empty() ? "" : Sha256Hex(address);
    if (!digest.empty() && std::ranges::find(counted.addresses, digest) != counted.addresses.end()) {
        return counted.count;
    }
    ++counted.count;
    if (!digest.empty() && std::ssize(counted.addresses) < ChatRules::kReportsToHide)
        counted.addresses.push_back(digest);
    Json addresses = Json::Array();
    for (const std::string& kept : counted.addresses) addresses.Push(kept);
    store.SaveRow("chat_report_counts",
                  {countKey, Json::Object({{"count", counted.count}, {"addresses", std::move(addresses)}}).Dump()});
    return counted.count;
}

FunctionAnswer ReportChatMessage(FunctionCall& call) {
    const ChannelChoice choice = ChooseChannel(call);
    if (!choice.error.empty()) return Refuse(choice.error);
    const std::string& messageId = call.parameter["messageId"].AsString();
    const auto sequence = ParseInt64(messageId);
    if (!sequence || *sequence < 1) return Refuse("invalid_request");
    const auto entries = call.store.ReadChannel(choice.channel, *sequence - 1, 1);
    const auto message = entries.empty() || entries.front().sequence != *sequence
                             ? std::nullopt
                             : FromJsonText<ChatMessage>(entries.front().value);
    if (!message) return Refuse("message_not_found");
    if (message->playerId == call.playerId) return Refuse("invalid_request");

    const std::string key = ReportKey(call.playerId, choice.channel, messageId);
    if (call.store.FindRow(kChatReports, key)) {
        return FunctionAnswer::Result(Json::Object({{"ok", true}, {"duplicate", true}, {"autoModerated", false}}));
    }
    const std::string reason = GuildRules::CleanText(call.parameter["reason"].AsString(), 32);
    // Only a report that weighs counts towards hiding a message, and once for each address. One that does not is kept
    // all the same, for whoever reviews the reports.
    const bool weighs = ReportWeighs(call);
    KeepChatReport(call.store, key,
                   Json::Object({{"reason", reason},
                                 {"reportedPlayerId", message->playerId},
                                 {"text", message->text},
                                 {"reportedUtc", call.now.ToIso()},
                                 {"weighed", weighs}}),
                   message->playerId);
    const std::string countKey = choice.channel + ":" + messageId;
    const int count = weighs ? CountReport(call.store, countKey, call.address) : 0;
    const bool autoModerated = count >= ChatRules::kReportsToHide;
    if (autoModerated && !call.store.FindRow("chat_hidden", countKey)) {
        call.store.SaveRow("chat_hidden", {countKey, "reports"});
        // A deleted player's message names nobody to mute.
        if (!message->playerId.empty()) {
            ChatPace pace = LoadPaceForUpdate(call.store, message->playerId);
            pace.mutedUntilMs = std::max(pace.mutedUntilMs, call.now.UnixMilliseconds() + ChatRules::kAutoMuteMs);
            call.store.SaveRow("chat_pace", {message->playerId, ToJsonText(pace)});
        }
    }
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"duplicate", false}, {"autoModerated", autoModerated}}));
}

const FunctionRegistration get{Read("GetChatMessages", GetChatMessages)};
const FunctionRegistration post{Read("PostChatMessage", PostChatMessage)};
const FunctionRegistration report{Read("ReportChatMessage", ReportChatMessage)};

}  // namespace

std::string GuildChatChannel(const std::string& guildId) { return "chat:guild:" + guildId; }

namespace {

constexpr std::string_view kGuildChannelPrefix = "chat:guild:";

// The last sequence of the channel that it no longer keeps: those before its newest messages, or all of them in the
// channel of a guild that is gone.
int64_t LastGone(Transaction& store, const std::string& channel) {
    const int64_t head = Head(store, channel);
    if (channel.starts_with(kGuildChannelPrefix) &&
        !store.FindRow("guilds", channel.substr(kGuildChannelPrefix.size()))) {
        return head;
    }
    return head - ChatRules::kKeptMessages;
}

// Whether the message that `key` ends with ("CHANNEL:SEQUENCE") is no longer kept in its channel; `gone` keeps what
// `LastGone` answered for the channels already asked.
bool MessageGone(Transaction& store, std::string_view key, std::map<std::string, int64_t, std::less<>>& gone) {
    const size_t colon = key.rfind(':');
    const std::optional<int64_t> sequence =
        colon == std::string_view::npos ? std::nullopt : ParseInt64(key.substr(colon + 1));
    if (!sequence) return true;
    const std::string channel(key.substr(0, colon));
    auto last = gone.find(channel);
    if (last == gone.end()) last = gone.emplace(channel, LastGone(store, channel)).first;
    return *sequence <= last->second;
}

}  // namespace

int64_t PruneClosedGuildChats(Store& store, int64_t batch, const std::atomic<bool>* stop) {
    int64_t trimmed = 0;
    // The channel's head stays, so that a channel that comes back counts on from it.
    PruneRows(
        store, "chat_heads", batch,
        [&](Transaction& tx, const SharedRow& row) {
            if (!row.key.starts_with(kGuildChannelPrefix)) return false;
            const int64_t last = LastGone(tx, row.key);
            if (last < Head(tx, row.key) || tx.ReadChannel(row.key, 0, 1).empty()) return false;
            tx.TrimChannel(row.key, last + 1);
            ++trimmed;
            return false;
        },
        stop);
    return trimmed;
}

int64_t PruneChatModeration(Store& store, DateTime now, TimeSpan reportsKept, int64_t batch,
                            const std::atomic<bool>* stop) {
    std::map<std::string, int64_t, std::less<>> gone;
    int64_t deleted = 0;
    for (const char* table : {"chat_report_counts", "chat_hidden"}) {
        deleted += PruneRows(
            store, table, batch, [&](Transaction& tx, const SharedRow& row) { return MessageGone(tx, row.key, gone); },
            stop);
    }
    const DateTime oldest = now - reportsKept;
    // A report hides its message from its reporter while the message is kept ("REPORTER:CHANNEL:SEQUENCE").
    deleted += PruneRows(
        store, kChatReports, batch,
        [&](Transaction& tx, const SharedRow& row) {
            const std::optional<Json> report = Json::Parse(row.value);
            const std::optional<DateTime> reported =
                report ? DateTime::Parse((*report)["reportedUtc"].AsString()) : std::nullopt;
            const size_t colon = row.key.find(':');
            const bool expired = (!reported || *reported < oldest) && colon != std::string::npos &&
                                 MessageGone(tx, std::string_view(row.key).substr(colon + 1), gone);
            if (!expired && report) NoteReportedAuthor(tx, row.key, *report);
            return expired;
        },
        stop);
    return deleted + PruneReportedAuthors(store, batch, stop);
}

void RenameChatAuthor(Transaction& store, const std::string& channel, const std::string& playerId,
                      std::string_view shownName) {
    const int64_t head = Head(store, channel);
    const int64_t after = std::max<int64_t>(0, head - ChatRules::kKeptMessages);
    for (const ChannelEntry& entry : store.ReadChannel(channel, after, ChatRules::kKeptMessages)) {
        std::optional<ChatMessage> message = FromJsonText<ChatMessage>(entry.value);
        if (!message || message->playerId != playerId) continue;
        message->playerId.clear();
        message->name = shownName;
        store.ReplaceChannelEntry(channel, entry.sequence, ToJsonText(*message));
    }
}

}  // namespace qv::service
