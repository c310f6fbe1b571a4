// The my-guild view: identity and progress, a summary strip, the roster, the activity feed, the actions and the
// announcement. It draws one guild record and never changes it; every change rebuilds the screen.
#include <fmt/format.h>

#include "base/clock.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "guild/rules/guild_rules.h"
#include "guild/service/guild_backend.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/guild_screen_controller.h"
#include "raid/raid_entry_preflight.h"
#include "ui/common/toast.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

constexpr Color kGoldTop{1, 0.96f, 0.78f, 1};
constexpr Color kGoldBottom{0.82f, 0.58f, 0.2f, 1};
constexpr Color kGreen{0.43f, 0.88f, 0.42f, 1};
constexpr Color kGrey{0.53f, 0.52f, 0.6f, 1};
// The feed stops after this many entries, taken in the order the record holds them, so the list
// has to put first what should be seen.
constexpr int kMaxActivityRows = 12;
// Limits the placeholder rows in the roster, not the number reported: with 18 places free the list
// shows five empty rows, while the footer under it still says 18.
constexpr int kMaxEmptySlots = 5;
// The lower band of panels starts under the summary strip and stops above the announcement, however tall the window.
constexpr float kLowerTop = 480;
// The announcement strip spans 35 to 125 units above the bottom edge, so 140 leaves a gap of 15
// between it and the lower panels. Change this together with the anchors in BuildMgChatStrip.
constexpr float kLowerBottom = 140;

Widget GoldGradient(Widget text) { return text.Gradient(kGoldTop, kGoldBottom); }

Widget LeftAligned(Widget text) {
    text.With<Text>().Edit().align = Align::Left;
    return text;
}

// Any role value other than leader or officer falls through to the soft grey of an ordinary
// member.
Color RoleColor(int role) {
    if (role == GuildMember::kLeader) return {1, 0.82f, 0.3f, 1};
    return role == GuildMember::kOfficer ? Color{0.68f, 0.84f, 1, 1} : GuildScreenController::SOFT_GRAY;
}

}  // namespace

// Gives an empty string when there is no profile, so callers that match members by name must cope
// with an empty one.
std::string GuildScreenController::LocalPlayerName() {
    const auto profile = GameServices::Player();
    return profile ? profile->displayName : std::string();
}

// Decides which controls are shown: the tappable roster rows, the last action and the EDIT button.
// Without services or a profile the answer is no, and a missing backend counts as not offline.
// Both id and display name are handed on because the rule also takes the offline flag into
// account.
bool GuildScreenController::IsLocalPlayerLeader(const GuildRecord& guild) const {
    const auto profile = GameServices::Player();
    if (!GameServices::Instance() || !profile) return false;
    const auto backend = GuildManager::Backend();
    return GuildViewRules::IsShownLeader(guild, profile->playerId, profile->displayName,
                                         backend && backend->IsOffline());
}

// The guild must not be null, as it is dereferenced at once. The roster and the announcement strip
// receive the pointer rather than a reference because their tap handlers keep a copy of it and run
// long after this call has returned.
void GuildScreenController::BuildMyGuildLayout(GuildPtr guild) {
    _selectedGuild = guild;
    const int officers = GuildRules::CountOfficers(*guild);
    BuildMgIdentity(*guild);
    BuildMgSummary(*guild, officers);
    BuildMgMembers(guild);
    BuildMgActivity(*guild);
    BuildMgActions(*guild);
    BuildMgChatStrip(guild);
}

// The shadow shares the panel's centre across, 40 + 1840 / 2 = 960, and sits 12 below its centre
// down, 140 + 250 / 2 = 265. Moving or resizing the panel means working both out again.
void GuildScreenController::BuildMgIdentity(const GuildRecord& g) {
    MgShadow(960, 277, 2100, 420);
    const Widget panel = Panel(_root, "IdentityPanel").Box(40, 140, 1840, 250);
    BuildMgCrest(panel, g);
    BuildMgNameAndPerks(panel, g);
    BuildMgExp(panel, g);
    BuildMgStatTiles(panel, g);
    BuildMgXpInfo(panel, g);
}

// The plate has three looks, tried in order: the relic-forge frame if its sprite is present, a
// flat dark plate for the painted look, and otherwise a sliced sprite. The emblem is drawn last,
// inset by 18, whichever plate was chosen.
void GuildScreenController::BuildMgCrest(const Widget& panel, const GuildRecord& g) {
    panel.Add("CrestGlow").Left({260, 260}, {0, 0}).Image(Radial(_crestGlowSprite, {1, 0.72f, 0.4f, 1}, 0.35f, 0));
    const Widget plate = panel.Add("CrestPlate").Left({190, 190}, {36, 0});
    std::string emblem = GetGuildEmblemSprite(&g);
    if (_rf && !_art.rfEmblemFrame.empty()) {
        plate.Image(_art.rfEmblemFrame);
        // A colour index of zero or below swaps the guild's emblem for the skull, but just within
        // the relic-forge frame, and the emblem stays if there is no skull sprite.
        if (g.emblemColorIdx <= 0) emblem = OrElse(_art.rfEmblemSkull, emblem);
    } else if (_art.usePaintedGuildUI) {
        plate.Image({0.02f, 0.02f, 0.05f, 0.55f});
    } else {
        plate.Sliced(OrElse(_art.btnBlue, _art.statBg), kWhite, CARD_DARK);
    }
    plate.Add("Emblem").Stretch(18).Icon(emblem);
}

