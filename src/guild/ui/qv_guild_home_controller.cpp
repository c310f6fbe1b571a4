/*
 * Runs a guild home backed by the guild service: it starts with placeholders and disabled buttons,
 * shows the cached or freshly loaded guild, then syncs the player's presence and shows the result.
 * StartAsync holds that order, and Bind repaints the header, stats, role lock, member rows and
 * activity rows from one guild record. A player found to have no guild is sent to the browser
 * scene. Since the loading runs across awaits, the component's life is checked after each one
 * before its members are touched.
 */
#include "guild/ui/qv_guild_home_controller.h"

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "engine/render/text/text_layout.h"
#include "engine/ui/ui.h"
#include "guild/rules/guild_view_rules.h"
#include "guild/service/guild_backend.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/guild_assets.h"
#include "raid/raid_entry_preflight.h"
#include "ui/common/back_key.h"
#include "ui/common/toast.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

void SetText(const Ref<Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

void Interactable(const Ref<Button>& button, bool on) {
    if (button) button->SetInteractable(on);
}

GuildRole RoleOf(const GuildMember& member) {
    // A lower number ranks higher: 0 leads, 1 is an officer, and other values, 2 as well as -1,
    // count as a plain member.
    return member.rolePriority == 0   ? GuildRole::Leader
           : member.rolePriority == 1 ? GuildRole::Officer
                                      : GuildRole::Member;
}

}  // namespace

QV_COMPONENT(GuildHomeMemberRowView);
QV_COMPONENT(ActivityRowView);
QV_COMPONENT(QVGuildHomeController);

void GuildHomeMemberRowView::Setup(const GuildHomeMemberData& data) {
    if (memberName) memberName->SetText(data.name);
    roleCrown.Active(data.role == GuildRole::Leader);
    const Color roleColor = data.role == GuildRole::Leader    ? leaderColor
                            : data.role == GuildRole::Officer ? officerColor
                                                              : memberColor;
    if (memberRole) {
        memberRole->SetText(ToString(data.role));
        memberRole->SetColor(roleColor);
    }
    const Color status = data.online ? onlineColor : offlineColor;
    if (statusDot) statusDot->SetColor(status);
    if (memberStatus) {
        // lastSeen arrives empty when the time could not be parsed, and the row then reads
        // Offline.
        memberStatus->SetText(data.online ? "Online" : OrElse(data.lastSeen, "Offline"));
        memberStatus->SetColor(status);
    }
}

void ActivityRowView::Setup(const GuildHomeActivityData& data) {
    if (activityIcon && !data.icon.empty()) Widget(activityIcon).Icon(data.icon);
    if (activityText) activityText->SetText(data.text);
    if (activityTime) activityTime->SetText(data.time);
}

void QVGuildHomeController::OnCreate() {
    SetVisible(true);
    // The placeholders and the disabled buttons must be in place before the first frame starts
    // loading, so no scene text passes for guild data and no action runs without a guild.
    ShowLoadingShell();
    SetDataActionsInteractable(false);
}

void QVGuildHomeController::OnFirstFrame() { StartAsync(); }

void QVGuildHomeController::SetVisible(bool visible) {
    _visible = visible;
    Widget(this).Group(visible ? 1 : 0, visible);
}

void QVGuildHomeController::ShowLoadingShell() {
    SetText(guildName, "SYNCING GUILD...");
    SetText(levelLabel, "Lv --");
    SetText(expValue, "-- / --");
    SetText(statPower, "--");
    SetText(statRank, "--");
    SetText(statMembers, "-- / --");
    SetText(statOnline, "--");
    SetText(guildCoinsValue, "--");
    SetText(membersCount, "-- / --");
}

void QVGuildHomeController::SetDataActionsInteractable(bool on) {
    // Turning on leaves invite and settings alone, because they belong to the role lock that Bind
    // applies; enabling them here would open them to members who don't lead.
    for (const auto& button : {viewAllButton, moreButton, raidButton, chatButton}) Interactable(button, on);
    if (!on) {
        Interactable(inviteButton, false);
        Interactable(settingsButton, false);
    }
}

void QVGuildHomeController::Update() { BackKey::Press(_backButton); }

