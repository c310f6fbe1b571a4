// The referral screen's reward board: one column per milestone, one row per invited friend, a header with paging and
// the drawer that describes the selected reward and claims it. It is built anew at every render.
#include "app/game_services.h"
#include "base/strings.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "referral/referral_manager.h"
#include "referral/referral_player_text.h"
#include "referral/referral_popup.h"
#include "referral/referral_reward_texts.h"
#include "referral/rules/referral_board.h"
#include "ui/common/localization_manager.h"
#include "ui/common/locked_button.h"

namespace qv {
namespace {

namespace B = ReferralBoard;

std::string L(std::string_view key) { return LocalizationManager::Get(key); }
// Reads the number as red, green, blue, alpha from the highest byte down: 0xF5C76142 gives 245,
// 199, 97 and 66 over 255, a gold at about 26 percent opacity. All eight digits are needed, since
// 0xFFFFFF would read as red 0 with the other three full.
Color Hex(uint32_t rgba) {
    return {((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
            (rgba & 0xFF) / 255.0f};
}
// Replaces the alpha rather than multiplying it, so the colour's own opacity is lost.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

std::string FriendName(const ReferralInviteeStatus& invitee) {
    return IsBlank(invitee.displayName) ? L("referral.friend_fallback") : invitee.displayName;
}

// The pointer leads into `columns` and is good only as long as that vector lives unchanged. Null
// means that no column has the id, which callers must handle.
const ReferralMilestoneDefinition* ColumnById(const std::vector<ReferralMilestoneDefinition>& columns,
                                              const std::string& id) {
    for (const auto& column : columns) {
        if (column.id == id) return &column;
    }
    return nullptr;
}

// The last visible friend with this reference, as the board lists them.
const ReferralInviteeStatus* FindInvitee(const std::vector<ReferralInviteeStatus>& visible,
                                         const std::string& reference) {
    const ReferralInviteeStatus* found = nullptr;
    for (const auto& invitee : visible) {
        if (invitee.inviteeReference == reference) found = &invitee;
    }
    return found;
}

}  // namespace

// What one rebuild knows, filled by BuildRewardBoard on its own stack and passed down by
// reference. It is gone once the board stands, which is why the button handlers copy the ids they
// need instead of capturing it or a column.
struct ReferralPopup::Board {
    // This and the overview are borrowed from the service and may be null; `columns` and `visible`
    // are copies made for this rebuild.
    const ReferralProgramResult* program;
    const ReferralOverviewResult* overview;
    std::vector<ReferralMilestoneDefinition> columns;
    // The friends of the current page only, at most VisibleFriendRows of them. Pointers to a
    // friend or its statuses during the rebuild lead into these copies.
    std::vector<ReferralInviteeStatus> visible;
    B::Geometry geometry;
    // No friend data could be used: the program is off, the first load is still running, or the
    // overview failed.
    bool previewOnly;
    // Wider than previewOnly: also true when the overview loaded well but lists no friends. With
    // previewOnly false and this true, the drawer invites the player to share.
    bool rewardPreview;
    bool capReached;
    int pages;
};

// Clears the board and picks one of three forms: the live board, the reward preview with an error
// overlay, or the bare preview.
void ReferralPopup::RebuildProgress(bool programEnabled) {
    if (!_listContent) return;
    _listContent->DestroyChildren();
    const ReferralOverviewResult* overview = ReferralManager::Overview();
    const ReferralProgramResult* program = ReferralManager::Program();
    // A reload does not throw the player back to the preview: while loading with data already
    // loaded, the second half still holds. Only a first load, or a program that is off, falls
    // through to the bare preview at the end.
    if (programEnabled && (!ReferralManager::IsLoading() || ReferralManager::IsLoaded())) {
        if (overview && overview->success) {
            BuildRewardBoard(program, overview, false);
            return;
        }
        BuildRewardBoard(program, nullptr, true);
        const std::string error = ReferralManager::LastError();
        // Added after the board, so that the message and its retry button come on top of the
        // preview.
        BuildBoardStatusOverlay(IsBlank(error) ? L("referral.unavailable") : error);
        return;
    }
    BuildRewardBoard(program, nullptr, true);
}

// Works in a fixed order: the page is brought into range, then the visible friends are cut out,
// then the selection is settled among them, and only then is anything drawn. Headings, cells and
// drawer compare themselves with the selection members, so settling it later would highlight one
// reward and describe another.
void ReferralPopup::BuildRewardBoard(const ReferralProgramResult* program, const ReferralOverviewResult* overview,
                                     bool previewOnly) {
    Board board{.program = program, .overview = overview, .columns = B::BoardMilestones(program, overview)};
    // Without milestones the list stays empty. The code below relies on this exit, because the
    // drawer falls back to the first column.
    if (board.columns.empty()) return;
    const std::vector<ReferralInviteeStatus> none;
    // Both sides are const vectors, so this binds to one of them without copying the friends;
    // `none` exists to give the reference something to bind to.
    const std::vector<ReferralInviteeStatus>& friends = overview ? overview->invitees : none;
    // Division rounded up: if VisibleFriendRows were 4, nine friends would give (9 + 3) / 4 = 3
    // pages. No friends give 0, raised to 1, which also keeps the clamp below from getting an
    // upper bound under its lower one.
    board.pages = std::max(1, (static_cast<int>(friends.size()) + B::VisibleFriendRows - 1) / B::VisibleFriendRows);
    // Needed at each build, since the friend list may have become shorter since the page was
    // chosen.
    _friendPage = std::clamp(_friendPage, 0, board.pages - 1);
    board.capReached = B::FinalRewardCapReached(program, overview);
    board.previewOnly = previewOnly;
    board.rewardPreview = friends.empty() || previewOnly;
    const int start = _friendPage * B::VisibleFriendRows;
    const int end = std::min(static_cast<int>(friends.size()), start + B::VisibleFriendRows);
    for (int i = start; i < end; ++i) board.visible.push_back(friends[i]);
    if (board.rewardPreview) {
        _selectedPreviewMilestoneId = B::EnsurePreviewSelection(_selectedPreviewMilestoneId, board.columns);
    } else {
        // The old choice goes in and whatever comes back replaces it. It is settled among the
        // visible friends, so the drawer does not describe somebody on another page.
        const B::Selection selection = B::EnsureBoardSelection({_selectedInviteeReference, _selectedMilestoneId},
                                                               board.visible, board.columns, board.capReached);
        _selectedInviteeReference = selection.inviteeReference;
        _selectedMilestoneId = selection.milestoneId;
    }
    board.geometry = B::GeometryFor(static_cast<int>(board.columns.size()));
    BuildBoardHeader(board);
    // The board has the same number of rows whatever the data. In a preview, row 0 shows the
    // rewards and the others are empty slots. On the live board the index equals the row: with two
    // visible friends, rows 0 and 1 are theirs and the rest are empty.
    for (int row = 0; row < B::VisibleFriendRows; ++row) {
        if (board.rewardPreview && row == 0)
            BuildBoardRewardPreviewRow(board);
        else if (const int index = row - (board.rewardPreview ? 1 : 0);
                 !board.rewardPreview && index < static_cast<int>(board.visible.size()))
            BuildBoardFriendRow(board, row, board.visible[index]);
        else
            BuildEmptyBoardFriendRow(board, row);
    }
    BuildBoardDetail(board);
}

// The left tile carries the paging arrows, which are left out in a preview without friend data;
// beside it stands one heading per milestone.
void ReferralPopup::BuildBoardHeader(const Board& board) {
    const B::Geometry& g = board.geometry;
    const Font font = LoadFont();
    const Widget label = BuildBoardTile(_listContent, "FriendHeader", false, {g.labelX, 222}, {g.labelWidth, 44},
                                        Hex(0x06091BEB), Hex(0xF5C76142));
    // The 70 units taken off the width are the room of the two arrows: each is 32 wide and centred
    // 19 from its edge, so it reaches 35 units inwards.
    const Widget text = AddText(
        label, "Label", L(board.previewOnly ? "referral.rewards_preview_title" : "referral.board_friends_label"), font,
        Style::Bold, {}, {g.labelWidth - 70, 44}, 14, MutedText);
    ConfigureResponsiveText(text, 9, 14, true, 2);
    text.With<Text>().Edit().margins = {5, 0, 5, 0};
    if (!board.previewOnly) {
        const int loaded = board.overview ? static_cast<int>(board.overview->invitees.size()) : 0;
        const int pages = std::max(1, (loaded + B::VisibleFriendRows - 1) / B::VisibleFriendRows);
        const bool localNext = _friendPage + 1 < pages;
        // The service is asked for more only from the last page already in memory. Until then the
        // same arrow just turns to the next loaded page.
        const bool fetchNext = board.overview && !localNext && board.overview->hasMore;
        if (_friendPage > 0) {
            // This arrow is not disabled while an operation runs; SetFriendPage itself ignores the
            // press then.
            BuildButton(label, "PreviousPage", "\xE2\x80\xB9", {-g.labelWidth * 0.5f + 19, 0}, {32, 27}, BlueButton(),
                        font, 17)
                .Button(this, [this] { SetFriendPage(_friendPage - 1); });
        }
        if (localNext || fetchNext) {
            BuildButton(label, "NextPage", "\xE2\x80\xBA", {g.labelWidth * 0.5f - 19, 0}, {32, 27}, BlueButton(), font,
                        17)
                .Button(this,
                        [this, localNext] {
                            if (localNext)
                                SetFriendPage(_friendPage + 1);
                            else
                                (void)LoadNextBoardPageAsync();
                        })
                .Interactable(!_busy && !ReferralManager::IsLoading());
        }
    }
    for (size_t i = 0; i < board.columns.size(); ++i) {
        const ReferralMilestoneDefinition& column = board.columns[i];
        Widget heading = BuildBoardTile(_listContent, "MilestoneHeader_" + std::to_string(i), false,
                                        {g.ColumnX(static_cast<int>(i)), 222}, {g.cellWidth, 44},
                                        column.finalReward ? Hex(0x260E3BF5) : Hex(0x06091BEB),
                                        column.finalReward ? Epic : Hex(0x948CB84D));
        const Widget name =
            AddText(heading, "Label", ReferralRewardTexts::BoardMilestoneHeader(&column), DisplayFont(), Style::Bold,
                    {}, {g.cellWidth + (column.finalReward ? 28 : 12), 44}, 14, column.finalReward ? Epic : WarmWhite);
        ConfigureResponsiveText(name, 8, 14, true, 2);
        // A heading may reach into the gaps beside its cell, which its longest language needs.
        name.With<Text>().Edit().margins = {0, 0, 0, 0};
        // Headings can be pressed only in a preview. On the live board a milestone alone does not
        // say which friend is meant, so there the cells do the selecting.
        if (board.rewardPreview && !IsBlank(column.id)) {
            // Copied for the handler, because `column` belongs to the Board, which is gone by the
            // time of a press.
            const std::string id = column.id;
            heading.Button(this, [this, id] { SelectPreviewMilestone(id); });
            if (id == _selectedPreviewMilestoneId) heading.Shadow(kWhite, {0, -2});
        }
    }
}

// Takes the place of the first friend's row and shows what each milestone gives. Pressing a cell
// selects the same milestone as pressing its heading.
void ReferralPopup::BuildBoardRewardPreviewRow(const Board& board) {
    const B::Geometry& g = board.geometry;
    const float y = B::Geometry::RowY(0);
    const Widget label = BuildBoardTile(_listContent, "RewardPreviewLabel", false, {g.labelX, y}, {g.labelWidth, 59},
                                        Hex(0x1A112EF0), WithAlpha(Gold, 0.55f));
    ConfigureResponsiveText(AddText(label, "Label", L("referral.board_reward_preview"), LoadFont(), Style::Bold, {},
                                    {g.labelWidth - 18, 34}, 14, Gold),
                            9, 14, false, 1);
    for (size_t i = 0; i < board.columns.size(); ++i) {
        const ReferralMilestoneDefinition& column = board.columns[i];
        const bool selected = column.id == _selectedPreviewMilestoneId;
        Widget cell = BuildBoardTile(_listContent, "PreviewRewardCell_" + std::to_string(i), false,
                                     {g.ColumnX(static_cast<int>(i)), y}, {g.cellWidth, 59},
                                     column.finalReward ? Hex(0x2B0E40F0) : Hex(0x0B0E24F5),
                                     selected             ? kWhite
                                     : column.finalReward ? Epic
                                                          : WithAlpha(Gold, 0.42f));
        if (selected) cell.Shadow(Hex(0xFFE094E0), {0, -3});
        std::vector<RewardVisual> visuals = RewardIcons(&column.reward);
        if (visuals.empty() && column.finalReward) {
            if (Sprite friends = Assets::TryLoadSprite("Assets/Art/UI/Icons/Icon_Friends.png"))
                visuals.push_back({friends});
        }
        BuildCellIcons(cell, visuals, g.cellWidth, column.finalReward ? Epic : Gold, kWhite);
        if (!IsBlank(column.id)) {
            const std::string id = column.id;
            cell.Button(this, [this, id] { SelectPreviewMilestone(id); });
        }
    }
}

// Draws the friend's label on the left and then one cell for each column.
void ReferralPopup::BuildBoardFriendRow(const Board& board, int row, const ReferralInviteeStatus& invitee) {
    const B::Geometry& g = board.geometry;
    const float y = B::Geometry::RowY(row);
    const Widget label = BuildBoardTile(_listContent, "Friend_" + B::SafeObjectName(invitee.inviteeReference), false,
                                        {g.labelX, y}, {g.labelWidth, 59}, Hex(0x060B1DF5), Hex(0xF5C76147));
    if (Sprite friends = Assets::TryLoadSprite("Assets/Art/UI/Icons/Icon_Friends.png"))
        AddIcon(label, "FriendIcon", friends, {-g.labelWidth * 0.5f + 31, 0}, {48, 48}, kWhite);
    // The icon covers 7 to 55 units from the left edge. With this width and the shift of 23, the
    // text starts at 59 and ends 13 short of the right edge. The floor of 72 takes effect when the
    // label is narrower than 144.
    const float width = std::max(72.0f, g.labelWidth - 72);
    Widget name =
        AddText(label, "Name", FriendName(invitee), LoadFont(), Style::Bold, {23, 10}, {width, 25}, 17, WarmWhite);
    ConfigureResponsiveText(name, 10, 17, false, 1);
    name.With<Text>().Edit().align = Align::Left;
    ReferralClientSafety::ProtectPlayerText(name);
    // Negative counts are shown as zero, here and for the level.
    const int days = std::max(0, invitee.verifiedActiveDays);
    const std::string level = std::to_string(std::max(0, invitee.playerLevel));
    // One day has a sentence of its own, which is given the level alone. Zero days uses the
    // general sentence with the number 0.
    const std::string progress =
        days == 1 ? LocalizationManager::Format("referral.board_friend_progress_one_day", {level})
                  : LocalizationManager::Format("referral.board_friend_progress", {level, std::to_string(days)});
    Widget line =
        AddText(label, "Progress", progress, LoadFont(), Style::Normal, {23, -13}, {width, 22}, 13, MutedText);
    ConfigureResponsiveText(line, 9, 13, false, 1);
    line.With<Text>().Edit().align = Align::Left;
    // The cells hang on the list, not on the friend's label, because the column positions are
    // measured from the list.
    for (size_t i = 0; i < board.columns.size(); ++i)
        BuildBoardCell(board, _listContent, static_cast<int>(i), invitee, y);
}

void ReferralPopup::BuildEmptyBoardFriendRow(const Board& board, int row) {
    const B::Geometry& g = board.geometry;
    const float y = B::Geometry::RowY(row);
    const ReferralProgramResult* program = board.program;
    // An empty slot works as a share button only if the program allows inviting and there is a
    // code to send; otherwise it gets no handler and is mere decoration.
    const bool canShare = program && program->canInvite && !IsBlank(program->referralCode);
    Widget slot = BuildBoardTile(_listContent, "EmptyFriendSlot", true, {g.labelX, y}, {g.labelWidth, 59},
                                 Hex(0x0609178F), Hex(0x9E94BA3D));
    ConfigureResponsiveText(AddText(slot, "Label", L("referral.board_empty_friend_slot"), LoadFont(), Style::Bold, {},
                                    {g.labelWidth - 16, 35}, 14, MutedText),
                            9, 14, false, 1);
    if (canShare) slot.Button(this, [this] { ShareInvite(); });
    for (size_t i = 0; i < board.columns.size(); ++i) {
        const bool final = board.columns[i].finalReward;
        BuildBoardTile(_listContent, "EmptyRewardCell_" + std::to_string(i), true, {g.ColumnX(static_cast<int>(i)), y},
                       {g.cellWidth, 59}, final ? Hex(0x1C0B2B7A) : Hex(0x0506117A),
                       final ? WithAlpha(Epic, 0.25f) : Hex(0x8585A329));
    }
}

// Derives the cell's state from the friend's status, the milestone and the cap, then draws
// background, outline, pictures and corner mark from it. BuildBoardRewardAction works out the cap
// and claim rules again for the drawer, so a change to them must be made in both places.
void ReferralPopup::BuildBoardCell(const Board& board, const Widget& parent, int column,
                                   const ReferralInviteeStatus& invitee, float y) {
    const B::Geometry& g = board.geometry;
    const ReferralMilestoneDefinition& definitionColumn = board.columns[column];
    // Null when the friend has no entry for this milestone. The cell is then drawn from the
    // column's definition and cannot be pressed.
    const ReferralMilestoneStatus* status = B::FindStatusById(invitee, definitionColumn.id);
    const ReferralMilestoneDefinition* definition = B::EffectiveDefinition(status, &definitionColumn);
    const bool final = definition && definition->finalReward;
    const bool claimed = status && status->claimed;
    // The cap holds back only final rewards not yet claimed; one claimed earlier goes on showing
    // as claimed.
    const bool capBlocked = final && status && !claimed && board.capReached;
    const bool claimable = status && status->eligible && !claimed && !capBlocked;
    const ReferralMilestoneStatus* next = B::NextMilestoneStatus(&invitee, board.columns, board.capReached);
    // Compares addresses, which works because both pointers come from the same invitee object; a
    // copy of the friend in one of the calls would break it. The null check matters, as a missing
    // status would otherwise equal a missing next one.
    const bool isNext = status && next == status;
    // The first state that holds wins. A final reward that is ready to claim looks claimable
    // rather than final, and a final reward that is merely next keeps the final look, though it is
    // still lit and gets a progress bar below.
    const struct {
        uint32_t background;
        Color outline;
    } look = claimed      ? decltype(look){0x0E4D33F7, Emerald}
             : capBlocked ? decltype(look){0x1B0E29F0, WithAlpha(Epic, 0.58f)}
             : claimable  ? decltype(look){0x52380EFC, Gold}
             : final      ? decltype(look){0x2B0E40F0, Epic}
             : isNext     ? decltype(look){0x2E220EF5, Gold}
                          : decltype(look){0x060917ED, Hex(0x7A7D9E4D)};
    const bool selected =
        status && invitee.inviteeReference == _selectedInviteeReference && B::StatusId(*status) == _selectedMilestoneId;
    const float w = g.cellWidth;
    const float h = 59;
    // Selection replaces only the outline; the background goes on telling the state.
    Widget cell =
        BuildBoardTile(parent, "RewardCell_" + B::SafeObjectName(status ? B::StatusId(*status) : ""), false,
                       {g.ColumnX(column), y}, {w, h}, Hex(look.background), selected ? kWhite : look.outline);
    if (selected) cell.Shadow(Hex(0xFFFFFFE0), {0, -3});
    std::vector<RewardVisual> visuals = definition ? RewardIcons(&definition->reward) : std::vector<RewardVisual>{};
    if (visuals.empty() && final) {
        if (Sprite friends = Assets::TryLoadSprite("Assets/Art/UI/Icons/Icon_Friends.png"))
            visuals.push_back({friends});
    }
    // Pictures at full brightness mark what is claimed, claimable or being worked on. A final
    // reward blocked by the cap is dimmed like a distant one.
    const bool lit = claimed || claimable || isNext;
    BuildCellIcons(cell, visuals, w, final ? Epic : Gold, lit ? kWhite : Hex(0xA8A8BDB8));
    // At most one mark is drawn. Claimed and blocked cells share the check in the lower right
    // corner and differ by its tint; without the check's sprite a small word takes its place. A
    // claimable cell has its mark in the upper right.
    if (claimed || capBlocked) {
        const Color tint = claimed ? Emerald : Epic;
        if (Sprite check = Assets::TryLoadSprite("ui/check"))
            AddIcon(cell, "ClaimedCheck", check, {w * 0.5f - 14, 12 - h * 0.5f}, {20, 20}, tint);
        else
            ConfigureResponsiveText(AddText(cell, "ClaimedFallback", L("referral.claimed"), LoadFont(), Style::Bold,
                                            {w * 0.5f - 27, 11 - h * 0.5f}, {48, 16}, 10, tint),
                                    7, 10, false, 1);
    } else if (claimable) {
        ConfigureResponsiveText(AddText(cell, "ClaimMarker", "!", LoadFont(), Style::Bold,
                                        {w * 0.5f - 14, h * 0.5f - 12}, {22, 22}, 16, Gold),
                                10, 16, false, 1);
    } else if (isNext && definition) {
        BuildMilestoneProgress(cell, w, h, B::MilestoneProgress(&invitee, definition));
    }
    // Both ids are needed to select a cell, and SelectBoardMilestone ignores blank ones, so a cell
    // lacking either gets no handler.
    if (status && !IsBlank(invitee.inviteeReference) && !IsBlank(B::StatusId(*status))) {
        const std::string reference = invitee.inviteeReference;
        const std::string id = B::StatusId(*status);
        cell.Button(this, [this, reference, id] { SelectBoardMilestone(reference, id); })
            .Tints(
                {.normal = kWhite, .highlighted = Hex(0xFFFAEBFF), .pressed = Hex(0xC7C7DBFF), .fadeSeconds = 0.08f});
    }
}

// Draws a thin bar along the cell's lower edge. `progress` is a share from 0 to 1 and is not
// limited from above here: more than 1 would put the fill's right anchor beyond the track.
void ReferralPopup::BuildMilestoneProgress(const Widget& cell, float width, float height, float progress) {
    const Widget track = cell.Add("ProgressTrack")
                             .Centered({std::max(20.0f, width - 14), 4}, {0, -height * 0.5f + 5})
                             .Image(Hex(0x06050DE6));
    if (progress <= 0.0001f) return;
    // Progress that has begun counts as at least 2 percent: 0.005 becomes 0.02, while 0.5 stays.
    // Zero has already returned with the bare track.
    const float shown = progress < 0.02f ? 0.02f : progress;
    // The track is four units high: the fill keeps two at the ends and one above and below, so that it shows.
    track.Add("Fill").Anchors({0, 0}, {shown, 1}, {2, 1}).Image(WithAlpha(Gold, 0.96f));
}

// Fills the drawer under the rows from the selection, either as a preview or as a friend's reward
// with its claim button.
void ReferralPopup::BuildBoardDetail(const Board& board) {
    const Widget drawer =
        BuildBoardTile(_listContent, "RewardDetail", false, {0, -198}, {1170, 104}, Hex(0x09081DFB), Hex(0xF5C7617A));
    if (board.previewOnly || board.rewardPreview) {
        const ReferralMilestoneDefinition* chosen = ColumnById(board.columns, _selectedPreviewMilestoneId);
        // previewOnly implies rewardPreview, so within this branch a false previewOnly means that
        // the overview loaded and has no friends. That is the case in which the drawer offers
        // sharing.
        BuildBoardPreviewDetail(drawer, chosen ? chosen : &board.columns.front(), !board.previewOnly);
        return;
    }
    const ReferralInviteeStatus* invitee = FindInvitee(board.visible, _selectedInviteeReference);
    const ReferralMilestoneStatus* status = invitee ? B::FindStatusById(*invitee, _selectedMilestoneId) : nullptr;
    // Reached when the selection matches no visible friend or the friend has no such status. The
    // first column is previewed instead, with false because there are friends and the text about
    // having none would not fit.
    if (!status) {
        BuildBoardPreviewDetail(drawer, &board.columns.front(), false);
        return;
    }
    const ReferralMilestoneDefinition* definition =
        B::EffectiveDefinition(status, ColumnById(board.columns, _selectedMilestoneId));
    const bool final = definition && definition->finalReward;
    const Font font = LoadFont();
    std::vector<RewardVisual> visuals = definition ? RewardIcons(&definition->reward) : std::vector<RewardVisual>{};
    BuildDrawerIcons(drawer, visuals, final ? Epic : Gold);
    BuildBoardDetailTexts(drawer, board, *invitee, status, definition, font);
    BuildBoardRewardAction(drawer, board, *invitee, *status, final, font);
}

// The friend's reward as the drawer's three lines: whose reward it is, the reward, and what it asks of the friend.
void ReferralPopup::BuildBoardDetailTexts(const Widget& drawer, const Board& board,
                                          const ReferralInviteeStatus& invitee, const ReferralMilestoneStatus* status,
                                          const ReferralMilestoneDefinition* definition, const Font& font) {
    const bool final = definition && definition->finalReward;
    // Again a comparison of addresses: `status` must come from this same `invitee`, as it does in
    // BuildBoardDetail.
    const bool isNext = B::NextMilestoneStatus(&invitee, board.columns, board.capReached) == status;
    const Widget title = AddDrawerLine(
        drawer, "Title",
        LocalizationManager::Format(isNext ? "referral.board_next_reward" : "referral.board_selected_reward",
                                    {FriendName(invitee)}),
        font, Style::Bold, {-55, 34}, {700, 24}, 17, 11, Gold);
    // The title contains the friend's display name, so it gets the same treatment as the name in
    // the friend's row.
    ReferralClientSafety::ProtectPlayerText(title);
    AddDrawerLine(drawer, "Reward", ReferralRewardTexts::RewardText(definition ? &definition->reward : nullptr), font,
                  Style::Bold, {-55, 11}, {700, 24}, 15, 10, final ? Epic : Emerald);
    const std::string progress = ReferralRewardTexts::FriendProgressText(
        invitee.playerLevel, invitee.verifiedActiveDays, invitee.accountAgeDays);
    const Widget requirement = AddDrawerLine(
        drawer, "Requirement", ReferralRewardTexts::RequirementText(definition) + "  \xE2\x80\xA2  " + progress, font,
        Style::Normal, {-55, -24}, {700, 46}, 13, 9, MutedText);
    // Has to follow AddDrawerLine, which sets the line up as a single one.
    WrapDrawerLine(requirement);
}

// Claims the selected reward once the friend has earned it; the final reward waits while the cap is reached.
void ReferralPopup::BuildBoardRewardAction(const Widget& drawer, const Board& board,
                                           const ReferralInviteeStatus& invitee, const ReferralMilestoneStatus& status,
                                           bool final, const Font& font) {
    // For a final reward that is eligible and unclaimed while the cap is reached, capBlocked is
    // true and claimable false. The button is then blue and locked, is labelled with the
    // final-claimed text, and gives the matching error as its reason.
    const bool capBlocked = final && !status.claimed && board.capReached;
    const bool claimable = status.eligible && !status.claimed && !capBlocked;
    // Claimed is tested first, so that a final reward already received does not read as stopped by
    // the cap.
    const char* key = status.claimed              ? "referral.claimed"
                      : final && board.capReached ? "referral.board_final_claimed"
                      : status.eligible           ? "referral.claim"
                                                  : "referral.locked";
    // The green sprite may be missing; the blue one then serves for a claimable reward as well.
    const Sprite face = claimable && GreenButton() ? GreenButton() : BlueButton();
    const std::string reference = invitee.inviteeReference;
    // Taken when the button is built, so a press claims the reward that this drawer describes,
    // even if the selection member has changed since.
    const std::string id = _selectedMilestoneId;
    const Widget action = BuildButton(drawer, "RewardAction", L(key), {485, 0}, {180, 54}, face, font, 18)
                              .Button(this, [this, reference, id] { (void)ClaimAsync(reference, id); });
    // A pending claim for any friend holds this button back, not just one for the reward shown.
    const bool waiting = _busy || OptimisticClaimCoordinator::HasPendingReferralClaims();
    const char* why = status.claimed ? "referral.claimed"
                      : capBlocked   ? "referral.error_final_claimed"
                                     : "referral.error_milestone_locked";
    // A claimable reward that merely waits is locked without a reason. Otherwise the reason
    // follows the state: claimed, blocked by the cap, or not yet earned.
    LockedButton::Set(action, waiting || !claimable, face, claimable ? "" : L(why));
}

// Describes a milestone with no friend attached. liveButEmpty changes the body to the text about
// having no friends and lets the button share the invite; in the other cases the button is locked.
void ReferralPopup::BuildBoardPreviewDetail(const Widget& drawer, const ReferralMilestoneDefinition* definition,
                                            bool liveButEmpty) {
    const bool final = definition && definition->finalReward;
    const Font font = LoadFont();
    BuildDrawerIcons(drawer, definition ? RewardIcons(&definition->reward) : std::vector<RewardVisual>{},
                     final ? Epic : Gold);
    AddDrawerLine(drawer, "Title", L("referral.board_reward_preview"), font, Style::Bold, {-55, 34}, {700, 24}, 17, 11,
                  Gold);
    AddDrawerLine(drawer, "Reward", ReferralRewardTexts::RewardText(definition ? &definition->reward : nullptr), font,
                  Style::Bold, {-55, 11}, {700, 24}, 15, 10, final ? Epic : Emerald);
    WrapDrawerLine(AddDrawerLine(
        drawer, "Body", liveButEmpty ? L("referral.no_friends") : ReferralRewardTexts::RequirementText(definition),
        font, Style::Normal, {-55, -24}, {700, 46}, 13, 9, MutedText));
    // Read from the service because this method is not given the Board.
    const ReferralProgramResult* program = ReferralManager::Program();
    const bool canShare = liveButEmpty && program && program->canInvite && !IsBlank(program->referralCode);
    Widget action = BuildButton(drawer, "PreviewAction", L(canShare ? "referral.share" : "referral.locked"), {485, 0},
                                {180, 54}, canShare && GreenButton() ? GreenButton() : BlueButton(), font, 18);
    if (canShare) {
        action.Button(this, [this] { ShareInvite(); });
        // Sharing waits only for a running operation, so there is no reason to show.
        LockedButton::Set(action, _busy, GreenButton() ? GreenButton() : BlueButton(), "");
    } else {
        // A reward of the preview is claimed once an invited friend earns it, which no friend has yet.
        LockedButton::Set(action, true, BlueButton(),
                          L(liveButEmpty ? "referral.no_friends" : "referral.rewards_preview_intro"));
    }
}

// A line of the drawer: left-aligned on one line, shrinking down to `minSize` to fit.
Widget ReferralPopup::AddDrawerLine(const Widget& drawer, const std::string& name, const std::string& text,
                                    const Font& font, Style style, Vec2 position, Vec2 size, float fontSize,
                                    float minSize, Color color) {
    Widget line = AddText(drawer, name, text, font, style, position, size, fontSize, color);
    ConfigureResponsiveText(line, minSize, fontSize, false, 1);
    line.With<Text>().Edit().align = Align::Left;
    return line;
}

// The drawer's last line takes two lines where one would not hold it at a readable size.
void ReferralPopup::WrapDrawerLine(const Widget& line) {
    const Ref<Text> text = line;
    text->Edit().wrap = true;
    text->Edit().maxLines = 2;
}

// Lies across the middle of the preview when the overview could not be had. The text spans -430 to
// 190 and the button 250 to 440, within the tile's half width of 465; longer text shrinks and
// wraps to three lines rather than running under the button.
void ReferralPopup::BuildBoardStatusOverlay(const std::string& message) {
    const Widget overlay =
        BuildBoardTile(_listContent, "BoardStatusOverlay", false, {0, 18}, {930, 142}, Hex(0x0E0925FE), Gold);
    ConfigureResponsiveText(
        AddText(overlay, "Message", message, LoadFont(), Style::Normal, {-120, 0}, {620, 92}, 18, WarmWhite), 12, 18,
        true, 3);
    BuildButton(overlay, "RetryButton", L("referral.retry"), {345, 0}, {190, 54}, GreenButton(), LoadFont(), 18)
        .Button(this, [this] { (void)RetryAsync(); })
        .Interactable(!_busy && !ReferralManager::IsLoading());
}

// RebuildProgress does not refresh these two numbers, so a caller that has new data must call this
// as well. Nothing is written unless both widgets exist.
void ReferralPopup::UpdateBoardMetrics(const ReferralOverviewResult* overview, const ReferralProgramResult* program) {
    if (!_friendsMetric || !_rewardsMetric) return;
    _friendsMetric.SetText(B::FriendsMetric(overview));
    _rewardsMetric.SetText(B::RewardsMetric(overview, program));
}

void ReferralPopup::SelectBoardMilestone(const std::string& inviteeReference, const std::string& milestoneId) {
    if (IsBlank(inviteeReference) || IsBlank(milestoneId)) return;
    // Stored before the rebuild, because the parameters may refer to strings held by the handler
    // of the very cell that the rebuild destroys.
    _selectedInviteeReference = inviteeReference;
    _selectedMilestoneId = milestoneId;
    // Passing true is right here because these cells exist only on the live board, which is drawn
    // for an enabled program.
    RebuildProgress(true);
}

// Goes through Render and not RebuildProgress(true), since the preview is also shown while the
// program is off; claiming that it is on could bring up the error overlay instead.
void ReferralPopup::SelectPreviewMilestone(const std::string& milestoneId) {
    if (IsBlank(milestoneId)) return;
    _selectedPreviewMilestoneId = milestoneId;
    Render();
}

// Only the lower bound is applied here; BuildRewardBoard limits the page from above once it knows
// how many friends there are. The selection is dropped because its friend is not on the new page,
// and the rebuild picks another.
void ReferralPopup::SetFriendPage(int page) {
    if (_busy) return;
    _friendPage = std::max(0, page);
    _selectedInviteeReference.clear();
    _selectedMilestoneId.clear();
    RebuildProgress(true);
}

// Fetches more friends and turns to the page where the first of them stands. Both counts are taken
// around the await to tell whether anything arrived.
Task<> ReferralPopup::LoadNextBoardPageAsync() {
    if (_busy || ReferralManager::IsLoading()) co_return;
    // Asks the service for the overview at each call instead of keeping the pointer, since the
    // overview may be replaced while the load is awaited.
    const auto count = [] {
        const ReferralOverviewResult* overview = ReferralManager::Overview();
        return overview ? static_cast<int>(overview->invitees.size()) : 0;
    };
    const int before = count();
    SetBusy(true);
    const int serial = ++_operationSerial;
    const bool loaded = co_await ReferralManager::LoadMoreAsync();
    // The screen may have been destroyed or another operation begun during the wait. IsAlive is
    // tested first, before any member is read, and in both cases the busy flag is left alone, as
    // it may now belong to the newer operation.
    if (!IsAlive() || serial != _operationSerial) co_return;
    // If the overview has gone, the count is taken as unchanged, so the page and selection stay.
    const int after = ReferralManager::Overview() ? count() : before;
    if (loaded && after > before) {
        _selectedInviteeReference.clear();
        _selectedMilestoneId.clear();
        // Integer division finds the page of the first new friend. With four rows, 8 friends
        // before lead to page 2, made up of new ones; 6 before lead to page 1, where the new ones
        // fill the last two rows.
        _friendPage = before / B::VisibleFriendRows;
    }
    SetBusy(false);
    // A failed load shows the service's error or a general text. Success with new friends clears
    // the message, and success without any leaves the message as it was.
    if (!loaded) {
        const std::string error = ReferralManager::LastError();
        SetFeedback(IsBlank(error) ? L("referral.unavailable") : error, true);
    } else if (after > before) {
        SetFeedback("", false);
    }
}

}  // namespace qv
