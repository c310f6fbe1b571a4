// The chat: one overlay over any scene with a global and a guild channel, opened from the main menu's community
// button and from the guild screens. Its lists belong to the account that fetched them. It has no offline form: with
// the device's own backend it says that chat needs the server.
//
// Spread over files by concern: the overlay and its drawing, and the protocol (fetches, posts, reports, blocks).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class ChatController : public Singleton<ChatController> {
public:
    enum class Channel { Global = 0, Guild = 1 };
    static constexpr float PollSeconds = 5;
    static constexpr const char* CommunityButtonName = "SubMenuCommunity";
    static constexpr const char* MenuSceneName = "MainMenu";
    static constexpr const char* BlockListKey = "chat_blocklist_v1";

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
    Channel ShownChannel() const { return _channel; }

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    void BindCommunityButton();
    void BuildOverlay();
    void BuildTabs(const Widget& top);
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

    Widget _overlay;
    Widget _panel;
    Widget _content;
    Widget _scroll;
    Widget _input;
    Widget _tabs[2];
    Widget _modMenu;
};

}  // namespace qv
