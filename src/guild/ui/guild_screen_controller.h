// The scene "Guild": a screen built in code over a frame and the shared top bar. A player without a guild finds the
// browser of public guilds; a member finds the my-guild view. Every popup hangs under the same content root, and every
// successful guild action ends by rebuilding the whole screen.
//
// Spread over files by concern: the shell (frame, top bar, body, account scope, helpers), the browser, the my-guild
// view, the creation and level-rewards popups, and the management popups.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "engine/ui/widget.h"
#include "guild/rules/guild_records.h"
#include "guild/rules/guild_view_rules.h"
#include "guild/ui/guild_assets.h"

namespace qv {

class IGuildBackend;

class GuildScreenController : public Component {
public:
    using GuildBrowseSort = GuildViewRules::BrowseSort;
    static constexpr float BROWSE_REFRESH_SECONDS = 12.0f;

    static constexpr Color BG_PURPLE{0.16f, 0.10f, 0.22f, 1};
    static constexpr Color CARD_DARK{0.20f, 0.14f, 0.30f, 1};
    static constexpr Color CREAM_GOLD{1, 0.95f, 0.55f, 1};
    static constexpr Color SOFT_GRAY{0.75f, 0.75f, 0.85f, 1};
    static constexpr Color BUTTON_TEXT{0.30f, 0.18f, 0.10f, 1};
    static constexpr Color MG_PANEL{0.13f, 0.09f, 0.22f, 0.96f};
    static constexpr Color MG_STRIP{0.10f, 0.07f, 0.18f, 0.95f};
    static constexpr Color MG_ROW{0.17f, 0.12f, 0.26f, 1};

    // Captured before an asynchronous action; its answer is applied only while all of it is still current.
    struct GuildUiAccountScope {
        AccountFence fence;  // the service root's backend, profile and account generation
        std::shared_ptr<IGuildBackend> guildBackend;
        std::string playerId;
    };

    // Shell.
    void LoadAssets();
    void BuildScreen();
    Task<> BuildBodyAsync();
    void ApplyBackgroundMood(bool browseMode);
    void KeepTopBarOnTop();
    void KeepBrowseCreateButtonOnTop();
    void GoMainMenu();
    static std::optional<GuildUiAccountScope> CaptureGuildUiAccountScope();
    static bool GuildUiAccountScopeIsCurrent(const std::optional<GuildUiAccountScope>& scope);
    static void SetGuildModalPendingState(const Widget& action, const Widget& secondary, const Widget& input,
                                          bool pending, const std::string& idleLabel, const std::string& pendingLabel);
    Widget NewText(const Widget& parent, std::string_view text, float size, Color color, bool bold,
                   bool literal = false) const;
    void AddLabel(const Widget& parent, std::string_view text, float x, float y) const;
    std::string GetGuildEmblemSprite(const GuildRecord* guild) const;
    static int64_t GetGuildPower(const GuildRecord* guild);
    const Widget& Root() const { return _root; }
    bool IsInGuildMode() const { return _isInGuildMode; }

    // Browser.
    Task<> BuildBrowseLayout();
    void PopulateBrowseGuildList();
    void SelectGuild(GuildPtr guild);
    void BuildDetailPanel();
    void StartBrowseRefreshLoop();
    void StopBrowseRefreshLoop();
    Task<> RefreshBrowseGuildsAsync(int generation);
    void ShowBrowseMembersPopup(GuildPtr guild);

    // My-guild view.
    void BuildMyGuildLayout(GuildPtr guild);
    bool IsLocalPlayerLeader(const GuildRecord& guild) const;
    static std::string LocalPlayerName();
    void OpenGuildChat();

    // Creation and level rewards.
    void ShowCreatePopup();
    void ShowDonatePopup();

    // Management.
    void ShowAnnouncementPopup(GuildPtr guild);
    void ShowLeaveGuildPopup();
    void ShowMemberActionPopup(GuildPtr guild, GuildMember member);
    void ShowApplicationPopup(GuildApplicant applicant);
    void ShowManagePopup();

private:
    void OnCreate() override;
    void OnDestroy() override;

