// What the reward board shows, with no window: its columns, the friends' progress and next milestones, which cell is
// selected and what the two counters read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/referral_records.h"

namespace qv::ReferralBoard {

inline constexpr int VisibleFriendRows = 5;
inline constexpr int MaximumBoardMilestones = 8;

// The ladder that the board shows before the server has named one.
std::vector<ReferralMilestoneDefinition> PreviewMilestones();

// The program's milestones, then those the friends' statuses name, each id once, at most eight; the preview ladder
// when there are none.
std::vector<ReferralMilestoneDefinition> BoardMilestones(const ReferralProgramResult* program,
                                                         const ReferralOverviewResult* overview);

std::string StatusId(const ReferralMilestoneStatus& status);
const ReferralMilestoneDefinition* EffectiveDefinition(const ReferralMilestoneStatus* status,
                                                       const ReferralMilestoneDefinition* column);
const ReferralMilestoneStatus* FindStatusById(const ReferralInviteeStatus& invitee, const std::string& id);
bool FinalRewardCapReached(const ReferralProgramResult* program, const ReferralOverviewResult* overview);
// The smallest share of the requirements that the friend has met, 0 to 1.
float MilestoneProgress(const ReferralInviteeStatus* invitee, const ReferralMilestoneDefinition* definition);
// The first column whose milestone the friend has not claimed; a final one counts as done once the cap is reached.
const ReferralMilestoneStatus* NextMilestoneStatus(const ReferralInviteeStatus* invitee,
                                                   const std::vector<ReferralMilestoneDefinition>& columns,
                                                   bool capReached);

int CountClaimedRewards(const ReferralOverviewResult* overview, const std::vector<ReferralMilestoneDefinition>& columns,
                        const ReferralProgramResult* program);
int CountRewardOpportunities(const std::vector<ReferralMilestoneDefinition>& columns,
                             const ReferralProgramResult* program);
// "3+ / 5" and "2 / 26".
std::string FriendsMetric(const ReferralOverviewResult* overview);
std::string RewardsMetric(const ReferralOverviewResult* overview, const ReferralProgramResult* program);

struct Selection {
    std::string inviteeReference;
    std::string milestoneId;
};
// Keeps a selection that is still visible; otherwise the first claimable cell, else the first open one, else the first.
Selection EnsureBoardSelection(const Selection& current, const std::vector<ReferralInviteeStatus>& visible,
                               const std::vector<ReferralMilestoneDefinition>& columns, bool capReached);
std::string EnsurePreviewSelection(const std::string& current, const std::vector<ReferralMilestoneDefinition>& columns);

// A name for a board object: "Unknown" for a blank value, else the decimal of its hash.
std::string SafeObjectName(std::string_view value);

// The board's geometry for n columns, relative to the centre of its content.
struct Geometry {
    float labelWidth;
    float labelX;
    float cellWidth;
    float ColumnX(int index) const;
    static float RowY(int row) { return 156 - 67.0f * row; }
};
Geometry GeometryFor(int columns);

}  // namespace qv::ReferralBoard
