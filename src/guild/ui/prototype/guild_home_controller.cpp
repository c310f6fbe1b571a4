/*
 * Fills a guild home from the values its component holds. The first frame builds the member and
 * activity rows, sets the experience bar without animation and locks the leader's buttons by role.
 * Later calls to SetExp can slide the bar from where it stands, while Populate can run again
 * because it first destroys the rows it made.
 */
#include "guild/ui/prototype/guild_home_controller.h"

#include <algorithm>

#include "base/format.h"
#include "engine/ui/ui.h"

namespace qv::prototype {

QV_COMPONENT_AS(GuildHomeController, "PrototypeGuildHome");

void GuildHomeController::OnFirstFrame() {
    Populate();
    SetExp(exp, false);
    SetPlayerRole(playerRole);
}

void GuildHomeController::Populate() {
    for (const Widget& row : _spawned) row.Destroy();
    _spawned.clear();
    int online = 0, shown = 0;
    for (const GuildHomeMemberData& member : members) {
        online += member.online ? 1 : 0;
        // The loop goes on instead of stopping, as the online count above must still cover members
        // past the row limit. With 4 visible rows and 7 members online, 4 rows are made and the
        // count reads 7.
        if (shown >= visibleMembers || !memberList || memberRowPrefab.empty()) continue;
        const Widget row = memberList.AddTemplate(memberRowPrefab);
        if (!row) continue;
        ++shown;
        if (auto* view = row->GetComponent<GuildHomeMemberRowView>()) view->Setup(member);
        _spawned.push_back(row);
    }
    for (const GuildHomeActivityData& activity : activities) {
        if (!activityList || activityRowPrefab.empty()) break;
        const Widget row = activityList.AddTemplate(activityRowPrefab);
        if (!row) continue;
        if (auto* view = row->GetComponent<ActivityRowView>()) view->Setup(activity);
        _spawned.push_back(row);
    }
    if (statOnline) statOnline->SetText(std::to_string(online));
    // This screen always counted against a guild of twenty.
    const std::string count = std::to_string(members.size()) + "/20";
    if (membersCount) membersCount->SetText(count);
    if (statMembers) statMembers->SetText(count);
}

float GuildHomeController::ExpFill() const {
    return expMax < 1 ? 0 : static_cast<float>(exp) / static_cast<float>(expMax);
}

void GuildHomeController::SetExp(int value, bool animate) {
    // The inner max keeps the upper bound at 0 or more, as clamp needs a range that isn't reversed
    // when expMax is negative.
    exp = std::clamp(value, 0, std::max(0, expMax));
    if (expValue) expValue->SetText(Grouped(exp) + " / " + Grouped(expMax));
    if (!expBarFill) return;
    if (!animate) return expBarFill->SetFillAmount(ExpFill());
    // Two routines would both write the fill, so the running one stops first.
    _expAnim.Stop();
    _expAnim = StartRoutine(AnimateExp(expBarFill->FillAmount(), ExpFill()));
}

Routine GuildHomeController::AnimateExp(float from, float to) {
    const float seconds = std::max(expAnimSeconds, 0.0001f);
    co_await Animate(seconds, [this, from, to](float t) {
        const float inverse = 1 - std::clamp(t, 0.0f, 1.0f);
        // A cubic ease-out, fast at first and slow at the end. Halfway, inverse is 0.5 and the bar
        // has covered 1 - 0.125 = 0.875 of the way; from 0.2 to 0.6 that is 0.55.
        if (expBarFill) expBarFill->SetFillAmount(from + (to - from) * (1 - inverse * inverse * inverse));
    });
}

void GuildHomeController::SetPlayerRole(GuildRole role) {
    playerRole = role;
    ApplyGuildHomeRoleLock(role == GuildRole::Leader,
                           {inviteButton, settingsButton, inviteLockChip, settingsLockChip, inviteBg, settingsBg,
                            inviteBgNormal, settingsBgNormal, actionBgLocked});
}

}  // namespace qv::prototype
