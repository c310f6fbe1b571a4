// The chat's visible half: the controller's life, the overlay with its tabs, rows and input, and the moderation menu.
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "guild/ui/chat_controller.h"
#include "menu/feedback_community_actions.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

constexpr Color kPanel{0.09f, 0.06f, 0.14f, 0.97f};
constexpr Color kGold{0.95f, 0.72f, 0.26f, 1};
constexpr Color kCream{1, 0.93f, 0.72f, 1};
constexpr Color kOwnBubble{0.24f, 0.36f, 0.62f, 1};
constexpr Color kOtherBubble{0.2f, 0.16f, 0.28f, 1};
constexpr float kScrollToNewestBelow = 0.15f;

std::string L(std::string_view key) { return LocalizationManager::Get(key); }

}  // namespace

QV_COMPONENT(ChatController);

void ChatController::Bootstrap() { EnsureInstance("[ChatController]"); }

bool ChatController::IsOpen() {
    ChatController* chat = Instance();
    return chat && chat->_overlay && chat->_overlay->IsActiveInHierarchy();
}

bool ChatController::OpenGuild() {
    ChatController* chat = Instance();
    if (!chat) return false;
    chat->Open();
    chat->SetChannel(Channel::Guild);
    return true;
}

void ChatController::OnCreate() {
    if (!ClaimInstance()) return;
    // Popups that open by themselves wait while the chat holds the screen.
    OverlayRegistry::Join(this, OverlayKind::Chat, [] { return IsOpen(); });
    Scenes::Loaded().Subscribe(this, [this](const Scene&) { BindCommunityButton(); });
    BindCommunityButton();
}

void ChatController::OnDestroy() { Close(); }

void ChatController::BindCommunityButton() {
    if (Scenes::ActiveName() != MenuSceneName) return;
    const Widget button = Scenes::Find(CommunityButtonName, Inactive::Include);
    if (!button || !button->GetComponent<Button>()) {
        Log::Warning("[ChatController] '{}' not found in {}", CommunityButtonName, MenuSceneName);
        return;
    }
    button.Button(this, [this] { Open(); });
    Log::Info("[ChatController] Wired community button.");
}

void ChatController::Open() {
    RefreshTrustedGuildIdentity();
    if (_overlay) {
        _overlay.Active(true);
        return;
    }
    BuildOverlay();
    SetChannel(Channel::Global);
    if (!_pollCo) _pollCo = StartRoutine(PollLoop());
}

void ChatController::Close() {
    ChatController* chat = Instance();
    if (!chat) return;
    chat->_pollCo.Stop();
    chat->_pollCo = {};
    chat->_overlay.Destroy();
    chat->_overlay = chat->_panel = chat->_content = chat->_scroll = chat->_input = chat->_modMenu = {};
    chat->_tabs[0] = chat->_tabs[1] = {};
    chat->_curSig.reset();
}

