// The scene "QV_GuildHome_Pro": a member's compact guild home, filled into the layout that the scene provides. Every
// deeper action leaves for the full guild screen or the raid lobby; the chat opens over it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"
#include "guild/rules/guild_records.h"

namespace qv {
// Declares the guild home's controller, its two row components and the plain records that feed
// them. A row view gets its content through Setup, from a GuildHomeMemberData or a
// GuildHomeActivityData. The controller gets a whole GuildRecord through Bind, and its private
// binding and spawning helpers take that same record. ApplyGuildHomeRoleLock stands outside the
// class and works on a bundle of widgets, so it can be used without a controller.
struct PlayerProfile;
}

namespace qv {

// The role of one row. The lock on the invite and settings actions does not take this enum but a
// plain leader flag, so an Officer counts there the same as a Member.
QV_ENUM(GuildRole, Leader, Officer, Member);

// One row of the member list.
struct GuildHomeMemberData {
    std::string name;
    GuildRole role = GuildRole::Member;
    bool online = false;
    std::string lastSeen;
    QV_RECORD(name, role, online, lastSeen)
};

// One row of the activity feed. `text` is markup, in which player-written parts are escaped.
struct GuildHomeActivityData {
    // A string, like the controller's icon fields, and not an image reference.
    std::string icon;
    std::string text;
    std::string time;
    QV_RECORD(icon, text, time)
};

// The colours are fields with defaults and belong to the record just as the widgets do, so a row
// can be given other colours without a code change.
class GuildHomeMemberRowView : public Component {
public:
    Ref<Image> heroAvatar;
    Widget roleCrown;
    Ref<Text> memberName;
    Ref<Text> memberRole;
    Ref<Text> memberStatus;
    Ref<Image> statusDot;
    // Channels run from 0 to 1: 0.79, 0.56, 0.09 is about 201, 143, 23 in bytes, a dark gold. The
    // last value is full opacity.
    Color leaderColor{0.79f, 0.56f, 0.09f, 1};
    Color officerColor{0.16f, 0.36f, 0.69f, 1};
    Color memberColor{0.48f, 0.53f, 0.63f, 1};
    Color onlineColor{0.24f, 0.77f, 0.42f, 1};
    Color offlineColor{0.66f, 0.7f, 0.77f, 1};
    QV_RECORD(heroAvatar, roleCrown, memberName, memberRole, memberStatus, statusDot, leaderColor, officerColor,
              memberColor, onlineColor, offlineColor)

    void Setup(const GuildHomeMemberData& data);
};

class ActivityRowView : public Component {
public:
    Ref<Image> activityIcon;
    Ref<Text> activityText;
    Ref<Text> activityTime;
    QV_RECORD(activityIcon, activityText, activityTime)

    void Setup(const GuildHomeActivityData& data);
};

// The invite and settings actions, which only a leader may use.
struct GuildHomeRoleLockParts {
    // The parts have the same names as the controller's own fields, so keep the two in step when
    // one is renamed.
    Ref<Button> inviteButton, settingsButton;
    Widget inviteLockChip, settingsLockChip;
    Ref<Image> inviteBg, settingsBg;
    // Each action has its own normal background, but both share one locked background.
    std::string inviteBgNormal, settingsBgNormal, actionBgLocked;
};
void ApplyGuildHomeRoleLock(bool leader, const GuildHomeRoleLockParts& parts);

class QVGuildHomeController : public Component {
public:
    Ref<Text> guildName, levelLabel, expValue, statPower, statRank, statMembers, statOnline, guildCoinsValue,
        membersCount;
    Ref<Image> guildEmblem;
    Ref<Image> expBarFill;
    Widget memberList;
    std::string memberRowPrefab;
    Widget activityList;
    std::string activityRowPrefab;
    Widget activityEmpty;
    int maxActivityRows = 8;
    Ref<Button> viewAllButton, moreButton, raidButton, chatButton, inviteButton, settingsButton;
    Ref<Image> inviteBg, settingsBg;
    Widget inviteLockChip, settingsLockChip;
    std::string inviteBgNormal, settingsBgNormal, actionBgLocked;
    std::string iconRaid, iconMilestone, iconJoined, iconLevelUp, iconNotice, iconSystem, iconCoins;
    // Scene names are defaults that the record can replace, so renaming a scene means changing the
    // stored value as well as this text.
    std::string guildBrowserScene = "Guild";
    std::string raidScene = "GuildRaid";
    int onlineWindowMinutes = 10;
    // Names every public field and none of the private ones: _spawned, _backButton and _visible
    // are state of the running scene. A new field that the scene should fill must be added here
    // too.
    QV_RECORD(guildName, levelLabel, expValue, statPower, statRank, statMembers, statOnline, guildCoinsValue,
              membersCount, guildEmblem, expBarFill, memberList, memberRowPrefab, activityList, activityRowPrefab,
              activityEmpty, maxActivityRows, viewAllButton, moreButton, raidButton, chatButton, inviteButton,
              settingsButton, inviteBg, settingsBg, inviteLockChip, settingsLockChip, inviteBgNormal, settingsBgNormal,
              actionBgLocked, iconRaid, iconMilestone, iconJoined, iconLevelUp, iconNotice, iconSystem, iconCoins,
              guildBrowserScene, raidScene, onlineWindowMinutes)

    void SetVisible(bool visible);
    void ShowLoadingShell();
    void SetDataActionsInteractable(bool on);
    void Bind(const GuildRecord& guild);
    // Static, so it can be asked without a controller. The profile comes as a pointer, which is
    // all that the forward declaration above allows a caller of this header to handle without the
    // full type.
    static bool IsLocalPlayerLeader(const GuildRecord& guild, const PlayerProfile* profile);
    void ApplyRoleLock(bool leader);
    // Not static, unlike RelativeTime, so it can read per-scene settings such as
    // onlineWindowMinutes.
    bool IsOnline(const std::string& utc) const;
    static std::string RelativeTime(const std::string& utc);
    // Returns a reference, so a caller that keeps the name beyond the life of the string must copy
    // it.
    const std::string& IconFor(GuildActivityKind kind) const;
    void OpenChat();

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    // The back key presses the top bar's back button, where a tap could reach it.
    void Update() override;
    void BindIdentity(const GuildRecord& guild);
    void BindStats(const GuildRecord& guild);
    int SpawnMemberRows(const GuildRecord& guild, const std::string& localName);
    int SpawnActivityRows(const GuildRecord& guild);
    // A coroutine: other methods of the controller can run while it is suspended.
    Task<> StartAsync();

    std::vector<Widget> _spawned;
    Ref<Button> _backButton;
    // Starts true, so a new controller counts as shown until it is told otherwise.
    bool _visible = true;
};

}  // namespace qv
