// The weekly arena clash on the service: the points of accepted arena wins on the event's board, each opponent's
// bounty once a UTC day, the participation milestones, and the rank reward once the event has ended.
#pragma once

namespace qv {
struct ArenaMatchTicketSnapshot;
struct LadderAttackResult;
struct LadderPage;
}  // namespace qv

namespace qv::service {

struct FunctionCall;

// The event's share of an accepted result, under the event and scoring that the ticket named.
void ScoreArenaClash(FunctionCall& call, LadderAttackResult& result, const ArenaMatchTicketSnapshot& ticket);
// Marks each opponent of a page with the points that beating them pays now.
void ShowArenaClashBounties(FunctionCall& call, LadderPage& page);

}  // namespace qv::service