void ChatController::BuildOverlay() {
    _overlay = Widget::Overlay("ChatOverlay", 1000);
    _overlay.Add("Backdrop").Stretch().Image({0, 0, 0, 0.5f}).TapArea(this, [] { Close(); });
    const Widget safe = _overlay.Add("SafeArea").Stretch();
    _panel = safe.Add("ChatPanel").Centered({1460, 1260}).Scale(0.61f).Sliced("ui/popup", kWhite, kPanel).CatchTaps();
    _panel.Add("Trim").Stretch(10).Sliced("ui/outline_thin", {kGold.r, kGold.g, kGold.b, 0.35f});

    const Widget top = _panel.Add("Top").AlongTop(370);
    top.Add("Title").AlongTop(90, -30).Text(L("community.title"),
                                            {.size = 64, .bold = true, .color = kCream, .font = "font/display"});
    const Widget band = top.Add("CommunityBand").Top({1300, 100}, {0, -130});
    const struct {
        const char* name;
        const char* key;
        float x;
        void (*open)(const std::string&, const std::string&);
    } actions[] = {{"JoinDiscordButton", "community_feedback.join", -245, &FeedbackCommunityActions::OpenDiscord},
                   {"SendFeedbackButton", "community_feedback.send", 245, &FeedbackCommunityActions::OpenFeedback}};
    for (const auto& action : actions) {
        const auto open = action.open;
        band.Add(action.name)
            .Centered({450, 88}, {action.x, 0})
            .Button("ui/button_bluegray", this,
                    [open] {
                        AudioManager::PlayButtonClick();
                        open("community_chat", "");
                    })
            .Label(L(action.key), {.size = 34, .bold = true, .minSize = 20, .wrap = false});
    }
    BuildTabs(top);

    _scroll = _panel.Add("Middle_ScrollRect").Stretch({52, 370, 52, 150});
    _scroll.Sliced("ui/inset", kWhite, {0.05f, 0.03f, 0.08f, 1});
    _content =
        _scroll.ScrollContent().Column({.spacing = 14, .padding = {16, 16}, .controlWidth = true, .expandWidth = true});
    _content.FitHeight();

    const Widget bottom = _panel.Add("Bottom").AlongBottom(150);
    bottom.Add("Icon_Back").Left({110, 110}, {40, 0}).Icon("ui/button_back").Button(this, [] { Close(); });
    _input = bottom.Add("InputField_02").Centered({1030, 100}, {-20, 0}).Sliced("ui/inset", kWhite, kOtherBubble);
    InputOptions options{.placeholder = L("community.message_placeholder"), .limit = 240};
    options.style = {.size = 34, .align = Align::Left, .wrap = false, .literal = true};
    _input.InputField(options);
    Ref<qv::InputField> field = _input;
    field->OnSubmit().Subscribe(this, [this](const std::string&) { OnSend(); });
    bottom.Add("Button_01_s_Sky")
        .Right({200, 100}, {-40, 0})
        .Button("ui/button_blue", this, &ChatController::OnSend)
        .Label("SEND", {.size = 34, .bold = true});

    // The device's own backend has no chat to talk to: say so rather than show a channel whose every post fails.
    if (GameServices::IsOffline()) {
        _input.Interactable(false);
        bottom["Button_01_s_Sky"].Interactable(false);
    }
}

void ChatController::BuildTabs(const Widget& top) {
    const Widget bar = top.Add("TabMenu_Middle_01").Top({1300, 96}, {0, -250});
    bar.Row({.spacing = 12, .controlWidth = true, .controlHeight = true, .expandWidth = true, .expandHeight = true});
    const char* keys[] = {"community.global", "community.guild"};
    const char* labels[] = {"Global", "Guild"};
    for (int i = 0; i < 2; ++i) {
        const Channel channel = static_cast<Channel>(i);
        _tabs[i] = bar.Add(std::string("Tab_") + labels[i]).Flexible({1, 1});
        _tabs[i].Add("Glow").Stretch(-8).Sliced("ui/glow_box", {kGold.r, kGold.g, kGold.b, 0.5f});
        _tabs[i].Sliced("ui/tab_off").Button(this, [this, channel] { SetChannel(channel); });
        _tabs[i].Label(L(keys[i]), {.size = 36, .bold = true});
    }
}

void ChatController::SetChannel(Channel channel) {
    _channel = channel;
    _forceNextNonEmptyScroll = true;
    for (int i = 0; i < 2; ++i) {
        if (!_tabs[i]) continue;
        const bool on = i == static_cast<int>(channel);
        _tabs[i].Sliced(on ? "ui/tab_on" : "ui/tab_off").Group(on ? 1 : 0.92f);
        _tabs[i]["Glow"].Active(on);
        _tabs[i]["Label"].With<Text>().Edit().color = on ? Color{0.3f, 0.18f, 0.1f, 1} : kCream;
    }
    _curSig.reset();
    RenderChannel(channel);
    RequestFetch(channel);
}

void ChatController::RenderChannel(Channel channel) {
    if (!_content || channel != _channel) return;
    const std::vector<Msg> list = CachedFor(channel);
    if (_forceNextNonEmptyScroll && !list.empty()) {
        _forceNextNonEmptyScroll = false;
        _forceScrollNext = true;
    }
    const std::string sig = Sig(list);
    if (_curSig && *_curSig == sig) return;
    _curSig = sig;
    RenderMessages(list);
}

