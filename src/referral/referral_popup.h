// The referral screen: the player's invite code with share and copy, binding a friend's code, and the reward board of
// invited friends against the program's milestones, with a drawer from which rewards are claimed. It builds itself in
// code and draws everything from the referral service's state.
#pragma once

#include <string>
#include <vector>

#include "core/records/referral_records.h"
#include "engine/async/task.h"
#include "engine/render/sprite.h"
#include "engine/render/text/font.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "ui/common/safe_area.h"

namespace qv {

struct HeroData;

// The board part keeps little between rebuilds: the page, the selected friend and milestone, and
// the preview's own selection. The rest is read again from the service and drawn anew, so whatever
// has to outlive a rebuild must be a member here and not a value held by a board widget or its
// handler.
class ReferralPopup : public Component {
public:
    static constexpr float FrameWidth = 1380;
    static constexpr float FrameHeight = 920;

    static void Show();
    // The open screen, for tests; null when none is open.
    static ReferralPopup* Current();

    static constexpr Color Gold{1.00f, 0.82f, 0.30f, 1};
    static constexpr Color WarmWhite{0.94f, 0.92f, 0.97f, 1};
    static constexpr Color MutedText{0.72f, 0.72f, 0.82f, 1};
    static constexpr Color Emerald{0.50f, 0.91f, 0.65f, 1};
    static constexpr Color Epic{0.92f, 0.62f, 1.00f, 1};

    // One picture of a reward: a hero's portrait, or an icon.
    struct RewardVisual {
        Sprite sprite;
        // Borrowed, not owned. Null marks the visual as a plain icon, so a RewardVisual made from
        // a sprite alone, as the board does with its friends icon, answers false to IsHero.
        const HeroData* hero = nullptr;
        bool IsHero() const { return hero != nullptr; }
    };

    static bool IsComingSoonState(const ReferralProgramResult* program);
    // The result may be empty. The board then leaves an ordinary cell without a picture and gives
    // a final reward's cell the friends icon instead.
    static std::vector<RewardVisual> RewardIcons(const ReferralRewardDefinition* reward);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class Style { Normal, Bold, Italic };

    // Frame, panels and actions.
    void Build();
    void BuildFrame();
    void BuildFrameBackdrop();
    void BuildFrameHeading();
    void BuildFrameCloseButton();
    void BuildCodePanel();
    void BuildBindPanel();
    void BuildAvailabilityPanel();
    void BuildCodeInput(const Widget& parent);
    Task<> LoadInitialAsync();
    void Render();
    void RenderAvailability(bool enabled, bool loading, bool comingSoon);
    void RenderCodePanel(const ReferralProgramResult* program, bool enabled);
    void RenderBinding(const ReferralProgramResult* program, bool enabled);
    void ShareInvite();
    void CopyCode();
    void ToggleBindEditor();
    void RequestBindConfirmation();
    // The code is taken by value because a coroutine outlives the call that starts it: a reference
    // could dangle after the first suspension. ClaimAsync takes its two ids by value for the same
    // reason.
    Task<> BindAsync(std::string code);
    Task<> ClaimAsync(std::string inviteeReference, std::string milestoneId);
    void HandleInstantClaimProjectionRejected(const std::string& owner, const std::string& reference,
                                              const std::string& milestone, const std::string& message);
    Task<> RetryAsync();
    void SetFeedback(const std::string& message, bool error);
    void SetBusy(bool busy);
    void ApplySafeArea();
    void FitFrameToSafeArea();
    void Close();

    // The board.
    void RebuildProgress(bool programEnabled);
    // Both pointers may be null. A null overview goes together with previewOnly set, and the board
    // then shows rewards without friends.
    void BuildRewardBoard(const ReferralProgramResult* program, const ReferralOverviewResult* overview,
                          bool previewOnly);
    void UpdateBoardMetrics(const ReferralOverviewResult* overview, const ReferralProgramResult* program);
    void SelectBoardMilestone(const std::string& inviteeReference, const std::string& milestoneId);
    void SelectPreviewMilestone(const std::string& milestoneId);
    void SetFriendPage(int page);
    Task<> LoadNextBoardPageAsync();
    // Defined beside the board's methods; the declarations here need just the name, since they
    // take it by reference. It lives for one rebuild, so no handler may capture it.
    struct Board;
    void BuildBoardHeader(const Board& board);
    void BuildBoardRewardPreviewRow(const Board& board);
    void BuildBoardFriendRow(const Board& board, int row, const ReferralInviteeStatus& invitee);
    void BuildEmptyBoardFriendRow(const Board& board, int row);
    void BuildBoardCell(const Board& board, const Widget& parent, int column, const ReferralInviteeStatus& invitee,
                        float y);
    void BuildMilestoneProgress(const Widget& cell, float width, float height, float progress);
    void BuildBoardDetail(const Board& board);
    void BuildBoardDetailTexts(const Widget& drawer, const Board& board, const ReferralInviteeStatus& invitee,
                               const ReferralMilestoneStatus* status, const ReferralMilestoneDefinition* definition,
                               const Font& font);
    void BuildBoardRewardAction(const Widget& drawer, const Board& board, const ReferralInviteeStatus& invitee,
                                const ReferralMilestoneStatus& status, bool final, const Font& font);
    void BuildBoardPreviewDetail(const Widget& drawer, const ReferralMilestoneDefinition* definition,
                                 bool liveButEmpty);
    void BuildBoardStatusOverlay(const std::string& message);

