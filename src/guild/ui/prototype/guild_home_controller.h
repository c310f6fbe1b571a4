// An older guild home that shows only what its scene holds: members, activities, experience and the viewer's role.
// Nothing feeds it and it calls no guild service; no player route opens it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"
#include "guild/ui/qv_guild_home_controller.h"

namespace qv::prototype {

// Keeps its state in public fields and repaints from them: Populate for the lists, SetExp for the
// bar, SetPlayerRole for the two leader buttons.
class GuildHomeController : public Component {
public:
    Ref<Text> guildName, levelLabel, expValue, statPower, statRank, statMembers, statOnline, membersCount;
    Ref<Image> guildEmblem;
    Ref<Image> expBarFill;
    int exp = 100;
    // Below 1, ExpFill gives an empty bar instead of dividing by zero; the defaults, 100 of 5000,
    // fill 0.02.
    int expMax = 5000;
    float expAnimSeconds = 0.7f;
    Widget memberList;
    std::string memberRowPrefab;
    // Limits the rows made, not the online or member counts.
    int visibleMembers = 4;
    std::vector<GuildHomeMemberData> members;
    std::vector<GuildHomeActivityData> activities;
    Widget activityList;
    std::string activityRowPrefab;
    Ref<Button> viewAllButton, moreButton, raidButton, chatButton, inviteButton, settingsButton;
    Ref<Image> inviteBg, settingsBg;
    Widget inviteLockChip, settingsLockChip;
    std::string inviteBgNormal, settingsBgNormal, actionBgLocked;
    // Any role but Leader locks the invite and settings buttons.
    GuildRole playerRole = GuildRole::Leader;
    QV_RECORD(guildName, levelLabel, expValue, statPower, statRank, statMembers, statOnline, membersCount, guildEmblem,
              expBarFill, exp, expMax, expAnimSeconds, memberList, memberRowPrefab, visibleMembers, members, activities,
              activityList, activityRowPrefab, viewAllButton, moreButton, raidButton, chatButton, inviteButton,
              settingsButton, inviteBg, settingsBg, inviteLockChip, settingsLockChip, inviteBgNormal, settingsBgNormal,
              actionBgLocked, playerRole)

    void Populate();
    void SetExp(int value, bool animate);
    void SetPlayerRole(GuildRole role);
    float ExpFill() const;

private:
    void OnFirstFrame() override;
    Routine AnimateExp(float from, float to);

    // Member and activity rows together, so that one pass in Populate removes both kinds before
    // new ones are made.
    std::vector<Widget> _spawned;
    // The bar's running animation, kept so that a new one can stop it.
    RoutineHandle _expAnim;
};

}  // namespace qv::prototype
