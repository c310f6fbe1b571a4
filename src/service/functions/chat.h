// What of the chat other parts of the service reach: its channels, and a deleted player's messages.
#pragma once

#include <string>
#include <string_view>

namespace qv::service {

class Transaction;

inline constexpr const char* kGlobalChatChannel = "chat:global";
std::string GuildChatChannel(const std::string& guildId);

// The player's messages in the channel stay, under another name and no player id (a deleted player's).
void RenameChatAuthor(Transaction& store, const std::string& channel, const std::string& playerId,
                      std::string_view shownName);
// Reports kept for review about the player's messages name no player any more.
void ForgetReportedAuthor(Transaction& store, const std::string& playerId);

}  // namespace qv::service