void GuildScreenController::BuildMgNameAndPerks(const Widget& panel, const GuildRecord& g) const {
    Widget name = GoldGradient(LeftAligned(NewText(panel, g.name, 48, kWhite, true, true)));
    // Guild names vary in length, so the text may shrink from 48 to 28 to fit its 630-wide box.
    // The value tiles and summary values below use minSize for the same reason.
    name.Box(250, 22, 630, 60).With<Text>().Edit().minSize = 28;
    LeftAligned(NewText(panel, g.motto.empty() ? "No motto set." : g.motto, 26, SOFT_GRAY, false, true))
        .Box(250, 84, 640, 36);
    const Widget badge = panel.Add("LvBadge").Box(250, 130, 150, 54);
    badge.Sliced(Rf(_art.rfLevelChip, OrElse(_art.levelBadge, OrElse(_art.btnGreen, _art.statBg))), kWhite, CARD_DARK);
    NewText(badge, "Lv " + std::to_string(g.level), 28, kWhite, true).Stretch();
    LeftAligned(NewText(panel, fmt::format("+{}% Gold", g.PerkGoldBonus()), 24, kGreen, true)).Box(420, 130, 220, 27);
    LeftAligned(NewText(panel, fmt::format("+{}% Player XP", g.PerkXpBonus()), 24, kGreen, true))
        .Box(420, 158, 220, 27);
}

void GuildScreenController::BuildMgExp(const Widget& panel, const GuildRecord& g) const {
    LeftAligned(NewText(panel, "GUILD EXP", 22, CREAM_GOLD, true)).Box(900, 24, 300, 30);
    const Widget expValue = NewText(panel, Grouped(g.xp) + " / " + Grouped(g.XpForNextLevel()), 22, kWhite, true);
    expValue.Box(1430, 24, 310, 30).With<Text>().Edit().align = Align::Right;
    const Widget track = panel.Add("ExpBg").Box(900, 60, 910, 26);
    // The mask clips the fill to the shape of the track, so the fill has to be a child of it.
    track.Sliced(Rf(_art.rfExpTrack, OrElse(_art.gaugeTrack, _art.statBg)), kWhite, CARD_DARK).Mask();
    const float ratio = GuildViewRules::LevelFraction(g);
    // The track is 910 wide and the fill at most 900, starting 5 in, which leaves an equal margin
    // at both ends when full. A fraction of 0.25 gives a bar 225 wide. The 900 and the 5 depend on
    // the track's width.
    track.Add("ExpFill")
        .Left({ratio * 900, 20}, {5, 0})
        .Sliced(Rf(_art.rfExpFill, OrElse(_art.expBarFill, OrElse(_art.btnPurple, _art.statBg))), kWhite,
                {0.6f, 0.4f, 0.9f, 1});
}

void GuildScreenController::BuildMgStatTiles(const Widget& panel, const GuildRecord& g) const {
    const struct {
        const char* label;
        std::string value;
        std::string icon;
    } tiles[] = {
        {"POWER", GuildViewRules::FormatGuildPower(g, false), Rf(_art.rfIconPower, _art.trophy)},
        {"RANK", g.rank < 1 ? "UNRANKED" : "#" + Grouped(g.rank), Rf(_art.rfIconRank, _art.iconCrown)},
        {"ONLINE",
         GuildViewRules::FormatKnownCount(GuildViewRules::OnlineMemberCount(g, LocalPlayerName(), Clock::UtcNow()), g),
         Rf(_art.rfIconGlobe, _art.iconChat)},
    };
    // Tiles start at 900, 1190 and 1480, each 270 wide with a gap of 20. The bound of 3 is tied to
    // the tiles array and to the accent colours in FrameMgStatTile, so a fourth tile needs all of
    // them extended.
    for (int i = 0; i < 3; ++i) {
        const Widget tile = panel.Add(std::string("StatTile_") + tiles[i].label).Box(900 + i * 290, 108, 270, 110);
        // The relic-forge chip sprite takes the place of the inner plate, sheen and accent, and
        // its value is plain green. Without that sprite the tile gets those layers added and a
        // gold gradient on its value.
        const bool chip = _rf && !_art.rfStatChipFrame.empty();
        tile.Sliced(chip ? _art.rfStatChipFrame : OrElse(_art.barFrame, OrElse(_art.statBg, _art.cardBg)), kWhite,
                    CARD_DARK);
        if (!chip) FrameMgStatTile(tile, i);
        Icon(tile, tiles[i].icon, 48).Left({48, 48}, {18, 0});
        Widget label = LeftAligned(NewText(tile, tiles[i].label, 20, CREAM_GOLD, true));
        label.Box(80, 14, 180, 28).With<Text>().Edit().spacing = 8;
        Widget value = LeftAligned(NewText(tile, tiles[i].value, 34, chip ? kGreen : kWhite, true));
        if (!chip) GoldGradient(value);
        value.Box(80, 46, 180, 50).With<Text>().Edit().minSize = 18;
    }
}

