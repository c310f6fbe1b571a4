// The chat: one overlay over any scene with a global and a guild channel, opened from the main menu's community
// button and from the guild screens. Its lists belong to the account that fetched them. It has no offline form: with
// the device's own backend it says that chat needs the server.
//
// Spread over files by concern: the overlay and its drawing, and the protocol (fetches, posts, reports, blocks).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/record.h"
#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"
#include "guild/ui/chat_guild_hall_styler.h"

namespace qv {

class ChatController : public Singleton<ChatController> {
public:
    enum class Channel { Global = 0, Guild = 1 };
    static constexpr float PollSeconds = 5;
    static constexpr const char* CommunityButtonName = "SubMenuCommunity";
    static constexpr const char* MenuSceneName = "MainMenu";
    static constexpr const char* BlockListKey = "chat_blocklist_v1";
    static constexpr const char* PanelTemplate = "ChatPanel";
    static constexpr const char* TabLabels[2] = {"Global", "Guild"};

    struct Msg {
        std::string name;
        std::string text;
        std::string time;
        bool own = false;
        int kind = 0;  // 1 for a notice row
        double ts = 0;
        std::string playerId;
        std::string id;
    };

    // What the service's chat functions answer.
    struct ChatMsgDto {
        std::string id;
        std::string playerId;
        std::string name;
        std::string text;
        double ts = 0;  // Unix milliseconds
        QV_RECORD(id, playerId, name, text, ts)
    };
    struct GetChatResult {
        bool ok = false;
        std::string error;
        std::optional<std::vector<std::optional<ChatMsgDto>>> messages;
        QV_RECORD(ok, error, messages)
    };
    struct PostChatResult {
        bool ok = false;
        std::string error;
        double mutedUntilUtc = 0;
        QV_RECORD(ok, error, mutedUntilUtc)
    };
    struct ReportChatResult {
        bool ok = false;
        std::string error;
        bool duplicate = false;
        bool autoModerated = false;
        QV_RECORD(ok, error, duplicate, autoModerated)
    };

    static void Bootstrap();
    static bool IsOpen();
    static void Close();
    // Opens on the guild channel; false when there is no chat to open.
    static bool OpenGuild();
    void Open();
    void SetChannel(Channel channel);
    void RenderChannel(Channel channel);
    void ShowModMenu(Msg message);
    void HideModMenu();

    // Protocol.
    static const char* ChannelKey(Channel channel);
    static std::string GuildId();
    static std::string MyId();
    static std::string MyName();
    void RequestFetch(Channel channel);
    void OnSend();
    void ReportMessage(Msg message);
    void BlockUser(Msg message);
    static bool IsBlocked(const std::string& playerId);
    static void AddBlocked(const std::string& playerId);
    std::vector<Msg> CachedFor(Channel channel);
    static std::string Sig(const std::vector<Msg>& list);
    // The rows of received messages, without those of blocked senders; `owner`'s own are always kept.
    static std::vector<Msg> ToMsgs(const std::vector<std::optional<ChatMsgDto>>& received, const std::string& owner);
    Channel ShownChannel() const { return _channel; }

    // Layout: the safe area as the panel may use it, and the panel's scale for a safe area of these fractions.
    static Rect SanitizeSafeArea(Rect reported, Vec2 screen);
    static float PanelScale(Vec2 safeFraction);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    void BindCommunityButton();
    bool BuildOverlay();
    void WirePanel();
    void CaptureTemplates();
    void BuildTabs();
    void BuildCommunityActions();
    void ApplyLayout();
    void ShowNeedsServer();
    void RenderMessages(const std::vector<Msg>& list);
    Routine PollLoop();
    Routine ScrollToNewest();
    Task<> Fetch(Channel channel, std::string owner);
    Task<> Post(Channel channel, std::string text, std::string owner);
    Task<> Report(Msg message, Channel channel);
    Task<> RefreshTrustedGuildIdentity();
    void HandlePostError(const std::string& code);
    void ReconcileGuildMembership();
    // The lists are the signed-in account's: another account's are dropped before anything reads them.
    void KeepListsForCurrentAccount();
    std::optional<std::vector<Msg>>& ListOf(Channel channel);

    Channel _channel = Channel::Global;
    std::optional<std::vector<Msg>> _realGlobal;
    std::optional<std::vector<Msg>> _realGuild;
    std::string _listsOwner;
    std::optional<std::string> _curSig;
    bool _forceNextNonEmptyScroll = false;
    bool _forceScrollNext = false;
    bool _guildIdentityLoading = false;
    RoutineHandle _pollCo;

    enum Template { Own, Other, Notice, Day, NewMessages };
    Widget _overlay;
    Widget _safeRoot;
    Widget _panel;
    Widget _templates[5];
    std::unique_ptr<ChatGuildHallStyler> _styler;
    Vec2 _laidOutScreen;
    Rect _laidOutSafe;
    Widget _content;
    Widget _scroll;
    Widget _input;
    Widget _tabs[2];
    Widget _modMenu;
};

}  // namespace qv