    // Shell pieces.
    void BuildFrame(const Widget& canvas);
    void BuildTopBar();
    Widget Modal(std::string_view name, float dimAlpha, Vec2 boxSize) const;
    // The back key closes the modal as its cancel or close button does, and waits as it does while an answer is due.
    static void CloseOnBack(const Widget& modal, const Widget& cancel);
    Widget MakeBigButton(const Widget& parent, std::string_view label, Color textColor, Action onClick) const;
    Widget MakeMiniButton(const Widget& parent, std::string_view label, Action onClick) const;
    Widget MakeInputField(const Widget& parent, std::string_view placeholder, int limit) const;
    Widget Panel(const Widget& parent, std::string_view name) const;
    // The relic-forge frame of a panel of that name, or none.
    std::string RelicForgeFrame(std::string_view name) const;
    Widget BuildScrollView(const Widget& parent, float spacing, Insets padding) const;
    Widget Icon(const Widget& parent, const std::string& sprite, float size, Color tint = kWhite) const;
    // Generated once and shared: a soft panel shade, a button sheen and a line that fades at both ends.
    static Sprite PanelGrad();
    static Sprite BtnSheen();
    static Sprite HGrad();
    // A radial fade from the centre (inner alpha) to the rim (outer alpha), made once into `cache`, which keeps it
    // whatever colour a later call asks for.
    static Sprite Radial(Sprite& cache, Color color, float innerAlpha, float outerAlpha);
    // A soft dark glow centred at (cx, cy) from the root's top-left corner, drawn before the panel it sits behind.
    void MgShadow(float cx, float cy, float w, float h);
    // The shadow under a panel of the lower band, which reaches down a tall window with its panels.
    void MgLowerShadow(float cx, float w);
    // A gold rule under a panel's title, and the bar and accent of its header.
    void MgUnderline(const Widget& panel, float y, float inset) const;
    void MgHeaderGlow(const Widget& panel) const;

    // Browser pieces.
    void BuildBrowseToolbar(const Widget& parent);
    void BuildBrowseSortBar(const Widget& parent);
    void UpdateBrowseSortVisuals();
    void BuildGuildCard(const Widget& parent, const GuildPtr& guild);
    void BuildBrowseEmptyRow(std::string_view message);
    void BuildBrowseJoinButton(const Widget& panel, const GuildPtr& guild);
    // A line of the detail panel with its icon at the left and its text wrapping beside it.
    void BuildDetailInfoRow(const Widget& panel, const std::string& icon, const std::string& text, Color color, float y,
                            float height) const;
    void BuildDetailPlaceholder();
    void BuildDetailHeader(const Widget& panel, const GuildRecord& g) const;
    void BuildDetailLevel(const Widget& panel, const GuildRecord& g) const;
    void BuildDetailMetrics(const Widget& panel, const GuildRecord& g) const;
    void BuildDetailWeekly(const Widget& panel, const GuildRecord& g) const;
    // A gauge's track and its fill to `fraction`, in the relic-forge parts where that look has them.
    void FillDetailBar(const Widget& bar, const std::string& relicTrack, const std::string& relicFill, float fraction,
                       Color fillTint) const;
    // A guild's emblem in the browser: its flag, or for the first colour the guild emblem (`large`: of the detail).
    std::string BrowseEmblem(const GuildRecord& guild, bool large) const;
    Task<> JoinAsync(GuildPtr guild);
    Routine BrowseRefreshLoop(int generation);

    // My-guild pieces.
    void BuildMgIdentity(const GuildRecord& guild);
    void BuildMgCrest(const Widget& panel, const GuildRecord& guild);
    void BuildMgNameAndPerks(const Widget& panel, const GuildRecord& guild) const;
    void BuildMgExp(const Widget& panel, const GuildRecord& guild) const;
    void BuildMgStatTiles(const Widget& panel, const GuildRecord& guild) const;
    static void FrameMgStatTile(const Widget& tile, int index);
    void BuildMgXpInfo(const Widget& panel, const GuildRecord& guild);
    void BuildMgSummary(const GuildRecord& guild, int officers);
    void BuildMgMembers(const GuildPtr& guild);
    void BuildMgActivity(const GuildRecord& guild);
    void BuildMgActions(const GuildRecord& guild);
    void BuildMgChatStrip(const GuildPtr& guild);
    void MakeMemberRow(const Widget& content, const GuildMember* member, const GuildPtr& guild);
    Widget MakeMemberRowFrame(const Widget& content, const std::string& name, bool empty, bool leader) const;
    void AddMemberRowIcon(const Widget& row, bool empty, bool leader) const;
    void AddMemberRole(const Widget& row, const GuildMember& member, bool leader) const;
    void AddMemberPresence(const Widget& row, const GuildMember& member) const;
    Widget MgTitledPanel(std::string_view name, std::string_view title, float x, float width);
    struct ActivityVisual {
        std::string icon;
        Color color;
    };
    struct ActivityFeed {
        Widget content;
        std::vector<std::string> circles;
        size_t nextCircle = 0;
    };
    ActivityVisual MgActivityVisual(GuildActivityKind kind) const;
    void AddMgActivityRow(ActivityFeed& feed, const ActivityVisual& visual, const std::string& who,
                          const std::string& message, const std::string& time) const;
    struct GuildAction {
        const char* label;
        const char* caption;
        std::string sprite;
        std::string icon;
        Action tap;
    };
    std::array<GuildAction, 4> MgActionsFor(bool leader);
    static void AddMgRaidGlow(const Widget& panel, float y);
    void BuildMgActionButton(const Widget& button, const GuildAction& action, float height);
    void MakeApplicantRow(const Widget& content, const GuildApplicant& applicant);

