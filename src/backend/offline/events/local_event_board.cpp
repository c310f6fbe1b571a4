/*
 * Stores the rows of each event and derives pages, standings and claim verdicts from them. GetPage
 * does the main work: it refreshes the player's row from the profile, ranks all rows and saves
 * them. GetStanding reads the player's entry from such a page and JudgeClaim builds on that, so
 * even a question about a standing can write the store.
 */
#include "backend/offline/events/local_event_board.h"

#include "base/clock.h"
#include "base/seeded_random.h"
#include "core/profile/player_profile.h"
#include "platform/stored_record.h"

namespace qv {

LocalEventBoard::Store LocalEventBoard::Load(const std::string& eventId) const {
    std::optional<Store> stored = LoadStoredRecord<Store>(prefKeyPrefix + eventId);
    // A record without rows or for another event is rebuilt whole, which also drops its receipts.
    if (stored && !stored->rows.empty() && stored->eventId == eventId) return std::move(*stored);

    Store store{.eventId = eventId};
    // The seed comes from the event id alone, so rebuilding an event's board draws the same names
    // again.
    SeededRandom random(TextHash(eventId));
    for (int index = 0; index < LocalBoard::BotCount; ++index) {
        store.rows.push_back({LocalBoard::BotId(botIdPrefix, index), names.Draw(random)});
    }
    return store;
}

void LocalEventBoard::Save(const Store& store) const { SaveStoredRecord(prefKeyPrefix + store.eventId, store); }

LadderPage LocalEventBoard::GetPage(const std::string& eventId, int startRank, int count,
                                    const PlayerProfile* profile) const {
    Store store = Load(eventId.empty() ? calendar().Current(Clock::UtcNow()).eventId : eventId);
    // A profile that has moved to another event shows 0 here, whatever it scored before. A rank
    // reward therefore has to be claimed before the profile moves on.
    const bool takesPart = profile && profile->*profileEventId == store.eventId;
    LocalBoard::UpsertYou(store.rows, profile, takesPart ? profile->*profileScore : 0);
    LadderPage page = LocalBoard::RankAndPage(store.rows, LocalBoard::Ties::YouFirst, startRank, count);
    Save(store);
    return page;
}

bool LocalEventBoard::Submit(const std::string& eventId, int score, const PlayerProfile* profile) const {
    if (eventId.empty()) return false;
    Store store = Load(eventId);
    LocalBoard::UpsertYou(store.rows, profile, score);
    Save(store);
    return true;
}

LocalEventBoard::Standing LocalEventBoard::GetStanding(const std::string& eventId, const PlayerProfile* profile) const {
    const std::shared_ptr<LadderEntry> you = GetPage(eventId, 1, 1, profile).youEntry;
    return {.score = you->rating, .rank = you->rank, .alreadyClaimed = profile && profile->*lastClaimedId == eventId};
}

LocalEventBoard::Verdict LocalEventBoard::JudgeClaim(const std::string& eventId, const PlayerProfile* profile) const {
    constexpr const char* kUnranked = "No ranked score for this event";
    if (!profile) return {.message = "No player profile"};
    if (!calendar().ForEventId(eventId, Clock::UtcNow()).isClaimWindow) {
        return {.message = "Event rewards are not ready yet"};
    }
    // As a page, an empty id means the current event; as a claim it would pay that event a second time.
    if (eventId.empty()) return {.message = kUnranked};
    const Standing standing = GetStanding(eventId, profile);
    if (standing.alreadyClaimed) return {.alreadyClaimed = true, .message = "Already claimed"};
    // Someone with 0 points still has a place on the board, but it is not paid: the verdict keeps
    // rank 0 and gives the reason.
    return standing.score > 0 ? Verdict{.rank = standing.rank} : Verdict{.message = kUnranked};
}

}  // namespace qv