// A framed chip: an inner plate, a sheen, a coloured accent and a glow behind the icon.
void GuildScreenController::FrameMgStatTile(const Widget& tile, int index) {
    // One colour per tile, in the order power, rank, online. The index is used unchecked and must
    // stay between 0 and 2.
    const Color accents[] = {{1, 0.78f, 0.26f, 1}, {0.78f, 0.66f, 1, 1}, {0.43f, 0.88f, 0.42f, 1}};
    tile.Add("InnerPlate").Stretch(6).Image({0.03f, 0.02f, 0.07f, 0.45f});
    tile.Add("Sheen").Stretch(6).Image(BtnSheen());
    tile.Add("Accent").AlongLeft(4, 6, 14).Image(accents[index]);
    tile.Add("IconGlow").Left({76, 76}, {4, 0}).Image("ui/glow", accents[index].WithAlpha(0.22f));
}

void GuildScreenController::BuildMgXpInfo(const Widget& panel, const GuildRecord& g) {
    // Zero or less means the guild already has enough for the next level, and the toast then says
    // so instead of giving a remainder. With 250 still to earn at level 4 it reads "(250 to Lv
    // 5)".
    const int64_t need = g.XpForNextLevel() - g.xp;
    // The text is put together now and copied into the tap handler, so the handler does not refer
    // back to the record, and a tap shows the figures from when the screen was built.
    const std::string toast = fmt::format(
        "Guild XP {}/{}{}Defeat the guild raid boss to earn more.", g.xp, int64_t{g.level} * 1000,
        need < 1 ? std::string(" - ready to level up. ") : fmt::format(" ({} to Lv {}). ", need, g.level + 1));
    panel.Add("XpInfo")
        .TopRight({52, 52}, {-16, -16})
        .Icon(OrElse(_art.iconInfo, "ui/button_info"))
        .Button(this, [toast] { Toast::Show(toast, 2.5f); });
}

void GuildScreenController::BuildMgSummary(const GuildRecord& g, int officers) {
    const Widget strip = Panel(_root, "SummaryStrip").Box(40, 400, 1840, 70);
    const struct {
        const char* label;
        std::string value;
        std::string icon;
    } items[] = {
        {"MEMBERS", fmt::format("{}/{}", g.memberCount, g.EffectiveCapacity()), Rf(_art.rfIconUsers, _art.flagSmall)},
        {"LEADER", g.leaderName.empty() ? "-" : g.leaderName, Rf(_art.rfIconCrown, _art.iconCrown)},
        {"OFFICERS", GuildViewRules::FormatKnownCount(officers, g), Rf(_art.rfIconOfficer, _art.iconShield)},
    };
    for (int i = 0; i < 3; ++i) {
        // The three items start at 40, 650 and 1260, and the last ends at 1820, inside the
        // 1840-wide strip. Another item would not fit without a smaller step.
        const Widget item = strip.Add(std::string("Summary_") + items[i].label).Box(40 + i * 610, 8, 560, 54);
        Icon(item, items[i].icon, 40).Left({40, 40}, {0, 0});
        LeftAligned(NewText(item, items[i].label, 22, CREAM_GOLD, true)).Box(52, 0, 160, 54);
        Widget value = GoldGradient(LeftAligned(NewText(item, items[i].value, 28, kWhite, true, true)));
        value.Box(216, 0, 340, 54).With<Text>().Edit().minSize = 18;
    }
}