void ChatController::RenderMessages(const std::vector<Msg>& list) {
    _content->DestroyChildren();
    for (const Msg& message : list) {
        if (!message.own && IsBlocked(message.playerId)) continue;
        if (message.kind == 1) {
            const Widget row = _content.Add("List_JoinMessage").Preferred({-1, 90});
            row.Sliced("ui/chip", {0.3f, 0.24f, 0.4f, 1});
            row.Add("Text (TMP)").Stretch({24, 8}).Text(message.text, {.size = 30, .color = kCream});
            continue;
        }
        const Widget row = _content.Add(message.own ? "List" : "List (2)").Preferred({-1, 150});
        const Align side = message.own ? Align::Right : Align::Left;
        const Widget nameTime = row.Add("NameTime").AlongTop(44);
        const Widget name = nameTime.Add("Text_Name")
                                .Stretch({12, 0})
                                .Text(message.name, {.size = 30,
                                                     .bold = true,
                                                     .color = message.own ? kCream : kGold,
                                                     .align = side,
                                                     .wrap = false,
                                                     .literal = true});
        nameTime.Add("Text_Time")
            .Stretch({12, 0})
            .Text(message.time,
                  {.size = 24, .color = {0.7f, 0.66f, 0.8f, 1}, .align = message.own ? Align::Left : Align::Right});
        const Widget bubble = row.Add(message.own ? "BubbleFrame_03" : "BubbleFrame_02_Gray")
                                  .Stretch({message.own ? 160.0f : 0.0f, 48, message.own ? 0.0f : 160.0f, 0})
                                  .Sliced("ui/bubble", message.own ? kOwnBubble : kOtherBubble);
        bubble.Add("Text (TMP)")
            .Stretch({24, 10})
            .Text(message.text, {.size = 30, .align = side, .minSize = 20, .maxLines = 3, .literal = true});
        if (!message.own && !message.playerId.empty()) {
            const Msg copy = message;
            name.Image({1, 1, 1, 0.01f}).TapArea(this, [this, copy] { ShowModMenu(copy); });
        }
    }
    const bool atBottom = !_scroll || _scroll.With<ScrollView>().NormalizedPosition() <= kScrollToNewestBelow;
    if (std::exchange(_forceScrollNext, false) || atBottom) StartRoutine(ScrollToNewest());
}

Routine ChatController::ScrollToNewest() {
    co_await NextFrame();
    if (_scroll && IsActiveAndEnabled()) _scroll.With<ScrollView>().SetNormalizedPosition(0);
}

void ChatController::Update() {
    if (!_overlay || !GameServices::IsOffline() || !_content) return;
    if (_content.Find("NeedsServer")) return;
    _content->DestroyChildren();
    _content.Add("NeedsServer").Preferred({-1, 200}).Text(L("community.needs_server"), {.size = 34, .color = kCream});
}

void ChatController::ShowModMenu(Msg message) {
    HideModMenu();
    if (!_overlay) return;
    _modMenu = _overlay.Add("ChatModMenu").Stretch().Image({0, 0, 0, 0.6f}).TapArea(this, [this] { HideModMenu(); });
    const Widget box = _modMenu.Add("Panel").Centered({600, 400}).Image({0.13f, 0.11f, 0.15f, 1}).CatchTaps();
    box.Add("Name").AlongTop(80, -10).Text(OrElse(message.name, "Player"), {.size = 36, .literal = true});
    const struct {
        const char* label;
        int action;
    } buttons[] = {{"Report message", 0}, {"Block user", 1}, {"Cancel", 2}};
    for (int i = 0; i < 3; ++i) {
        const int action = buttons[i].action;
        box.Add(buttons[i].label)
            .Top({500, 80}, {0, -100 - i * 96.0f})
            .Image({0.24f, 0.21f, 0.28f, 1})
            .Button(this,
                    [this, action, message] {
                        HideModMenu();
                        if (action == 0) ReportMessage(message);
                        if (action == 1) BlockUser(message);
                    })
            .Label(buttons[i].label, {.size = 30});
    }
}

void ChatController::HideModMenu() {
    _modMenu.Destroy();
    _modMenu = {};
}

}  // namespace qv
