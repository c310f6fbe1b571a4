// The chat's talk with the service: fetching a channel, posting with a local echo, reporting, the device's block list,
// the poll of the open channel and the guild membership behind the guild channel.
#include <fmt/format.h>

#include "app/game_services.h"
#include "backend/server/request_frame.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr int kCallTimeoutMs = 15'000;
constexpr const char* kReportFailed = "Report could not be sent. Please try again.";

// Reads the saved list on first use and keeps one set for the whole process, so a later change to
// the pref made elsewhere goes unseen. The ids are joined by '|': "a||b" gives a and b, and the
// empty piece is dropped.
std::set<std::string>& BlockedIds() {
    static std::optional<std::set<std::string>> blocked;
    if (!blocked) {
        blocked.emplace();
        for (const std::string& id : Split(Prefs::GetString(ChatController::BlockListKey), '|', EmptyParts::Drop)) {
            blocked->insert(id);
        }
    }
    return *blocked;
}

// The range test is written as a negation so that NaN fails it too. NaN, negatives and times past
// the upper bound give an empty string and never reach the integer cast.
std::string LocalTime(double ms) {
    if (!(ms >= 0) || ms > 253'402'300'799'000.0) return {};
    return Clock::ToLocal(DateTime::FromUnixMilliseconds(static_cast<int64_t>(ms))).Format("HH:mm");
}

Json Parameter(ChatController::Channel channel) {
    return Json::Object({{"channel", ChatController::ChannelKey(channel)}, {"guildId", ChatController::GuildId()}});
}

}  // namespace

const char* ChatController::ChannelKey(Channel channel) { return channel == Channel::Guild ? "guild" : "global"; }

std::string ChatController::GuildId() {
    const auto profile = GameServices::Player();
    return profile ? profile->playerGuildId : std::string();
}

std::string ChatController::MyId() { return GameServices::SignedInPlayerId(); }

std::string ChatController::MyName() {
    const auto profile = GameServices::Player();
    return profile && !profile->displayName.empty() ? profile->displayName : "You";
}

// ListOf calls this before it hands out a list, so what was fetched for one account is dropped
// once another id is signed in. Code that touched _realGlobal or _realGuild directly would miss
// that check.
void ChatController::KeepListsForCurrentAccount() {
    const std::string owner = MyId();
    if (owner == _listsOwner) return;
    _listsOwner = owner;
    _realGlobal.reset();
    _realGuild.reset();
    _curSig.reset();
}

std::optional<std::vector<ChatController::Msg>>& ChatController::ListOf(Channel channel) {
    KeepListsForCurrentAccount();
    return channel == Channel::Guild ? _realGuild : _realGlobal;
}

// Returns a copy. Without a guild, the guild channel is a single made-up line of kind 1, whatever
// the stored list holds.
std::vector<ChatController::Msg> ChatController::CachedFor(Channel channel) {
    if (channel == Channel::Guild && GuildId().empty()) {
        return {Msg{.text = LocalizationManager::Get("community.join_guild"), .kind = 1}};
    }
    const auto& list = ListOf(channel);
    return list ? *list : std::vector<Msg>{};
}

// Covers just the count and the last message: three messages ending in "hi" give 3, the last one's
// ts and "hi". A change to an earlier message leaves the signature the same.
std::string ChatController::Sig(const std::vector<Msg>& list) {
    if (list.empty()) return "0";
    return fmt::format("{}:{}:{}", list.size(), list.back().ts, list.back().text);
}

bool ChatController::IsBlocked(const std::string& playerId) { return BlockedIds().contains(playerId); }

// A repeated id returns before the prefs are touched; a new one rewrites the whole joined list.
void ChatController::AddBlocked(const std::string& playerId) {
    if (!BlockedIds().insert(playerId).second) return;
    Prefs::SetString(BlockListKey, Join({BlockedIds().begin(), BlockedIds().end()}, "|"));
    Prefs::Save();
}

void ChatController::RequestFetch(Channel channel) {
    if (GameServices::IsOffline()) return;
    if (channel == Channel::Guild && GuildId().empty()) {
        if (channel == _channel) RenderChannel(channel);
        return;
    }
    Fetch(channel, MyId());
}