// Rows go into the scroll list in a fixed order: applicants, then members, then either one notice
// about missing profiles or a few free slots. The header and footer use the record's member count,
// which can be higher than the number of profiles in the list.
void GuildScreenController::BuildMgMembers(const GuildPtr& guild) {
    const GuildRecord& g = *guild;
    // These figures follow the rule in MgTitledPanel: the panel runs from 40 to 860 on a 1920-wide
    // canvas, so its centre is 450 and its shadow 820 + 220 = 1040 wide.
    MgLowerShadow(450, 1040);
    const Widget panel = Panel(_root, "MembersPanel").Pivot({0, 1}).Stretch({40, kLowerTop, 1060, kLowerBottom});
    MgHeaderGlow(panel);
    GoldGradient(LeftAligned(NewText(panel, "MEMBERS", 30, kWhite, true))).Box(28, 14, 300, 40);
    const Widget count =
        NewText(panel, fmt::format("{}/{}", g.memberCount, g.EffectiveCapacity()), 26, CREAM_GOLD, true);
    count.Box(560, 14, 230, 40).With<Text>().Edit().align = Align::Right;
    MgUnderline(panel, -60, 24);
    const char* classicHeaders[] = {"Name", "Role", "Power", "Status"};
    const char* relicForgeHeaders[] = {"PLAYER", "RANK", "POWER", "STATUS"};
    const char* const* headers = _rf ? relicForgeHeaders : classicHeaders;
    // The header positions are the row columns plus 20, because the scroll region is inset by 20
    // from the panel while the headers are not: 60, 310, 480 and 600 within a row become 80, 330,
    // 500 and 620 here. Move a column in both places.
    const float columns[] = {80, 330, 500, 620};
    for (int i = 0; i < 4; ++i)
        LeftAligned(NewText(panel, headers[i], 20, SOFT_GRAY, true)).Box(columns[i], 66, 160, 28);

    const Widget content = BuildScrollView(panel.Add("RowsRegion").Stretch({20, 100, 20, 56}), 12, {0, 8});
    // This ordered list is local to the method. MakeMemberRow gets pointers into it, which are
    // valid during the build but not when a row is tapped later.
    const std::vector<GuildMember> members = GuildViewRules::RosterOrder(g.members);
    // The service sends applications only to those who may review them.
    for (const GuildApplicant& applicant : g.pendingApplicants) MakeApplicantRow(content, applicant);
    for (const GuildMember& member : members) MakeMemberRow(content, &member, guild);
    // The reported count is held between zero and the capacity before it is compared with the
    // list. std::clamp needs a capacity that is not negative.
    const int shown = std::clamp(std::max(0, g.memberCount), 0, g.EffectiveCapacity());
    // With a count of 20, a capacity of 30 and 17 profiles received, three are missing. If the
    // list is longer than the count, the result is negative and the free-slot branch runs.
    const int missing = shown - static_cast<int>(members.size());
    // Free slots are left out when profiles are missing; otherwise places that are really taken
    // would look available in the list.
    if (missing >= 1) {
        const Widget row = content.Add("UnavailableRosterProfiles").Preferred({-1, 58}).Image(MG_ROW);
        Icon(row, _art.iconInfo, 32).Left({32, 32}, {16, 0});
        LeftAligned(NewText(row,
                            missing == 1 ? "1 member profile unavailable"
                                         : fmt::format("{} member profiles unavailable", missing),
                            24, SOFT_GRAY, false))
            .Stretch({64, 0, 8, 0});
    } else {
        // The loop draws nothing if the list already fills or exceeds the capacity, since free is
        // then zero or negative. At capacity 30, 27 members give three empty rows and 12 members
        // give five.
        const int free = g.EffectiveCapacity() - static_cast<int>(members.size());
        for (int i = 0; i < std::min(kMaxEmptySlots, free); ++i) MakeMemberRow(content, nullptr, nullptr);
    }
    // Open places are worked out from the reported count, not from the listed rows, so missing
    // profiles still count as taken: 29 of 30 reads "1 Open Slot" even if fewer names arrived.
    const int open = std::max(0, g.EffectiveCapacity() - shown);
    const std::string slots =
        g.IsFull() ? "Guild roster is full" : fmt::format("{} Open Slot{}", open, open == 1 ? "" : "s");
    NewText(panel, slots, 22, kGreen, true).AlongBottom(40, 10);
    if (_rf && !g.IsFull() && !_art.rfIconUsersGreen.empty()) {
        panel.Add("OpenSlotsIcon").Bottom({30, 30}, {-130, 15}).Icon(_art.rfIconUsersGreen);
    }
}

