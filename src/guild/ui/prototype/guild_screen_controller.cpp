/*
 * Drives a guild screen made of an experience bar, a member roster, an activity feed, an
 * announcement and a set of lockable actions. The first frame sets the bar and wires the actions;
 * roster, feed and announcement change when a caller passes them in. PopulateMembers rebuilds the
 * rows and then selects the first member, and a click on a row leads back to SelectMember, which
 * repaints the highlight. Actions are told apart by key, both for the click and for changing their
 * lock.
 */
#include "guild/ui/prototype/guild_screen_controller.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "engine/ui/ui.h"

namespace qv::prototype {

QV_COMPONENT_AS(MemberRowView, "PrototypeGuildMemberRow");
QV_COMPONENT_AS(ActivityEntryView, "PrototypeGuildActivityEntry");
QV_COMPONENT_AS(GuildScreenController, "PrototypeGuildScreen");

void MemberRowView::Setup(const MemberData& data) {
    // The copy lets SetSelected tell an empty slot from a member later, when the data is no longer
    // passed in.
    _data = data;
    const bool empty = data.status == MemberStatus::Empty;
    if (memberName) {
        memberName->SetText(data.name);
        memberName->Edit().italic = empty;
        memberName->SetColor(empty ? emptyText : normalText);
    }
    roleIcon.Active(data.role == MemberRole::Leader);
    if (memberRole) {
        const char* role = data.role == MemberRole::Leader    ? "Leader"
                           : data.role == MemberRole::Officer ? "Officer"
                           : data.role == MemberRole::Member  ? "Member"
                                                              : "-";
        memberRole->SetText(empty ? "-" : role);
        memberRole->SetColor(empty ? emptyText : normalText);
    }
    if (memberPower) {
        memberPower->SetText(Grouped(data.power));
        memberPower->SetColor(empty ? emptyText : normalText);
    }
    const bool online = data.status == MemberStatus::Online;
    // An empty slot isn't Online, so it gets the offline colour and label.
    if (statusDot) statusDot->SetColor(online ? onlineColor : offlineColor);
    if (memberStatus) {
        memberStatus->SetText(online ? "Online" : "Offline");
        memberStatus->SetColor(online ? onlineColor : offlineColor);
    }
}

void MemberRowView::SetSelected(bool on) {
    rowBackground.Active(on);
    // An empty slot keeps its own text colour even when its background is lit.
    if (memberName && _data.status != MemberStatus::Empty) memberName->SetColor(on ? selectedText : normalText);
}

void MemberRowView::SetClick(Action action) {
    if (button) Widget(button).Button(this, std::move(action));
}

void ActivityEntryView::Setup(const ActivityEntry& entry) {
    const Color color = entry.system ? systemColor : playerColor;
    if (entryMarker) entryMarker->SetColor(color);
    if (entrySource) {
        entrySource->SetText(entry.source);
        entrySource->SetColor(color);
    }
    if (entryText) entryText->SetText(entry.text);
}

void GuildScreenController::OnFirstFrame() {
    SetExp(exp, false);
    WireActionButtons();
}

float GuildScreenController::ExpFill() const {
    // Both values are 64-bit, so the division runs in double and is narrowed last; a float holds
    // whole numbers exactly only up to about 16.7 million.
    return maxExp < 1 ? 0 : static_cast<float>(static_cast<double>(exp) / static_cast<double>(maxExp));
}

void GuildScreenController::SetExp(int64_t value, bool animate) {
    exp = std::clamp<int64_t>(value, 0, std::max<int64_t>(0, maxExp));
    if (expValueLabel) expValueLabel->SetText(Grouped(exp) + " / " + Grouped(maxExp));
    if (!expBarFill) return;
    if (animate && animateExp && IsActiveAndEnabled()) {
        _expAnim.Stop();
        _expAnim = StartRoutine(AnimateExp(expBarFill->FillAmount(), ExpFill()));
        return;
    }
    expBarFill->SetFillAmount(ExpFill());
}

Routine GuildScreenController::AnimateExp(float from, float to) {
    co_await Animate(std::max(animDuration, 0.0001f), [this, from, to](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        // Smoothstep, slow at both ends. A quarter of the way through, t is 0.25 and the weight
        // 0.0625 * 2.5 = 0.156; at half it is 0.5.
        if (expBarFill) expBarFill->SetFillAmount(from + (to - from) * (t * t * (3 - 2 * t)));
    });
}

void GuildScreenController::WireActionButtons() {
    for (const ActionButton& entry : actions) {
        if (entry.button) {
            // The handler outlives this loop, so it holds a copy of the key and not a reference
            // into actions.
            const std::string key = entry.key;
            entry.button->OnClick().Subscribe(this, [this, key] { OnAction(key); });
        }
        ApplyActionLock(entry);
    }
}

void GuildScreenController::OnAction(const std::string& key) { Log::Info("Guild action: {}", key); }

void GuildScreenController::ApplyActionLock(const ActionButton& entry) {
    entry.chevron.Active(!entry.locked);
    entry.lockIcon.Active(entry.locked);
    if (entry.button) entry.button->SetInteractable(!entry.locked);
    if (entry.background) {
        Color color = entry.background->GetColor();
        // Only the alpha changes, so the scene's tint stays when an action is locked and unlocked.
        color.a = entry.locked ? 0.7f : 1;
        entry.background->SetColor(color);
    }
}

void GuildScreenController::SetActionLocked(const std::string& key, bool locked) {
    for (ActionButton& entry : actions) {
        // The search goes on after a match, so entries that share a key are locked together.
        if (entry.key != key) continue;
        entry.locked = locked;
        ApplyActionLock(entry);
    }
}

void GuildScreenController::PopulateMembers(const std::vector<MemberData>& members, bool padEmptySlots) {
    for (const auto& row : _rows) Widget(row).Destroy();
    _rows.clear();
    _selected = -1;
    // With maxMembers 20, 3 members and padding, 20 rows are made and 17 read as empty slots; 22
    // members still get 22 rows.
    const int count =
        padEmptySlots ? std::max(maxMembers, static_cast<int>(members.size())) : static_cast<int>(members.size());
    for (int i = 0; i < count && memberContent && !memberRowPrefab.empty(); ++i) {
        const Widget row = memberContent.AddTemplate(memberRowPrefab);
        auto* view = row ? row->GetComponent<MemberRowView>() : nullptr;
        if (!view) continue;
        const bool real = i < static_cast<int>(members.size());
        view->Setup(real ? members[i] : MemberData{kEmptySlot, MemberRole::None, 0, MemberStatus::Empty});
        // The index counts rows made, not loop steps, because SelectMember looks it up in _rows
        // and a skipped template would shift the two apart.
        const int index = static_cast<int>(_rows.size());
        view->SetClick([this, index] { SelectMember(index); });
        _rows.emplace_back(view);
    }
    if (membersCount) membersCount->SetText(std::to_string(members.size()) + "/" + std::to_string(maxMembers));
    // -1 matches no row, so an empty guild ends with nothing highlighted even when its slots are
    // padded.
    SelectMember(members.empty() ? -1 : 0);
}

void GuildScreenController::SelectMember(int index) {
    _selected = index;
    for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
        if (_rows[i]) _rows[i]->SetSelected(i == index);
    }
}

void GuildScreenController::SetActivity(const std::vector<ActivityEntry>& entries) {
    if (!activityContent || activityEntryPrefab.empty()) return;
    activityContent->DestroyChildren();
    std::vector<ActivityEntry> shown = entries;
    if (shown.empty()) shown.push_back({"System", "Welcome to the guild! New activity will show up here.", true});
    for (const ActivityEntry& entry : shown) {
        const Widget row = activityContent.AddTemplate(activityEntryPrefab);
        if (auto* view = row ? row->GetComponent<ActivityEntryView>() : nullptr) view->Setup(entry);
    }
}

void GuildScreenController::SetAnnouncement(const std::string& text) {
    if (!announcementText) return;
    // Empty text switches to the placeholder in italics, and a later real text turns the italics
    // off again.
    announcementText->SetText(text.empty() ? emptyAnnouncement : text);
    announcementText->Edit().italic = text.empty();
}

}  // namespace qv::prototype