// Takes the owner by value because the coroutine outlives the call that started it. A failed call,
// a script error or an unreadable answer leaves the cached list as it was.
Task<> ChatController::Fetch(Channel channel, std::string owner) {
    const request_frame::DirectCloudOutcome outcome =
        co_await request_frame::CallCloudScriptWithin("GetChatMessages", Parameter(channel), false, kCallTimeoutMs);
    // During the wait the controller may have died, the overlay closed or the account changed; a
    // late answer must not land in another account's list.
    if (!IsAlive() || !_overlay || owner != MyId()) co_return;
    if (outcome.kind != request_frame::DirectCloudOutcome::Kind::Answered) {
        Log::Warning("[ChatController] GetChatMessages failed: {}", outcome.error.report);
        co_return;
    }
    if (outcome.answer.HasScriptError()) {
        Log::Warning("[ChatController] CloudScript error: {}", outcome.answer.ScriptErrorMessage());
        co_return;
    }
    std::string fault;
    const std::optional<GetChatResult> result = FromJson<GetChatResult>(outcome.answer.FunctionResult(), &fault);
    if (!result) {
        Log::Warning("[ChatController] parse failed: {}", fault);
        co_return;
    }
    if (result->ok && result->messages) {
        // The whole list is replaced, which also removes local echoes. It is stored even if the
        // user has moved to the other channel meanwhile; just the drawing depends on which one is
        // open.
        ListOf(channel) = ToMsgs(*result->messages, owner);
        if (channel == _channel) RenderChannel(channel);
    } else if (!result->ok && channel == Channel::Guild && result->error == "not_guild_member") {
        ReconcileGuildMembership();
    }
}

// An empty owner marks nothing as own, since it would otherwise match messages that carry no
// player id. Own messages stay even when their id is on the block list.
std::vector<ChatController::Msg> ChatController::ToMsgs(const std::vector<std::optional<ChatMsgDto>>& received,
                                                        const std::string& owner) {
    std::vector<Msg> messages;
    for (const std::optional<ChatMsgDto>& dto : received) {
        if (!dto) continue;
        Msg message{.name = OrElse(dto->name, "Player"),
                    .text = dto->text,
                    .time = LocalTime(dto->ts),
                    .own = !owner.empty() && dto->playerId == owner,
                    .ts = dto->ts,
                    .playerId = dto->playerId,
                    .id = dto->id};
        if (!message.own && IsBlocked(message.playerId)) continue;
        messages.push_back(std::move(message));
    }
    return messages;
}

// Being offline or still having to accept the terms leaves the typed text in the field. It is
// cleared when the message is echoed, or when the guild channel is open without a guild.
void ChatController::OnSend() {
    if (!_input || GameServices::IsOffline()) return;
    Ref<qv::InputField> field = _input;
    const std::string text = Trim(field->GetText());
    if (text.empty()) return;
    if (!UgcTermsGate::IsAccepted()) {
        // On acceptance the whole method runs again and reads the field afresh, so it sends what
        // stands there by then.
        UgcTermsGate::EnsureAccepted([self = Ref<ChatController>(this)] {
            if (self) self->OnSend();
        });
        return;
    }
    if (_channel == Channel::Guild && GuildId().empty()) {
        field->SetText("");
        return;
    }
    auto& list = ListOf(_channel);
    if (!list) list.emplace();
    // The echo has no message id, so ReportMessage ignores it. It stays until a successful fetch
    // replaces the list.
    list->push_back({.name = MyName(),
                     .text = text,
                     .time = Clock::LocalNow().Format("HH:mm"),
                     .own = true,
                     .ts = static_cast<double>(Clock::UtcNow().UnixMilliseconds())});
    field->SetText("");
    _curSig.reset();
    _forceScrollNext = true;
    RenderChannel(_channel);
    field->Focus();
    Post(_channel, text, MyId());
}

// Does not ask for the overlay, so a rejection is still announced after the chat is closed. Past
// the account check, success and failure both end in a fetch, which can swap the echo for the
// service's own list.
Task<> ChatController::Post(Channel channel, std::string text, std::string owner) {
    Json parameter = Parameter(channel);
    parameter.Set("text", text);
    const request_frame::DirectCloudOutcome outcome =
        co_await request_frame::CallCloudScriptWithin("PostChatMessage", std::move(parameter), false, kCallTimeoutMs);
    if (!IsAlive() || owner != MyId()) co_return;
    if (outcome.kind != request_frame::DirectCloudOutcome::Kind::Answered) {
        Log::Warning("[ChatController] PostChatMessage failed: {}", outcome.error.report);
        Toast::Show(LocalizationManager::Get("ugc.message_rejected"), 2.5f);
    } else {
        const Json& answer = outcome.answer.FunctionResult();
        std::string fault;
        const std::optional<PostChatResult> result = FromJson<PostChatResult>(answer, &fault);
        if (!result) {
            if (answer.HasValue()) Log::Warning("[ChatController] PostChatMessage parse failed: {}", fault);
            // This code matches no case in HandlePostError, so the general rejection text is
            // shown.
            HandlePostError("server_error");
        } else if (outcome.answer.HasScriptError() || !result->ok) {
            HandlePostError(result->error);
        }
    }
    RequestFetch(channel);
}