// A null member stands for a free slot, drawn with placeholder text and no tap handler. The
// pointer is used during this call and not kept.
void GuildScreenController::MakeMemberRow(const Widget& content, const GuildMember* member, const GuildPtr& guild) {
    const bool empty = member == nullptr;
    const std::string name = empty ? "Empty Slot" : IsBlank(member->name) ? "Unknown member" : member->name;
    const bool leader = !empty && member->rolePriority == GuildMember::kLeader;
    const Widget row = MakeMemberRowFrame(content, name, empty, leader);
    AddMemberRowIcon(row, empty, leader);
    LeftAligned(NewText(row, name, 24, empty ? kGrey : kWhite, true, true)).Box(60, 0, 250, 58);
    if (empty) {
        LeftAligned(NewText(row, "-", 22, kGrey, false)).Box(310, 0, 160, 58);
        LeftAligned(NewText(row, "--", 22, kGrey, false)).Box(480, 0, 110, 58);
        LeftAligned(NewText(row, "Available", 22, kGrey, false)).Box(600, 0, 170, 58);
        return;
    }
    AddMemberRole(row, *member, leader);
    LeftAligned(NewText(row, member->power < 1 ? "--" : GuildViewRules::FormatCompact(member->power), 22, kWhite, true))
        .Box(480, 0, 110, 58);
    AddMemberPresence(row, *member);
    // The leader may tap another member's row for what a leader may do to them.
    if (guild && !leader && !member->playerId.empty() && IsLocalPlayerLeader(*guild)) {
        // The handler takes its own copy of the member because the pointer leads into a list that
        // is gone once the roster is built. Rows without a player id, and the leader's own row,
        // stay untappable.
        const GuildMember copy = *member;
        row.Button(this, [this, guild, copy] { ShowMemberActionPopup(guild, copy); })
            .Tints({.normal = kWhite,
                    .highlighted = {1.06f, 1.06f, 1.06f, 1},
                    .pressed = {0.84f, 0.9f, 1, 1},
                    .fadeSeconds = 0.08f});
    }
}

// A roster row's plate and the accent at its left edge, gold for the leader and grey for a free slot.
Widget GuildScreenController::MakeMemberRowFrame(const Widget& content, const std::string& name, bool empty,
                                                 bool leader) const {
    // The widget's name comes from the shown name, so it need not be unique: free slots share
    // "EmptySlot", and members with blank names share "Member_Unknown member". Don't look up a row
    // by it.
    const Widget row = content.Add(empty ? std::string("EmptySlot") : "Member_" + name).Preferred({-1, 58});
    if (leader && _art.usePaintedGuildUI) {
        row.Image({0.3f, 0.2f, 0.1f, 0.55f});
        row.Add("LeaderAccent").AlongLeft(5).Image({1, 0.78f, 0.24f, 1});
    } else if (leader) {
        row.Sliced(OrElse(_art.cardFocus, _art.cardBg), kWhite, MG_ROW);
    } else {
        row.Sliced(OrElse(_art.cardBg, _art.statBg), empty ? Color{0.6f, 0.6f, 0.7f, 0.6f} : kWhite, MG_ROW);
    }
    row.Add("Accent").AlongLeft(5).Image(empty ? kGrey : leader ? Color{1, 0.78f, 0.24f, 1} : Color{0.4f, 0.6f, 1, 1});
    return row;
}

void GuildScreenController::AddMemberRowIcon(const Widget& row, bool empty, bool leader) const {
    if (empty && _rf && !_art.rfIconPlus.empty()) {
        Icon(row, _art.rfIconPlus, 30).Left({30, 30}, {24, 0});
    } else if (empty) {
        LeftAligned(NewText(row, "+", 30, kGrey, true)).Box(28, 0, 40, 58);
    } else {
        const std::string& relicForge = leader ? _art.rfIconCrown : _art.rfIconUser;
        Icon(row, Rf(relicForge, OrElse(_art.iconAvatar, "glyph/user")), 34).Left({34, 34}, {22, 0});
    }
}

// The role as a relic-forge badge, or as its name after a crown or shield for the leader and the officers.
void GuildScreenController::AddMemberRole(const Widget& row, const GuildMember& member, bool leader) const {
    const Color roleColor = RoleColor(member.rolePriority);
    // Officers share the member badge, so in this look the label is what tells them apart. If the
    // needed badge sprite is absent, the row falls through to the icon and coloured name below.
    const std::string& roleBadge = leader ? _art.rfBadgeLeader : _art.rfBadgeMember;
    if (_rf && !roleBadge.empty()) {
        const Widget badge = row.Add("RoleBadge").Box(306, 11, 150, 36).Sliced(roleBadge);
        NewText(badge, ToUpper(member.RoleLabel()), 18, kWhite, true).Stretch();
        return;
    }
    float roleX = 310;
    if (member.rolePriority == GuildMember::kLeader || member.rolePriority == GuildMember::kOfficer) {
        Icon(row, member.rolePriority == GuildMember::kLeader ? _art.iconCrown : _art.iconShield, 26, roleColor)
            .Left({26, 26}, {310, 0});
        // Moves the label past the icon: 310 plus its width of 26 plus a gap of 6. Ordinary
        // members have no icon and keep the label at 310.
        roleX = 342;
    }
    LeftAligned(NewText(row, member.RoleLabel(), 22, roleColor, true)).Box(roleX, 0, 150, 58);
}