    // Popup flows.
    struct CreatePopupState;
    Task<> CreateAsync(std::shared_ptr<CreatePopupState> state);
    static void SetCreateInputsInteractable(const CreatePopupState& state, bool on);
    static GuildCreatePayload CreatePayloadOf(const CreatePopupState& state);
    void ShowCreateResult(CreatePopupState& state, const GuildOpResult& result, const std::string& askedName);
    static void ReopenCreatePopup(const CreatePopupState& state);
    void BuildCreateHeader(const Widget& box, const CreatePopupState& state, int64_t gems, bool notEnough) const;
    void BuildCreateFields(const Widget& box, CreatePopupState& state,
                           const std::optional<GuildCreatePayload>& saved) const;
    void BuildCreateSwatches(const Widget& box, const std::shared_ptr<CreatePopupState>& state);
    static void RedrawCreateSwatches(const CreatePopupState& state);
    void BuildCreatePrivacy(const Widget& box, const std::shared_ptr<CreatePopupState>& state);
    void RedrawCreatePrivacy(const CreatePopupState& state) const;
    void BuildCreateButtons(const Widget& box, const std::shared_ptr<CreatePopupState>& state, bool notEnough);
    struct ActionTexts;
    Task<> RunModalAction(Widget modal, Widget action, Widget secondary, Widget input, ActionTexts texts,
                          std::function<Task<GuildOpResult>()> call,
                          std::function<void(const GuildOpResult&)> onSuccess, std::shared_ptr<bool> inFlight);
    // Runs `then` once `run` has ended, while the screen and the popup are still there.
    Task<> AfterModalAction(Task<> run, Widget modal, Action then);
    static ActionTexts LeaveTexts();

    // Management pieces.
    void BuildMemberInfoCard(const Widget& box, const GuildMember& member) const;
    void BuildMemberActionButtons(const Widget& box, const Widget& modal, const Widget& note,
                                  const GuildMember& member);
    void KickMember(Widget modal, Widget kick, Widget close, const GuildMember& member, std::shared_ptr<bool> inFlight);
    struct ManagePopupState;
    void BuildManageIntro(const Widget& box) const;
    void BuildManagePolicyOptions(const Widget& box, const std::shared_ptr<ManagePopupState>& state);
    void BuildManageLifecycleNotice(const Widget& box, const GuildRecord& guild) const;
    void BuildManageButtons(const Widget& box, const Widget& modal, const std::shared_ptr<ManagePopupState>& state);
    void RefreshManagePopup(const ManagePopupState& state) const;
    void SaveManagePolicy(Widget modal, std::shared_ptr<ManagePopupState> state);
    void LeaveFromManagePopup(Widget modal, std::shared_ptr<ManagePopupState> state);

    GuildAssets _art;
    bool _hasArt = false;
    bool _rf = false;  // the relic-forge look is in use
    // The radial glows, each made at its first use.
    Sprite _bgGlowSprite, _vigSprite, _dotSprite, _crestGlowSprite, _softGlowSprite;
    // The relic-forge sprite while that look is in use and the sprite is there; else the classic one.
    const std::string& Rf(const std::string& relicForge, const std::string& classic) const {
        return _rf && !relicForge.empty() ? relicForge : classic;
    }

    Widget _root;
    Widget _backgroundImage;
    Widget _backgroundWashImage;
    Widget _topBarRoot;
    Widget _loadingPlaceholder;
    bool _isInGuildMode = false;

    std::map<std::string, Widget> _focusBorders;
    GuildPtr _selectedGuild;
    Widget _detailPanel;
    GuildBrowseSort _browseSort = GuildBrowseSort::Top;
    std::vector<GuildPtr> _browseGuilds;
    Widget _browseListContent;
    Widget _browseCreateButton;
    Widget _browseSearchInput;
    std::string _browseSearchQuery;
    RoutineHandle _browseRefreshRoutine;
    bool _browseRefreshInFlight = false;
    bool _browseLoadFailed = false;
    int _browseRefreshGeneration = 0;
    bool _joinInFlight = false;
    std::string _joiningGuildId;
    int _joinGeneration = 0;
    std::map<GuildBrowseSort, Widget> _sortButtons;
};

}  // namespace qv