// An unknown code gets the general text. So do terms_required and not_guild_member, but these also
// act: the first invalidates the acceptance of the terms, the second clears the guild list and
// looks the membership up again.
void ChatController::HandlePostError(const std::string& code) {
    std::string key = "ugc.message_rejected";
    if (code == "terms_required") UgcTermsGate::Invalidate();
    if (code == "rate_limited") key = "ugc.rate_limited";
    if (code == "muted") key = "ugc.muted";
    if (code == "blocked_content") key = "ugc.blocked_content";
    if (code == "not_guild_member") ReconcileGuildMembership();
    Toast::Show(LocalizationManager::Get(key), 2.5f);
}

void ChatController::ReportMessage(Msg message) {
    if (message.id.empty()) return;
    Report(std::move(message), _channel);
}

Task<> ChatController::Report(Msg message, Channel channel) {
    Json parameter = Parameter(channel);
    parameter.Set("messageId", message.id);
    parameter.Set("reportedPlayerId", message.playerId);
    parameter.Set("reason", "inappropriate");
    const request_frame::DirectCloudOutcome outcome =
        co_await request_frame::CallCloudScriptWithin("ReportChatMessage", std::move(parameter), true, kCallTimeoutMs);
    if (!IsAlive()) co_return;
    if (outcome.kind != request_frame::DirectCloudOutcome::Kind::Answered) {
        Log::Warning("[ChatController] ReportChatMessage failed: {}", outcome.error.report);
        co_return Toast::Show(kReportFailed, 2.5f);
    }
    const Json& answer = outcome.answer.FunctionResult();
    std::string fault;
    const std::optional<ReportChatResult> result = FromJson<ReportChatResult>(answer, &fault);
    if (!result && answer.HasValue()) Log::Warning("[ChatController] Report response parse failed: {}", fault);
    // A script error outweighs a result that parsed, so ok is read only from an answer without
    // one.
    if (outcome.answer.HasScriptError() || !result) {
        Log::Warning("[ChatController] Report rejected: invalid response");
        co_return Toast::Show(kReportFailed, 2.5f);
    }
    if (!result->ok) {
        Log::Warning("[ChatController] Report rejected: {}", OrElse(result->error, "invalid response"));
        co_return Toast::Show(kReportFailed, 2.5f);
    }
    // A duplicate counts as success, with its own wording. The fetch is for the channel open now,
    // which may not be the one reported.
    Toast::Show(
        result->duplicate ? "You already reported this message." : "Reported - thanks, our team will review it.", 2.5f);
    RequestFetch(_channel);
}

void ChatController::BlockUser(Msg message) {
    if (message.playerId.empty()) return;
    AddBlocked(message.playerId);
    _curSig.reset();
    RenderChannel(_channel);
    Toast::Show("Blocked " + OrElse(message.name, "player") + " — you won't see their messages.", 2.5f);
}

Routine ChatController::PollLoop() {
    while (_overlay) {
        co_await RealSeconds(PollSeconds);
        // The overlay can close during the wait, so it is tested again before fetching. As the
        // wait comes first, the loop's first fetch is one interval after its start.
        if (!_overlay) break;
        RequestFetch(_channel);
    }
    _pollCo = {};
}

Task<> ChatController::RefreshTrustedGuildIdentity() {
    if (_guildIdentityLoading || !GameServices::IsOnline() || MyId().empty()) co_return;
    _guildIdentityLoading = true;
    const std::string before = GuildId();
    // Kept for comparison after the wait: if the profile or the backend has changed by then, the
    // answer belongs to an earlier state and is not drawn.
    const auto profile = GameServices::Player();
    const auto backend = GuildManager::Backend();
    try {
        co_await GuildManager::GetCurrentGuildAsync();
        if (IsAlive() && profile == GameServices::Player() && backend == GuildManager::Backend() && _overlay &&
            _channel == Channel::Guild) {
            _curSig.reset();
            RenderChannel(Channel::Guild);
            // Fetching only for a new id prevents a circle: a fetch refused with not_guild_member
            // leads here through ReconcileGuildMembership, and fetching again with the same id
            // could be refused the same way at once.
            if (!GuildId().empty() && GuildId() != before) RequestFetch(Channel::Guild);
        }
    } catch (const std::exception& error) {
        Log::Warning("[ChatController] Guild identity sync failed: {}", error.what());
    }
    // Lowered after success and after a caught failure alike; left up, it would turn every later
    // refresh away at the first check.
    if (IsAlive()) _guildIdentityLoading = false;
}

// Empties the list before the slower lookup starts, so messages of a guild the player may have
// left are not shown meanwhile.
void ChatController::ReconcileGuildMembership() {
    ListOf(Channel::Guild) = std::vector<Msg>{};
    _curSig.reset();
    if (_overlay && _channel == Channel::Guild) RenderChannel(Channel::Guild);
    RefreshTrustedGuildIdentity();
}

}  // namespace qv
