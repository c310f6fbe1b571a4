// An older my-guild screen that shows only what its scene holds: the header, an experience bar, a roster, a feed, an
// announcement and action buttons that only log. Distinct from the live guild screen; no player route opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv::prototype {

// None is the role of padded slots and shows as a dash, as does an Empty slot whatever its role.
QV_ENUM(MemberRole, Leader, Officer, Member, None);
QV_ENUM(MemberStatus, Online, Offline, Empty);

struct MemberData {
    std::string name;
    MemberRole role = MemberRole::Member;
    int64_t power = 0;
    MemberStatus status = MemberStatus::Offline;
    QV_RECORD(name, role, power, status)
};

struct ActivityEntry {
    std::string source;
    std::string text;
    // Picks the colour of the marker and the source name, nothing else.
    bool system = false;
    QV_RECORD(source, text, system)
};

// One button of the action list. A locked entry swaps its chevron for the lock icon, dims the
// background and makes the button non-interactable.
struct ActionButton {
    // Passed to OnAction on a click and matched by SetActionLocked.
    std::string key;
    Ref<Image> background;
    Widget chevron;
    Widget lockIcon;
    Ref<Button> button;
    // The starting value is applied on the first frame; change it later through SetActionLocked,
    // since writing the field alone repaints nothing.
    bool locked = false;
    QV_RECORD(key, background, chevron, lockIcon, button, locked)
};

class MemberRowView : public Component {
public:
    // Serves as the highlight: SetSelected turns the whole widget on or off rather than changing
    // its sprite.
    Widget rowBackground;
    Widget roleIcon;
    Ref<Text> memberName, memberRole, memberPower, memberStatus;
    Ref<Image> statusDot;
    Ref<Button> button;
    Color onlineColor{0.43f, 0.87f, 0.5f, 1};
    Color offlineColor{0.36f, 0.4f, 0.48f, 1};
    Color normalText{0.91f, 0.93f, 0.99f, 1};
    Color selectedText{0.98f, 0.93f, 0.69f, 1};
    Color emptyText{0.59f, 0.66f, 0.78f, 1};
    QV_RECORD(rowBackground, roleIcon, memberName, memberRole, memberPower, statusDot, memberStatus, button,
              onlineColor, offlineColor, normalText, selectedText, emptyText)

    void Setup(const MemberData& data);
    void SetSelected(bool on);
    void SetClick(Action action);
    const MemberData& Data() const { return _data; }

private:
    // What Setup last received; its status guards the text colour in SetSelected.
    MemberData _data;
};

class ActivityEntryView : public Component {
public:
    Ref<Image> entryMarker;
    Ref<Text> entrySource, entryText;
    Color systemColor{0.35f, 0.61f, 1, 1};
    Color playerColor{0.88f, 0.71f, 0.32f, 1};
    QV_RECORD(entryMarker, entrySource, entryText, systemColor, playerColor)

    void Setup(const ActivityEntry& entry);
};

class GuildScreenController : public Component {
public:
    static constexpr const char* kEmptySlot = "Empty Slot";

    Ref<Image> guildEmblem;
    Ref<Text> guildName, levelLabel, perkGoldLabel, perkXpLabel, statPowerValue, statRankValue, statCoinsValue,
        statOnlineValue;
    Ref<Image> expBarFill;
    Ref<Text> expValueLabel;
    int64_t exp = 100;
    int64_t maxExp = 5000;
    bool animateExp = true;
    float animDuration = 0.6f;
    Widget memberScroll, memberContent;
    std::string memberRowPrefab;
    Ref<Text> membersCount;
    // The capacity shown after the slash, and the number of rows to fill up to when slots are
    // padded.
    int maxMembers = 20;
    Widget activityContent;
    std::string activityEntryPrefab;
    std::vector<ActionButton> actions;
    Ref<Text> announcementText;
    // Stands in for an empty announcement, in italics.
    std::string emptyAnnouncement = "No announcement yet - the guild leader can post one.";
    QV_RECORD(guildEmblem, guildName, levelLabel, perkGoldLabel, perkXpLabel, statPowerValue, statRankValue,
              statCoinsValue, statOnlineValue, expBarFill, expValueLabel, exp, maxExp, animateExp, animDuration,
              memberScroll, memberContent, memberRowPrefab, membersCount, maxMembers, activityContent,
              activityEntryPrefab, actions, announcementText, emptyAnnouncement)

    void SetExp(int64_t value, bool animate);
    void SetActionLocked(const std::string& key, bool locked);
    // Replaces the roster and resets the selection to the first member, or to none when members is
    // empty.
    void PopulateMembers(const std::vector<MemberData>& members, bool padEmptySlots);
    // An index into the rows as made; one outside them clears every highlight but is still stored
    // and returned by Selected.
    void SelectMember(int index);
    void SetActivity(const std::vector<ActivityEntry>& entries);
    void SetAnnouncement(const std::string& text);
    void OnAction(const std::string& key);
    int Selected() const { return _selected; }
    int RowCount() const { return static_cast<int>(_rows.size()); }

private:
    void OnFirstFrame() override;
    void WireActionButtons();
    // Static because it works on the entry alone; both the first wiring and a later change of lock
    // go through it.
    static void ApplyActionLock(const ActionButton& entry);
    float ExpFill() const;
    Routine AnimateExp(float from, float to);

    std::vector<Ref<MemberRowView>> _rows;
    // -1 while nothing is selected.
    int _selected = -1;
    RoutineHandle _expAnim;
};

}  // namespace qv::prototype