void GuildScreenController::AddMemberPresence(const Widget& row, const GuildMember& member) const {
    const bool online = GuildViewRules::MemberIsOnline(member, LocalPlayerName(), Clock::UtcNow());
    // The sprite is picked by state before it is tested, so if one of the two dots is missing,
    // just that state falls back to the tinted circle.
    const std::string& dot = online ? _art.rfDotOnline : _art.rfDotOffline;
    if (_rf && !dot.empty()) {
        row.Add("Dot").Left({12, 12}, {600, 0}).Image(dot);
    } else {
        row.Add("Dot").Left({12, 12}, {600, 0}).Image("ui/circle", online ? kGreen : kGrey);
    }
    // For a member who is offline, the time since they were last seen replaces the word; "Offline"
    // appears when that text comes back empty.
    const std::string seen = GuildViewRules::RelativeTime(member.lastSeenUtc, Clock::UtcNow());
    LeftAligned(NewText(row, online ? "Online" : OrElse(seen, "Offline"), 20, online ? kGreen : kGrey, false))
        .Box(620, 0, 150, 58);
}

// Uses the same column positions as a member row so that both kinds line up in one list; the
// applicant's level stands in the power column and the REVIEW button in the status column.
void GuildScreenController::MakeApplicantRow(const Widget& content, const GuildApplicant& applicant) {
    const std::string name = IsBlank(applicant.name) ? "Unknown player" : applicant.name;
    const Widget row = content.Add("Applicant_" + name).Preferred({-1, 58});
    row.Sliced(OrElse(_art.cardBg, _art.statBg), {1, 0.92f, 0.75f, 1}, MG_ROW);
    row.Add("Accent").AlongLeft(5).Image({0.52f, 0.92f, 0.58f, 1});
    Icon(row, OrElse(_art.iconAvatar, "glyph/user"), 34, {0.52f, 0.92f, 0.58f, 1}).Left({34, 34}, {22, 0});
    LeftAligned(NewText(row, name, 24, kWhite, true, true)).Box(60, 0, 250, 58);
    LeftAligned(NewText(row, "Applicant", 22, kGreen, true)).Box(310, 0, 150, 58);
    LeftAligned(NewText(row, fmt::format("Lv {}", applicant.playerLevel), 22, kWhite, true)).Box(480, 0, 110, 58);
    // The applicant is copied into the handler, as the reference belongs to the caller's record
    // and the tap comes later.
    MakeMiniButton(row, "REVIEW", [this, applicant] { ShowApplicationPopup(applicant); }).Right({150, 46}, {-10, 0});
}

void GuildScreenController::BuildMgActivity(const GuildRecord& g) {
    const Widget panel = MgTitledPanel("ActivityPanel", "ACTIVITY", 880, 560);
    ActivityFeed feed{.content = BuildScrollView(panel.Add("ActRegion").Stretch({16, 72, 16, 16}), 12, {0, 8})};
    // Circles are gathered just for the relic-forge look, and empty sprite names are dropped, so
    // the rows cycle through usable sprites. An empty list tells AddMgActivityRow to draw tinted
    // icons instead.
    for (const std::string& circle : _art.rfCircleBgs)
        if (_rf && !circle.empty()) feed.circles.push_back(circle);
    if (g.recentActivity.empty()) {
        AddMgActivityRow(feed, {_art.iconChat, {0.5f, 0.8f, 1, 1}}, "System", "No guild activity yet.", "");
        return;
    }
    int rows = 0;
    for (const GuildActivityEntry& entry : g.recentActivity) {
        // The test uses the count before it is raised, so entries 1 to 12 are drawn and the
        // thirteenth ends the loop.
        if (rows++ >= kMaxActivityRows) break;
        AddMgActivityRow(feed, MgActivityVisual(entry.kind), OrElse(entry.actor, "System"), entry.message,
                         GuildViewRules::RelativeTime(entry.utc, Clock::UtcNow()));
    }
}

GuildScreenController::ActivityVisual GuildScreenController::MgActivityVisual(GuildActivityKind kind) const {
    using enum GuildActivityKind;
    switch (kind) {
        case Created: return {_art.iconCrown, {1, 0.78f, 0.28f, 1}};
        case Joined: return {_art.iconAvatar, {0.52f, 0.92f, 0.58f, 1}};
        case Left: return {_art.iconAvatar, {0.86f, 0.55f, 0.55f, 1}};
        case Donated: return {_art.iconDonate, {0.5f, 0.86f, 1, 1}};
        case Announcement: return {_art.iconChat, {1, 0.82f, 0.42f, 1}};
        case LevelUp: return {_art.iconSwords, {0.78f, 0.66f, 1, 1}};
        case LeadershipTransferred: return {_art.iconCrown, {1, 0.72f, 0.2f, 1}};
        case AutoRemoved: return {_art.iconAvatar, {0.92f, 0.42f, 0.36f, 1}};
        case InactivityPolicyChanged: return {_art.iconSettings, {0.54f, 0.78f, 1, 1}};
        case ClosedForInactivity: return {_art.iconShield, {0.86f, 0.38f, 0.38f, 1}};
        // A kind without a case of its own gets the same chat icon and blue as the "No guild
        // activity yet." row, so it still draws.
        default: return {_art.iconChat, {0.5f, 0.8f, 1, 1}};
    }
}