// Wires the buttons, then binds up to two times: first with the cached or loaded guild, then after
// the presence sync. The handlers are subscribed before the first await, so the buttons already
// work while the sync is still running.
Task<> QVGuildHomeController::StartAsync() {
    const auto toBrowser = [this] { SceneLoader::Load(guildBrowserScene); };
    for (const auto& button : {viewAllButton, moreButton, inviteButton, settingsButton}) {
        if (button) button->OnClick().Subscribe(this, toBrowser);
    }
    if (raidButton) {
        raidButton->OnClick().Subscribe(this, [this] { RaidEntryPreflight::OpenLobby("guild_home_pro", raidScene); });
    }
    if (chatButton) chatButton->OnClick().Subscribe(this, [this] { OpenChat(); });
    if (const Widget bar = Widget(this).Find("TopBar")) {
        TopBar::Wire(bar, "GUILD HOME", this, &SceneLoader::GoToMainMenu);
        _backButton = bar["Button_Back"];
    }

    GuildPtr guild = GuildManager::CachedCurrentGuild();
    if (guild) {
        Bind(*guild);
        SetDataActionsInteractable(true);
    } else {
        try {
            guild = co_await GuildManager::GetCurrentGuildAsync();
        } catch (const std::exception& error) {
            // A failed request leaves guild null and so ends in the browser, like a player without
            // a guild.
            Log::Warning("[GuildHome] GetCurrentGuild failed: {}", error.what());
        }
        // The screen may have been destroyed during the await, and the fields used below would be
        // gone with it.
        if (!IsAlive()) co_return;
        if (!guild) co_return toBrowser();
        Bind(*guild);
        SetDataActionsInteractable(true);
    }
    GuildOpResult sync;
    try {
        sync = co_await GuildManager::SyncMyPresenceAsync(PowerModel::ComputeTotalRosterCP());
    } catch (const std::exception& error) {
        Log::Warning("[GuildHome] Presence sync failed: {}", error.what());
        // The guild is already on screen, so a failed sync keeps the player here; painting again
        // refreshes the online marks and relative times.
        if (IsAlive()) Bind(*guild);
        co_return;
    }
    if (!IsAlive()) co_return;
    // This flag, unlike a plain failure, overrides the guild already shown: the player goes to the
    // browser.
    if (sync.authoritativeNoMembership) co_return toBrowser();
    // A result without a guild must not replace the record, which Bind dereferences next.
    if (sync.success && sync.guild) guild = sync.guild;
    Bind(*guild);
    SetDataActionsInteractable(true);
}

void QVGuildHomeController::Bind(const GuildRecord& guild) {
    const auto profile = GameServices::Player();
    const std::string localName = profile && !profile->displayName.empty() ? profile->displayName : "You";
    BindIdentity(guild);
    BindStats(guild);
    ApplyRoleLock(IsLocalPlayerLeader(guild, profile.get()));
    // Rows of the last bind go first; both lists add to _spawned, so it is cleared once before
    // either is filled.
    for (const Widget& row : _spawned) row.Destroy();
    _spawned.clear();
    SetText(statOnline, std::to_string(SpawnMemberRows(guild, localName)));
    activityEmpty.Active(SpawnActivityRows(guild) == 0);
}

void QVGuildHomeController::BindIdentity(const GuildRecord& guild) {
    SetText(guildName, guild.name);
    SetText(levelLabel, "Lv " + std::to_string(guild.level));
    if (guildEmblem) {
        // The founder's banner, as the guild screens show it; without one, the scene's banner in the emblem's colour.
        const std::string flag = GuildAssets::Load().FlagFor(guild.emblemColorIdx);
        if (!flag.empty()) guildEmblem->SetSprite(flag);
        // White leaves the banner's own colours untouched, while the fallback picture is tinted.
        guildEmblem->SetColor(flag.empty() ? GuildManager::GetEmblemColor(guild.emblemColorIdx) : kWhite);
        Widget(guildEmblem).Active(true);
    }
    // At least 1, to avoid a division by zero. With 250 of 1000 the bar fills 0.25; with 1200 of
    // 1000 the label shows both numbers and the clamp stops the bar at 1.
    const int next = std::max(1, guild.XpForNextLevel());
    SetText(expValue, Grouped(guild.xp) + " / " + Grouped(next));
    if (expBarFill) expBarFill->SetFillAmount(std::clamp(static_cast<float>(guild.xp) / next, 0.0f, 1.0f));
}

void QVGuildHomeController::BindStats(const GuildRecord& guild) {
    SetText(statPower, Grouped(guild.TotalPower()));
    SetText(statRank, guild.rank < 1 ? "\u2014" : "#" + Grouped(guild.rank));
    // The guild's real capacity, with the slots its level adds, so a legal roster never reads as overfull.
    const std::string members = fmt::format("{}/{}", guild.memberCount, guild.EffectiveCapacity());
    SetText(statMembers, members);
    SetText(membersCount, members);
    SetText(guildCoinsValue, Grouped(guild.GuildCoinsDisplay()));
}

// One row for each member, leaders first and then by power; gives how many are online, the local player always.
int QVGuildHomeController::SpawnMemberRows(const GuildRecord& guild, const std::string& localName) {
    int online = 0;
    if (memberRowPrefab.empty() || !memberList) return online;
    for (const GuildMember& member : GuildViewRules::RosterOrder(guild.members)) {
        const bool isOnline = IsOnline(member.lastSeenUtc) || member.name == localName;
        online += isOnline ? 1 : 0;
        const Widget row = memberList.AddTemplate(memberRowPrefab);
        if (!row) continue;
        if (auto* view = row->GetComponent<GuildHomeMemberRowView>()) {
            view->Setup({member.name, RoleOf(member), isOnline, isOnline ? "" : RelativeTime(member.lastSeenUtc)});
        }
        _spawned.push_back(row);
    }
    return online;
}

