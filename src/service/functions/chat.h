// What of the chat other parts of the service reach: its channels, and a deleted player's messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv::service {

class Store;
class Transaction;

inline constexpr const char* kGlobalChatChannel = "chat:global";
std::string GuildChatChannel(const std::string& guildId);

// The player's messages in the channel stay, under another name and no player id (a deleted player's).
void RenameChatAuthor(Transaction& store, const std::string& channel, const std::string& playerId,
                      std::string_view shownName);
// Reports kept for review about the player's messages name no player any more; they are found by their author
// (chat_reports.h).
void ForgetReportedAuthor(Transaction& store, const std::string& playerId);
// The player's own reports go with the player's rows; their notes, which are keyed by the authors reported, go here
// first.
void ForgetReportsBy(Transaction& store, const std::string& reporterId);

// The retention's: what the chat keeps about a message once the message itself is gone (trimmed from its channel, or
// its guild gone):
// its count of reports and its hiding, and each report once it is also older than `reportsKept`. Answers how many
// rows it deleted.
// The retention's: empties the channels of the guilds that are gone. Answers how many it emptied.
int64_t PruneClosedGuildChats(Store& store, int64_t batch, const std::atomic<bool>* stop = nullptr);
int64_t PruneChatModeration(Store& store, DateTime now, TimeSpan reportsKept, int64_t batch,
                            const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