// One entry of the feed; in the relic-forge look its icon sits on a circle, consecutive rows cycling through them.
void GuildScreenController::AddMgActivityRow(ActivityFeed& feed, const ActivityVisual& visual, const std::string& who,
                                             const std::string& message, const std::string& time) const {
    const Widget row = feed.content.Add("Act").Preferred({-1, 86}).Image(MG_ROW);
    if (!feed.circles.empty()) {
        // The counter lives in the feed, which is why the feed is passed by reference: with three
        // circles, the fourth row returns to the first. The test above keeps the modulo from
        // dividing by zero.
        row.Add("Circle").TopLeft({48, 48}, {8, -6}).Icon(feed.circles[feed.nextCircle++ % feed.circles.size()]);
        // Centres the 34-wide icon in the 48-wide circle: the margin of 7 turns 8 into 15 and -6
        // into -13. The icon is left untinted here, while the name beside it still takes the
        // entry's colour.
        Icon(row, visual.icon, 34).TopLeft({34, 34}, {15, -13});
    } else {
        Icon(row, visual.icon, 40, visual.color).TopLeft({40, 40}, {12, -10});
    }
    LeftAligned(NewText(row, who, 22, visual.color, true, true)).Box(64, 6, 300, 30);
    const Widget when = NewText(row, time, 18, kGrey, false);
    when.Box(360, 6, 150, 30).With<Text>().Edit().align = Align::Right;
    Widget text = LeftAligned(NewText(row, message, 20, kWhite, false, true));
    text.Box(64, 36, 450, 46).With<Text>().Edit().wrap = true;
}

// A panel of the lower band, with its shadow, its header and its title.
Widget GuildScreenController::MgTitledPanel(std::string_view name, std::string_view title, float x, float width) {
    MgLowerShadow(x + width / 2, width + 220);
    // The right inset is what remains of a 1920-wide canvas: x 880 with width 560 gives 480, and x
    // 1460 with width 420 gives 40. The shadow is centred on the same span and reaches 110 past
    // each side.
    const Widget panel = Panel(_root, name).Pivot({0, 1}).Stretch({x, kLowerTop, 1920 - x - width, kLowerBottom});
    MgHeaderGlow(panel);
    GoldGradient(LeftAligned(NewText(panel, title, 30, kWhite, true))).Box(28, 14, 300, 40);
    MgUnderline(panel, -60, 24);
    return panel;
}

void GuildScreenController::BuildMgActions(const GuildRecord& g) {
    const Widget panel = MgTitledPanel("ActionsPanel", "ACTIONS", 1460, 420);
    const std::array<GuildAction, 4> actions = MgActionsFor(IsLocalPlayerLeader(g));
    // The relic-forge buttons are taller, with a caption under the label.
    const float height = _rf ? 88 : 62, gap = _rf ? 8 : 14, top = _rf ? 76 : 84;
    for (int i = 0; i < 4; ++i) {
        const float y = top + i * (height + gap);
        const Widget button = panel.Add(std::string("Action_") + actions[i].label).Box(24, y, 372, height);
        // Chosen by position, so the raid has to stay first in MgActionsFor for the glow to be
        // behind the right button.
        if (i == 0) AddMgRaidGlow(panel, y);
        BuildMgActionButton(button, actions[i], height);
    }
}

// The raid first, then the level rewards and the chat; last the leader's options, or for anyone else the way out.
std::array<GuildScreenController::GuildAction, 4> GuildScreenController::MgActionsFor(bool leader) {
    // The last place holds one of two actions, so a leader sees no LEAVE GUILD button in this
    // panel. The count of four is fixed by the return type and by the loop in BuildMgActions.
    return {
        GuildAction{"GUILD RAID", "Challenge together, earn rewards", Rf(_art.rfBtnRaid, _art.btnRed),
                    Rf(_art.rfIconRaidSwords, _art.iconSwords),
                    [] { RaidEntryPreflight::OpenLobby("guild_screen", "GuildRaid"); }},
        GuildAction{"LEVEL REWARDS", "View guild level rewards", Rf(_art.rfBtnRewards, _art.btnGreen),
                    Rf(_art.rfIconRewardCoin, _art.iconInfo), [this] { ShowDonatePopup(); }},
        GuildAction{"GUILD CHAT", "Chat with guild members", Rf(_art.rfBtnChat, _art.btnBlue),
                    Rf(_art.rfIconChat, _art.iconChat), [this] { OpenGuildChat(); }},
        leader ? GuildAction{"GUILD OPTIONS", "Announcement, settings and more", Rf(_art.rfBtnRaid, _art.btnBlue),
                             Rf(_art.rfIconCrown, _art.iconCrown), [this] { ShowManagePopup(); }}
               : GuildAction{"LEAVE GUILD", "Leave the guild", Rf(_art.rfBtnLeave, _art.btnRed),
                             Rf(_art.rfIconLeave, _art.iconShield), [this] { ShowLeaveGuildPopup(); }},
    };
}

