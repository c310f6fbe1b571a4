// DeleteMyAccount: removes the caller's account and everything that is only its own, at once and for good. The answer
// carries a receipt, which the game requires before it wipes the device; the receipt is kept in the shared table
// "account_deletions" (receipt to the time of deletion, never the player id), so that support can confirm one.
//
// What the player shared with others stays for them without naming the player: the player leaves their guild as
// leaving does (the lead passes on, the last member's leaving closes it), the feed, the raid's damage and the chat of
// that guild and of every guild the player left before show a "deleted player", as the global chat does, and the
// player's place on the ladder is held by a generated defender of the player's last defence under that name, so that
// nobody's rank moves. Invite codes are freed and the player leaves the board of whoever invited them, and their
// applications leave the guilds' lists. Every row keyed by the player's id goes.
#include <algorithm>

#include "base/hash.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/owner_proof.h"
#include "service/functions/arena_rows.h"
#include "service/functions/chat.h"
#include "service/functions/function.h"
#include "service/functions/referrals.h"
#include "service/functions/trusted_snapshot.h"
#include "service/social/guilds.h"
#include "service/social/raids.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kDeletedPlayerName = "deleted player";

void RetireFromLadder(Transaction& store, const std::string& playerId) {
    ArenaLadder ladder(store);
    const std::optional<int> position = ladder.PositionOf(playerId);
    if (!position) return;
    ladder.LockForMove();
    const std::optional<LadderSlot> slot = ladder.At(*position);
    const std::optional<ArenaDefense> defense = ladder.DefenseOf(playerId);
    ladder.Forget(playerId);
    if (!slot || slot->playerId != playerId) return;
    LadderSlot standIn{
        .playerId = "ai_deleted_" + Sha256Hex(playerId).substr(0, 16), .generated = true, .row = slot->row};
    if (defense) ShowDefense(standIn.row, defense->team);
    standIn.row.playerId = standIn.playerId;
    standIn.row.displayName = kDeletedPlayerName;
    ladder.Put(*position, standIn);
}

// The player's messages, raid damage and feed entries in a guild, current or left before, under the deleted name. The
// guild is locked before its raid, in the raid functions' order, so that a deletion and a raider never wait for each
// other.
void RenameInGuild(Transaction& store, const std::string& guildId, const std::string& playerId) {
    LoadGuildForUpdate(store, guildId);
    RenameChatAuthor(store, GuildChatChannel(guildId), playerId, kDeletedPlayerName);
    RenameRaidContributor(store, guildId, playerId, kDeletedPlayerName);
}

void RenameInFeed(Transaction& store, const std::string& guildId, const std::string& playerId) {
    if (std::optional<GuildRecord> guild = LoadGuildForUpdate(store, guildId)) {
        RenameInGuildActivity(*guild, playerId, kDeletedPlayerName);
        SaveGuild(store, *guild);
    }
}

void LeaveWhatWasShared(FunctionCall& call) {
    const std::string& playerId = call.playerId;
    std::vector<std::string> guilds = GuildsOfPlayer(call.store, playerId);
    const std::optional<std::string> current = GuildIdOf(call.store, playerId);
    // A membership from before the service noted the player's guilds.
    if (current && std::find(guilds.begin(), guilds.end(), *current) == guilds.end()) guilds.push_back(*current);
    for (const std::string& guildId : guilds) RenameInGuild(call.store, guildId, playerId);
    // The leaving's own entry in the feed is renamed with the others.
    if (current) LeaveGuild(call.store, playerId, call.now);
    for (const std::string& guildId : guilds) RenameInFeed(call.store, guildId, playerId);
    WithdrawApplications(call.store, playerId);
    RenameChatAuthor(call.store, kGlobalChatChannel, playerId, kDeletedPlayerName);
    ForgetReportedAuthor(call.store, playerId);
    ForgetReportsBy(call.store, playerId);
    RetireFromLadder(call.store, playerId);
    ForgetReferralsOf(call.store, playerId);
}

FunctionAnswer DeleteMyAccount(FunctionCall& call) {
    // A protected account is deleted only with its password, checked before the frame; a reset since makes it ask
    // again.
    const std::optional<EmailLogin> login = call.store.FindEmailLoginOfPlayer(call.playerId);
    if (login && login->passwordHash != call.provedLogin) {
        return FunctionAnswer::Result(
            OwnerProofRefusal(kPasswordRequired, "This account is protected: enter its password"));
    }
    const std::string receipt = "deletion-" + NewOpaqueId();
    LeaveWhatWasShared(call);
    DeleteAccountCodes(call.store, call.playerId);  // before the rows of the player, which name its address
    call.store.DeleteRowsOfPlayer(call.playerId);
    call.store.DeleteAccount(call.playerId);
    call.store.SaveRow("account_deletions", {receipt, Json::Object({{"deletedUtc", call.now.ToIso()}}).Dump()});
    call.accountDeleted = true;
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"jobReceiptId", receipt}}));
}

const FunctionRegistration registration{AskingOwnerProof(Read("DeleteMyAccount", DeleteMyAccount))};

}  // namespace
}  // namespace qv::service
