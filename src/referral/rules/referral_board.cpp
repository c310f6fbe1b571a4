/*
 * Works out the reward board's contents from the program and overview records, either of which may
 * be null. BoardMilestones settles the columns first, and the selection, next-milestone and
 * counting functions then work on that list. A friend's status is matched to a column by id, and a
 * definition carried by the status takes precedence over the column's. Nothing is stored between
 * calls. Several functions return pointers into the records or columns passed in, so those must
 * outlive the result and stay unchanged while it is used.
 */
#include "referral/rules/referral_board.h"

#include <algorithm>

#include "base/strings.h"
#include "referral/rules/referral_rules.h"

namespace qv::ReferralBoard {
namespace {

// The 585 in ColumnX and GeometryFor is half of this width, so they must change together.
constexpr float kBoardWidth = 1170;
constexpr float kGap = 6;

// The first definition with an id wins; later ones are dropped even if their contents differ.
void AddBoardMilestone(std::vector<ReferralMilestoneDefinition>& columns,
                       const ReferralMilestoneDefinition* definition) {
    if (!definition || IsBlank(definition->id)) return;
    if (std::ranges::any_of(columns, [&](const auto& c) { return c.id == definition->id; })) return;
    columns.push_back(*definition);
}

const ReferralMilestoneDefinition* ColumnOf(const std::vector<ReferralMilestoneDefinition>& columns,
                                            const std::string& id) {
    const auto found = std::ranges::find(columns, id, &ReferralMilestoneDefinition::id);
    return found == columns.end() ? nullptr : &*found;
}

bool IsFinal(const ReferralMilestoneStatus& status, const std::vector<ReferralMilestoneDefinition>& columns) {
    const ReferralMilestoneDefinition* definition = EffectiveDefinition(&status, ColumnOf(columns, StatusId(status)));
    return definition && definition->finalReward;
}

// The need must be above zero, as it is the divisor; MilestoneProgress checks that before each
// call. Negative progress counts as 0 and a surplus as 1.
float Fraction(int have, int need) { return std::min(1.0f, static_cast<float>(std::max(0, have)) / need); }

}  // namespace

// The program's own ladder, which the service pays and the device's backend shows.
std::vector<ReferralMilestoneDefinition> PreviewMilestones() { return ReferralRules::Milestones(); }

std::vector<ReferralMilestoneDefinition> BoardMilestones(const ReferralProgramResult* program,
                                                         const ReferralOverviewResult* overview) {
    std::vector<ReferralMilestoneDefinition> columns;
    if (program) {
        for (const auto& definition : program->milestones) AddBoardMilestone(columns, &definition);
    }
    if (overview) {
        for (const ReferralInviteeStatus& invitee : overview->invitees) {
            for (const ReferralMilestoneStatus& status : invitee.milestones) {
                if (status.definition) AddBoardMilestone(columns, &*status.definition);
            }
        }
    }
    if (columns.empty()) {
        for (const auto& definition : PreviewMilestones()) AddBoardMilestone(columns, &definition);
    }
    // Cutting the list after it is gathered drops the latest additions first, so the program's own
    // milestones keep their places ahead of those found only in friends' statuses.
    if (static_cast<int>(columns.size()) > MaximumBoardMilestones) columns.resize(MaximumBoardMilestones);
    return columns;
}

// The status's own id comes first, then its definition's. The result can be empty, which callers
// must allow for.
std::string StatusId(const ReferralMilestoneStatus& status) {
    if (!IsBlank(status.id)) return status.id;
    return status.definition ? status.definition->id : std::string();
}

const ReferralMilestoneDefinition* EffectiveDefinition(const ReferralMilestoneStatus* status,
                                                       const ReferralMilestoneDefinition* column) {
    return status && status->definition ? &*status->definition : column;
}

const ReferralMilestoneStatus* FindStatusById(const ReferralInviteeStatus& invitee, const std::string& id) {
    for (const ReferralMilestoneStatus& status : invitee.milestones) {
        if (StatusId(status) == id) return &status;
    }
    return nullptr;
}

// Takes the larger of the two reported counts, so a claim known to only one record still counts. A
// limit below 1 is read as 1, and without a program a single claim reaches the cap.
bool FinalRewardCapReached(const ReferralProgramResult* program, const ReferralOverviewResult* overview) {
    const int claimed =
        std::max(program ? program->finalRewardsClaimed : 0, overview ? overview->finalRewardsClaimed : 0);
    return program ? claimed >= std::max(1, program->maxFinalRewardsPerReferrer) : claimed > 0;
}

float MilestoneProgress(const ReferralInviteeStatus* invitee, const ReferralMilestoneDefinition* definition) {
    if (!invitee || !definition) return 0;
    // Starting at 1 makes a milestone without requirements complete. Otherwise the weakest
    // requirement decides: level 5 of 10 gives 0.5, 1 day of 4 gives 0.25, and the result is 0.25.
    float progress = 1;
    if (definition->requiredLevel >= 1)
        progress = std::min(progress, Fraction(invitee->playerLevel, definition->requiredLevel));
    if (definition->requiredVerifiedActiveDays >= 1)
        progress = std::min(progress, Fraction(invitee->verifiedActiveDays, definition->requiredVerifiedActiveDays));
    if (definition->requiredAccountAgeDays >= 1)
        progress = std::min(progress, Fraction(invitee->accountAgeDays, definition->requiredAccountAgeDays));
    return std::clamp(progress, 0.0f, 1.0f);
}

// The order of the columns decides, not that of the friend's statuses. The result may still be
// locked, since eligibility is not checked; null means that nothing is left or that no unclaimed
// status matches a column.
const ReferralMilestoneStatus* NextMilestoneStatus(const ReferralInviteeStatus* invitee,
                                                   const std::vector<ReferralMilestoneDefinition>& columns,
                                                   bool capReached) {
    if (!invitee) return nullptr;
    for (const ReferralMilestoneDefinition& column : columns) {
        const ReferralMilestoneStatus* status = FindStatusById(*invitee, column.id);
        if (!status || status->claimed) continue;
        const ReferralMilestoneDefinition* definition = EffectiveDefinition(status, &column);
        if (capReached && definition && definition->finalReward) continue;
        return status;
    }
    return nullptr;
}

int CountClaimedRewards(const ReferralOverviewResult* overview, const std::vector<ReferralMilestoneDefinition>& columns,
                        const ReferralProgramResult* program) {
    if (!overview) return 0;
    int finals = 0;
    int others = 0;
    for (const ReferralInviteeStatus& invitee : overview->invitees) {
        for (const ReferralMilestoneStatus& status : invitee.milestones) {
            if (status.claimed) ++(IsFinal(status, columns) ? finals : others);
        }
    }
    // The reported total may be higher than the claims seen among the listed friends, so the
    // larger one is used and then held to the cap. With a cap of 1, two reported finals and three
    // other claims, the count is 4.
    const int finalClaimed = std::max(overview->finalRewardsClaimed, program ? program->finalRewardsClaimed : 0);
    const int cap = program ? std::max(1, program->maxFinalRewardsPerReferrer) : 1;
    return std::min(cap, std::max(finals, finalClaimed)) + others;
}

int CountRewardOpportunities(const std::vector<ReferralMilestoneDefinition>& columns,
                             const ReferralProgramResult* program) {
    int total = 0;
    for (const ReferralMilestoneDefinition& column : columns) {
        // An ordinary column can pay once for each visible friend row, a final one only up to the
        // program's cap. Five ordinary columns and one final with a cap of 1 make 26.
        total += !column.finalReward ? VisibleFriendRows
                 : program           ? std::max(1, program->maxFinalRewardsPerReferrer)
                                     : 1;
    }
    return total;
}

// The plus sign means that more friends exist than were loaded, and it shows only below the row
// limit: 3 loaded with more to come reads "3+ / 5", while 7 loaded reads "5 / 5".
std::string FriendsMetric(const ReferralOverviewResult* overview) {
    const int loaded = overview ? static_cast<int>(overview->invitees.size()) : 0;
    const bool more = overview && overview->hasMore;
    return std::to_string(std::min(loaded, VisibleFriendRows)) + (more && loaded < VisibleFriendRows ? "+" : "") +
           " / " + std::to_string(VisibleFriendRows);
}

std::string RewardsMetric(const ReferralOverviewResult* overview, const ReferralProgramResult* program) {
    const auto columns = BoardMilestones(program, overview);
    const int claimed = CountClaimedRewards(overview, columns, program);
    const int total = CountRewardOpportunities(columns, program);
    const bool more = overview && overview->hasMore;
    // Claims are counted over all loaded friends but the total over five rows, so the first number
    // is limited to the second.
    return std::to_string(std::min(claimed, total)) + (more && claimed < total ? "+" : "") + " / " +
           std::to_string(total);
}

Selection EnsureBoardSelection(const Selection& current, const std::vector<ReferralInviteeStatus>& visible,
                               const std::vector<ReferralMilestoneDefinition>& columns, bool capReached) {
    // Blank ids are ruled out first, because a blank milestone id could match a status that has no
    // id. A selection that is still present stays even if its reward has since been claimed.
    if (!IsBlank(current.inviteeReference) && !IsBlank(current.milestoneId)) {
        for (const ReferralInviteeStatus& invitee : visible) {
            if (invitee.inviteeReference == current.inviteeReference && FindStatusById(invitee, current.milestoneId))
                return current;
        }
    }
    // One pass finds all three choices. A claimable cell returns at once, so it wins over an open
    // cell in an earlier row, while these two remember the first fallback of each kind.
    std::optional<Selection> open;
    std::optional<Selection> any;
    for (const ReferralInviteeStatus& invitee : visible) {
        for (const ReferralMilestoneDefinition& column : columns) {
            const ReferralMilestoneStatus* status = FindStatusById(invitee, column.id);
            if (!status || IsBlank(StatusId(*status))) continue;
            const ReferralMilestoneDefinition* definition = EffectiveDefinition(status, &column);
            // A final reward that was already claimed is not blocked by the cap; an unclaimed one
            // is, and can then be chosen only as the last resort.
            const bool capBlocked = definition && definition->finalReward && !status->claimed && capReached;
            const Selection here{invitee.inviteeReference, StatusId(*status)};
            if (status->eligible && !status->claimed && !capBlocked) return here;
            if (!open && !status->claimed && !capBlocked) open = here;
            if (!any) any = here;
        }
    }
    return open ? *open : any ? *any : Selection{};
}

// Keeps the current id while a column has it, else takes the first column's, or an empty string
// when there are none.
std::string EnsurePreviewSelection(const std::string& current,
                                   const std::vector<ReferralMilestoneDefinition>& columns) {
    if (ColumnOf(columns, current)) return current;
    return columns.empty() ? std::string() : columns.front().id;
}

std::string SafeObjectName(std::string_view value) {
    if (IsBlank(value)) return "Unknown";
    uint32_t hash = 2166136261u;
    // This is 32-bit FNV-1a, which relies on unsigned wraparound. The cast keeps bytes above 127
    // from being sign-extended where char is signed.
    for (const char c : value) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Clearing the top bit keeps the number within a signed 32-bit range. Different values can
    // share a name, so it is no unique key.
    return std::to_string(hash & 0x7FFFFFFF);
}

// Gives the centre of a column, counted from 0: past the labels and one gap, then half a cell,
// then whole steps of cell plus gap.
float Geometry::ColumnX(int index) const {
    return labelWidth - 585 + kGap + cellWidth * 0.5f + index * (cellWidth + kGap);
}

Geometry GeometryFor(int columns) {
    const int n = std::max(1, columns);
    // From seven columns on, the labels give up 34 units to the cells. Four columns get cells of
    // 230.5 and eight get 116.5; either way the last cell ends at 585, the board's right edge.
    const float label = n < 7 ? 224 : 190;
    return {.labelWidth = label, .labelX = label * 0.5f - 585, .cellWidth = (kBoardWidth - label - n * kGap) / n};
}

}  // namespace qv::ReferralBoard