// The latest activity, up to the rows the screen has room for; gives how many rows were made.
int QVGuildHomeController::SpawnActivityRows(const GuildRecord& guild) {
    int rows = 0;
    if (activityRowPrefab.empty() || !activityList) return rows;
    for (const GuildActivityEntry& entry : guild.recentActivity) {
        if (rows >= maxActivityRows) break;
        const Widget row = activityList.AddTemplate(activityRowPrefab);
        if (!row) break;
        // The bold name is markup; what players wrote is not, whatever brackets it holds.
        if (auto* view = row->GetComponent<ActivityRowView>()) {
            view->Setup({IconFor(entry.kind), "<b>" + EscapeMarkup(entry.actor) + "</b> " + EscapeMarkup(entry.message),
                         RelativeTime(entry.utc)});
        }
        _spawned.push_back(row);
        ++rows;
    }
    return rows;
}

bool QVGuildHomeController::IsLocalPlayerLeader(const GuildRecord& guild, const PlayerProfile* profile) {
    // Without a profile nobody can be matched to the roster, so the leader's buttons stay locked.
    if (!profile) return false;
    const auto backend = GuildManager::Backend();
    return GuildViewRules::IsShownLeader(guild, profile->playerId, profile->displayName,
                                         backend && backend->IsOffline());
}

// Shared with the prototype guild home, which passes its own parts. Buttons and lock chips follow
// the role in any case; the backgrounds change only when all three sprite names are set, so that a
// locked look can also be undone.
void ApplyGuildHomeRoleLock(bool leader, const GuildHomeRoleLockParts& parts) {
    Interactable(parts.inviteButton, leader);
    Interactable(parts.settingsButton, leader);
    parts.inviteLockChip.Active(!leader);
    parts.settingsLockChip.Active(!leader);
    if (parts.inviteBgNormal.empty() || parts.settingsBgNormal.empty() || parts.actionBgLocked.empty()) return;
    if (parts.inviteBg) Widget(parts.inviteBg).Sliced(leader ? parts.inviteBgNormal : parts.actionBgLocked);
    if (parts.settingsBg) Widget(parts.settingsBg).Sliced(leader ? parts.settingsBgNormal : parts.actionBgLocked);
}

void QVGuildHomeController::ApplyRoleLock(bool leader) {
    ApplyGuildHomeRoleLock(leader, {inviteButton, settingsButton, inviteLockChip, settingsLockChip, inviteBg,
                                    settingsBg, inviteBgNormal, settingsBgNormal, actionBgLocked});
}

bool QVGuildHomeController::IsOnline(const std::string& utc) const {
    const auto seen = DateTime::Parse(utc);
    // An unreadable time counts as offline. The window's edge is included, and a time slightly
    // ahead of the local clock gives negative minutes and counts as online.
    return seen && (Clock::UtcNow() - *seen).TotalMinutes() <= onlineWindowMinutes;
}

// Units are cut, not rounded: 59.9 minutes reads 59m ago, 90 minutes 1h ago and 47 hours 1d ago. A
// time ahead of the clock reads Just now, and an unreadable one gives an empty string.
std::string QVGuildHomeController::RelativeTime(const std::string& utc) {
    const auto then = DateTime::Parse(utc);
    if (!then) return {};
    const TimeSpan span = Clock::UtcNow() - *then;
    if (span.TotalMinutes() < 1) return "Just now";
    if (span.TotalMinutes() < 60) return std::to_string(static_cast<int>(span.TotalMinutes())) + "m ago";
    if (span.TotalHours() < 24) return std::to_string(static_cast<int>(span.TotalHours())) + "h ago";
    return std::to_string(static_cast<int>(span.TotalDays())) + "d ago";
}

// Returns a reference to one of the controller's own strings, so it holds no longer than the
// controller does. Kinds not listed get the system icon.
const std::string& QVGuildHomeController::IconFor(GuildActivityKind kind) const {
    using enum GuildActivityKind;
    switch (kind) {
        case Created:
        case Joined: return iconJoined;
        case Donated: return iconCoins;
        case Announcement:
        case LeadershipTransferred:
        case InactivityPolicyChanged: return iconNotice;
        case LevelUp: return iconLevelUp;
        case RaidStarted:
        case RaidEnded: return iconRaid;
        case Milestone: return iconMilestone;
        default: return iconSystem;
    }
}

void QVGuildHomeController::OpenChat() {
    if (!ChatController::OpenGuild()) Toast::Show("Chat is unavailable right now.", 2.5f);
}

}  // namespace qv