    // Reward pictures.
    Widget BuildRewardVisual(const Widget& parent, const std::string& name, const RewardVisual& visual, Vec2 position,
                             float size, Color accent, Color tint, float window);
    Widget BuildHeroRewardMedallion(const Widget& parent, const std::string& name, const HeroData* hero,
                                    const Sprite& sprite, Vec2 position, Color accent, Color tint, float size,
                                    float window);
    Widget BuildRewardMedallion(const Widget& parent, const Sprite& sprite, Vec2 position, Color accent, float size,
                                float iconSize);
    void BuildDrawerIcons(const Widget& parent, const std::vector<RewardVisual>& visuals, Color accent);
    void BuildCellIcons(const Widget& cell, const std::vector<RewardVisual>& visuals, float width, Color accent,
                        Color tint);

    // The drawing kit.
    static void EnsureBoardAssets();
    static Font LoadFont();
    static Font DisplayFont();
    static Sprite SpriteFor(const std::string& childName);
    static Widget BuildBoardTile(const Widget& parent, const std::string& name, bool dashed, Vec2 position, Vec2 size,
                                 Color background, Color border);
    static void AddDashedBorder(const Widget& parent, float width, float height, Color color);
    static Widget AddIcon(const Widget& parent, const std::string& name, const Sprite& sprite, Vec2 position, Vec2 size,
                          Color color);
    static Widget AddText(const Widget& parent, const std::string& name, const std::string& text, const Font& font,
                          Style style, Vec2 position, Vec2 size, float fontSize, Color color);
    // The text shrinks from `maximum` towards `minimum` to fit its box. The board passes the size
    // it gave AddText as the maximum, so the two have to be changed together.
    static void ConfigureResponsiveText(const Widget& text, float minimum, float maximum, bool wrap, int maxLines);
    static void WrapDrawerLine(const Widget& line);
    static Widget AddDrawerLine(const Widget& drawer, const std::string& name, const std::string& text,
                                const Font& font, Style style, Vec2 position, Vec2 size, float fontSize, float minSize,
                                Color color);
    static Widget BuildButton(const Widget& parent, const std::string& name, const std::string& label, Vec2 position,
                              Vec2 size, const Sprite& sprite, const Font& font, float fontSize);
    static Widget BuildMetric(const Widget& parent, const std::string& name, float x, float y, const std::string& label,
                              const Font& font);
    static Sprite GreenButton();
    static Sprite BlueButton();

    // The board's pieces are children of _listContent, and a rebuild destroys them all. Nothing
    // that should stay on screen between rebuilds belongs under it.
    Widget _root, _safeArea, _frame, _listContent;
    Widget _subtitle, _codeText, _inviteLockText, _referrerText, _feedback, _codeInput;
    Widget _codePanel, _bindPanel, _availabilityPanel, _inputGroup;
    Widget _availabilityTitle, _availabilityBody, _availabilityRetry;
    Widget _shareButton, _copyButton, _useCodeButton, _bindButton;
    Widget _friendsMetric, _rewardsMetric;
    FittedScreen _fitted;
    // Set while an operation runs. Paging and loading more return at once while it is set, and the
    // board's claim, retry, share and next-page buttons read it when they are built.
    bool _busy = false;
    bool _bindEditorOpen = false;
    // Counts from zero. It may briefly exceed the last page; the next board build brings it back
    // into range before using it.
    int _friendPage = 0;
    // This and _selectedMilestoneId form one selection, because the same milestone appears in the
    // row of each friend. They are set together and cleared together; changing one alone could
    // point at a pair that no cell shows.
    std::string _selectedInviteeReference;
    std::string _selectedMilestoneId;
    // Kept apart from the pair above because a preview cell has a milestone but no friend.
    std::string _selectedPreviewMilestoneId;
    // Tells a resumed coroutine whether it is still the latest operation. An operation raises it,
    // say from 4 to 5, and remembers 5; if another has made it 6 by the time the await ends, the
    // first one stops without touching the screen.
    int _operationSerial = 0;
};

}  // namespace qv