// A slow pulse behind the raid's button, which leads the list.
void GuildScreenController::AddMgRaidGlow(const Widget& panel, float y) {
    const Widget glow = panel.Add("RaidGlow").Box(4, y - 16, 412, 94).Image("ui/glow", {1, 0.55f, 0.3f, 0.4f});
    UIGentlePulse& pulse = glow.With<UIGentlePulse>();
    pulse.scaleAmplitude = 0.05f;
    pulse.speed = 1.5f;
    // The glow is added after the button it belongs to, so it has to be sent to the back or it
    // would cover it.
    glow.ToBack();
}

void GuildScreenController::BuildMgActionButton(const Widget& button, const GuildAction& action, float height) {
    const Color tint = _art.usePaintedGuildUI ? Color{0.72f, 0.76f, 0.84f, 0.86f} : kWhite;
    button.Sliced(OrElse(action.sprite, OrElse(_art.btnBlue, OrElse(_art.btnDark, _art.cardBg))), tint, CARD_DARK);
    button.Button(this, action.tap);
    if (!_art.usePaintedGuildUI) {
        button.Add("BtnSheen").Stretch(3).Image(BtnSheen());
        button.Add("IconPlate").Left({50, 50}, {10, 0}).Image({0, 0, 0, 0.3f});
    }
    Icon(button, action.icon, 40).Left({40, 40}, {15, 0});
    // With a caption, the label takes the 40 units from 10 to 50 and the caption follows from 50
    // to 78 in a button 88 high. Without one, the label's box fills the whole height.
    LeftAligned(NewText(button, action.label, 28, kWhite, true))
        .Box(76, _rf ? 10 : 0, 256, _rf ? 40 : height)
        .With<Text>()
        .Edit()
        .minSize = 18;
    if (_rf) {
        Widget caption = LeftAligned(NewText(button, action.caption, 18, {0.92f, 0.9f, 0.96f, 1}, false));
        caption.Box(76, 50, 256, 28).With<Text>().Edit().minSize = 13;
    }
    const std::string& chevron = Rf(_art.rfIconChevron, _art.iconChevron);
    if (!chevron.empty()) button.Add("Chevron").Right({30, 30}, {-14, 0}).Icon(chevron);
}

void GuildScreenController::BuildMgChatStrip(const GuildPtr& guild) {
    // Anchored to the bottom edge and stretched across it. The offsets make the strip 125 - 35 =
    // 90 high, which is why the text boxes inside are 90 high.
    const Widget strip = Panel(_root, "ChatStrip").Pivot({0, 1}).Anchors({0, 0}, {1, 0}, {40, -125, 40, 35});
    if (_rf && !_art.rfIconAnnouncement.empty()) {
        Icon(strip, _art.rfIconAnnouncement, 40).Left({40, 40}, {24, 0});
    } else {
        Icon(strip, _art.iconInfo, 40, {0.5f, 0.8f, 1, 1}).Left({40, 40}, {24, 0});
    }
    if (_rf) {
        Widget label = GoldGradient(LeftAligned(NewText(strip, "ANNOUNCEMENT :", 24, kWhite, true)));
        label.Box(76, 0, 290, 90).With<Text>().Edit().spacing = 1.5f;
    } else {
        LeftAligned(NewText(strip, "ANNOUNCEMENT", 24, CREAM_GOLD, true)).Box(76, 0, 240, 90);
    }
    Widget text = guild->announcement.empty()
                      ? NewText(strip, "No announcement yet - the guild leader can post one.", 24, SOFT_GRAY, false)
                      : NewText(strip, guild->announcement, 24, kWhite, false, true);
    // The relic-forge label is wider, so the text starts later, yet both boxes end at 1620. On a
    // 1920-wide canvas the strip is 1840 wide and EDIT starts at 1660, leaving 40 between them.
    LeftAligned(text).Box(_rf ? 372 : 320, 0, _rf ? 1248 : 1300, 90);
    if (guild->announcement.empty()) text.With<Text>().Edit().italic = true;
    if (IsLocalPlayerLeader(*guild)) {
        // The handler holds its own copy of the guild pointer, so the popup gets the record this
        // screen was built from.
        MakeMiniButton(strip, "EDIT", [this, guild] { ShowAnnouncementPopup(guild); }).Right({160, 58}, {-20, 0});
    }
}

void GuildScreenController::OpenGuildChat() {
    if (!ChatController::OpenGuild()) Toast::Show("Chat is unavailable right now.", 2.5f);
}

}  // namespace qv
