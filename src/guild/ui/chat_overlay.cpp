// The chat's visible half: the controller's life, the overlay with its tabs, rows and input, and the moderation menu.
#include <algorithm>
#include <cmath>
#include "app/app_urls.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/strings.h"

#include "engine/scene/node.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/scene_file/templates.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "guild/ui/chat_controller.h"
#include "menu/feedback_community_actions.h"
#include "ui/common/localization_manager.h"
#include "ui/common/localized_text.h"
#include "ui/common/locked_button.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

// The scroll position is 0 at the newest message. At 0.1 the reader counts as being at the end and
// new rows scroll into view; at 0.4 the list stays where it is.
constexpr float kScrollToNewestBelow = 0.15f;

// Gives the text as of now. Unlike Localize it does not follow a later change of language.
std::string L(std::string_view key) { return LocalizationManager::Get(key); }

void NoTaps(const Widget& widget) {
    if (const Ref<Graphic> graphic = widget) graphic->SetCatchesTaps(false);
}

// The first text at or below a node, hidden ones too.
Widget FirstText(const Widget& widget) {
    // Searches depth first, a parent before its children. The widget must exist, since it is
    // dereferenced at once; an empty result means that no text was found.
    if (widget->GetComponent<Text>()) return widget;
    for (Node* child : widget->Children()) {
        if (const Widget found = FirstText(Widget(child))) return found;
    }
    return {};
}

// Follows the language setting while it is shown.
void Localize(const Widget& text, const char* key) {
    if (text) text.With<LocalizedText>().SetKey(key);
}

template <class Edit>
void EditStyle(const Widget& widget, Edit edit) {
    if (const Ref<Text> text = widget) edit(text->Edit());
}

}  // namespace

QV_COMPONENT(ChatController);

void ChatController::Bootstrap() { EnsureInstance("[ChatController]"); }

// The overlay may exist and yet be hidden, so its existence alone is not enough.
bool ChatController::IsOpen() {
    ChatController* chat = Instance();
    return chat && chat->_overlay && chat->_overlay->IsActiveInHierarchy();
}

// On the first opening Open selects the global channel and the second call moves on to the
// guild's, so both channels are requested. If the overlay already exists, only the guild channel
// is.
bool ChatController::OpenGuild() {
    ChatController* chat = Instance();
    if (!chat) return false;
    chat->Open();
    chat->SetChannel(Channel::Guild);
    return true;
}

void ChatController::OnCreate() {
    // A second controller stops here, before it joins the registry or subscribes, so that the
    // handlers do not run twice.
    if (!ClaimInstance()) return;
    // Popups that open by themselves wait while the chat holds the screen.
    OverlayRegistry::Join(this, OverlayKind::Chat, [] { return IsOpen(); });
    Scenes::Loaded().Subscribe(this, [this](const Scene&) { BindCommunityButton(); });
    // The subscription covers scenes loaded later; this call covers the one that is loaded
    // already.
    BindCommunityButton();
}

void ChatController::OnDestroy() { Close(); }

void ChatController::BindCommunityButton() {
    if (Scenes::ActiveName() != MenuSceneName) return;
    // The button can sit in a closed submenu, so inactive nodes are searched too.
    const Widget button = Scenes::Find(CommunityButtonName, Inactive::Include);
    if (!button || !button->GetComponent<Button>()) {
        Log::Warning("[ChatController] '{}' not found in {}", CommunityButtonName, MenuSceneName);
        return;
    }
    button.Button(this, [this] { Open(); });
    Log::Info("[ChatController] Wired community button.");
}

// An overlay that already exists is only shown again, with its channel and typed text as they
// were. The first opening builds it, selects a channel and starts polling, in that order, because
// SetChannel works on the tabs and the list that BuildOverlay sets up. The guild identity is
// refreshed either way and not waited for.
void ChatController::Open() {
    RefreshTrustedGuildIdentity();
    if (_overlay) {
        _overlay.Active(true);
        return;
    }
    if (!BuildOverlay()) return;
    SetChannel(Channel::Global);
    // Close empties the handle, so a rebuilt overlay gets a new loop, and a running one is never
    // doubled.
    if (!_pollCo) _pollCo = StartRoutine(PollLoop());
}

// Polling stops before the widgets go. The handles are emptied because IsOpen, Open and
// ApplyLayout decide by them whether there is an overlay. The fetched lists are not touched here.
void ChatController::Close() {
    ChatController* chat = Instance();
    if (!chat) return;
    chat->_pollCo.Stop();
    chat->_pollCo = {};
    chat->_overlay.Destroy();
    chat->_overlay = chat->_safeRoot = chat->_panel = chat->_content = chat->_scroll = chat->_input = {};
    chat->_modMenu = {};
    for (Widget& row : chat->_templates) row = {};
    chat->_tabs[0] = chat->_tabs[1] = {};
    chat->_styler.reset();
    chat->_curSig.reset();
}

// Without the template nothing is created, so Open can return and try again the next time.
bool ChatController::BuildOverlay() {
    if (!Templates::Exists(PanelTemplate)) {
        Log::Error("[ChatController] The chat panel '{}' is missing", PanelTemplate);
        return false;
    }
    _overlay = Widget::Overlay("ChatOverlay", 1000);
    // A tap beside the panel closes the chat. The panel catches its own taps, or a tap on its
    // empty parts would reach this backdrop and close it too.
    _overlay.Add("Backdrop").Stretch().Image({0, 0, 0, 0.5f}).TapArea(this, [] { Close(); });
    _safeRoot = _overlay.Add("SafeArea").Stretch();
    _panel = _safeRoot.AddTemplate(PanelTemplate).Named("ChatPanel").Centered({1460, 1260}).CatchTaps();
    WirePanel();
    // The new panel has no scale yet. Were the old size kept, ApplyLayout would see an unchanged
    // screen and return early.
    _laidOutScreen = {};
    ApplyLayout();
    return true;
}

// The order matters: the row templates are taken out before the list is emptied, and the texts and
// community buttons are in place before the styler, which moves the title and recolours those
// buttons by name.
void ChatController::WirePanel() {
    _scroll = _panel.Find("Middle_ScrollRect");
    _content = _panel.Find("Middle_ScrollRect/Viewport/Content");
    // RenderMessages adds rows in the order of the list, and a reversed column would show them the
    // other way round.
    if (const Ref<ColumnLayout> column = _content; column && column->Options().reverse) column->Edit().reverse = false;
    _input = _panel.Find("Bottom/InputField_02");
    CaptureTemplates();
    // Clears the rest of the scene's sample rows. The templates survive because CaptureTemplates
    // has moved them to the panel.
    if (_content) _content->DestroyChildren();
    BuildTabs();
    Localize(_panel.Find("Top/PanelFrame_Topbar_03/Text_Title"), "community.title");
    if (const Widget send = _panel.Find("Bottom/Button_01_s_Sky")) send.Button(this, &ChatController::OnSend);
    // The game's round close in the corner, as every popup's.
    PopupFrame::CloseButton(_panel, [] { Close(); }, 96, 30).Named("CloseX");
    BuildCommunityActions();
    if (const Ref<qv::InputField> field = _input) {
        field->SetCharacterLimit(240);
        // The field's submit and the send button lead to the same OnSend.
        field->OnSubmit().Subscribe(this, [this](const std::string&) { OnSend(); });
        if (Text* placeholder = field->Placeholder()) Localize(Widget(placeholder), "community.message_placeholder");
    }
    _styler = std::make_unique<ChatGuildHallStyler>(_panel, _input);
    _styler->ApplyShell();

    // The device's own backend has no chat to talk to: say so rather than show a channel whose every post fails.
    if (GameServices::IsOffline()) {
        // Locking comes last. The community buttons are copies of the send button made before
        // this, so they stay usable without a server.
        _input.Interactable(false);
        const Widget send = _panel.Find("Bottom/Button_01_s_Sky");
        const Ref<Image> face = send;
        if (face) LockedButton::Set(send, true, face->GetSprite(), L("community.needs_server"));
    }
}

void ChatController::CaptureTemplates() {
    // In the order of the enum Template, which indexes the result: "List" is Own, "List (2)" is
    // Other, and so on. Reordering one without the other swaps the looks of the rows.
    const char* paths[] = {"List", "List (2)", "List_JoinMessage", "List_Day", "List_NewMessage"};
    for (int i = 0; i < 5; ++i) {
        const Widget row = _content ? _content.Find(paths[i]) : Widget{};
        if (!row) {
            Log::Warning("[ChatController] template missing: Middle_ScrollRect/Viewport/Content/{}", paths[i]);
            continue;
        }
        // RenderMessages destroys the content's children on each redraw, so the templates have to
        // live outside it. One that is missing stays empty, and its messages are skipped.
        row->SetParent(_panel.Get());
        _templates[i] = row.Active(false);
    }
}

void ChatController::BuildTabs() {
    const Widget bar = _panel.Find("Top/TabMenu_Middle_01");
    if (!bar) return Log::Warning("[ChatController] TabMenu missing");
    const Widget focus = bar.Find("Tab_Focus");
    if (!focus) return Log::Warning("[ChatController] Tab_Focus missing");
    std::vector<Widget> existing;
    // Collected before the copies are added, so that the loop further down hides the scene's own
    // tabs and not the two new ones.
    for (Node* child : bar->Children()) existing.emplace_back(child);
    const char* keys[] = {"community.global", "community.guild"};
    for (int i = 0; i < 2; ++i) {
        const Channel channel = static_cast<Channel>(i);
        _tabs[i] = bar.AddCopyOf(focus).Named(std::string("Tab_") + TabLabels[i]).Active(true);
        Localize(_tabs[i].Find("Text (TMP)"), keys[i]);
        // No preferred or minimum width and an equal share of the free space: both tabs get the
        // same width however long their labels are.
        _tabs[i].Preferred({0, -1}).MinSize({0, -1}).Flexible({1, 0});
        _tabs[i].Group(1).Button(this, [this, channel] { SetChannel(channel); });
    }
    for (const Widget& child : existing) child.Active(false);
    if (const Ref<RowLayout> row = bar) {
        LineOptions& options = row->Edit();
        options.controlWidth = options.controlHeight = options.expandWidth = options.expandHeight = true;
        options.align = Align::Center;
        // Only a spacing below 8 is replaced: 4 becomes 12, while 10 stays 10.
        if (options.spacing < 8) options.spacing = 12;
    }
}

void ChatController::BuildCommunityActions() {
    const Widget band = _panel.Find("Top/ListFrame_01_BgBase_Nomal_Gray");
    const Widget send = _panel.Find("Bottom/Button_01_s_Sky");
    if (!band || !send) return Log::Warning("[ChatController] Community action band or button template missing");
    band.Active(true);
    // The band's own pieces must not take the taps meant for the buttons. This runs before the
    // buttons are added, so they are not affected.
    for (Node* child : band->Children()) NoTaps(Widget(child));
    band.Find("Text (TMP)").Active(false);
    band.Find("Icon").Active(false);
    const struct {
        const char* name;
        const char* key;
        float x;
        void (*open)(const std::string&, const std::string&);
        const std::string& link;
    } actions[] = {{"JoinDiscordButton", "community_feedback.join", -245, &FeedbackCommunityActions::OpenDiscord,
                    AppUrls::Get().DISCORD},
                   {"SendFeedbackButton", "community_feedback.send", 245, &FeedbackCommunityActions::OpenFeedback,
                    AppUrls::Get().SUPPORT_EMAIL}};
    // An action whose page or address the deployment does not have would lead nowhere: it gets no button.
    band.Active(std::ranges::any_of(actions, [](const auto& action) { return !action.link.empty(); }));
    for (const auto& action : actions) {
        if (action.link.empty()) continue;
        // A copy of the pointer for the tap handler, which outlives the local table.
        const auto open = action.open;
        // Two buttons 450 wide, centred at -245 and 245, leave a gap of 40 between them. With only
        // one link, its button keeps its side.
        const Widget button = band.AddCopyOf(send).Named(action.name).Active(true).Centered({450, 88}, {action.x, 0});
        button.Find("Icon").Active(false);
        if (const Widget label = FirstText(button)) {
            label.Active(true).Stretch({16, 0});
            Localize(label, action.key);
            EditStyle(label, [](TextStyle& style) {
                style.align = Align::Center;
                style.minSize = 20;
                style.maxSize = 34;
                style.wrap = false;
            });
        }
        button.Interactable(true).Button(this, [open] {
            AudioManager::PlayButtonClick();
            open("community_chat", "");
        });
    }
}

// Cuts the reported area to the screen, and takes the whole screen when nothing usable is left. On
// a 1000 by 500 screen an area from -20 to 980 across becomes 0 to 980. One that lies wholly
// outside shrinks to no width and so gives the whole screen, as do values that are not finite.
Rect ChatController::SanitizeSafeArea(Rect reported, Vec2 screen) {
    const float width = std::max(1.0f, screen.x), height = std::max(1.0f, screen.y);
    const Rect whole{0, 0, width, height};
    const bool finite = std::isfinite(reported.x) && std::isfinite(reported.y) && std::isfinite(reported.width) &&
                        std::isfinite(reported.height);
    if (!finite || reported.width < 1 || reported.height < 1) return whole;
    const float left = std::clamp(reported.Left(), 0.0f, width), right = std::clamp(reported.Right(), 0.0f, width);
    const float bottom = std::clamp(reported.Bottom(), 0.0f, height), top = std::clamp(reported.Top(), 0.0f, height);
    if (right - left < 1 || top - bottom < 1) return whole;
    return Rect::FromMinMax({left, bottom}, {right, top});
}

float ChatController::PanelScale(Vec2 safeFraction) {
    const float x = std::clamp(safeFraction.x, 0.0f, 1.0f), y = std::clamp(safeFraction.y, 0.0f, 1.0f);
    // The panel is 1460 by 1260 in a 1920 by 1080 layout and may fill 96% of the safe width and
    // 94% of the safe height. With all of the screen safe these give 1.26 and 0.81, so the cap of
    // 0.61 holds. At 70% of the height the result is 0.56. The lower bound of 0.46 keeps it
    // readable, even if the panel then exceeds its share.
    const float scale = std::min({0.61f, x * 1920 * 0.96f / 1460, y * 1080 * 0.94f / 1260});
    return std::clamp(scale, 0.46f, 0.61f);
}

void ChatController::ApplyLayout() {
    if (!_panel || !_safeRoot) return;
    const Vec2 screen = Screen::Size();
    const Rect safe = SanitizeSafeArea(Screen::SafeArea(), screen);
    // This runs every frame, so it returns at once unless the screen or the safe area has changed.
    if (screen == _laidOutScreen && safe == _laidOutSafe) return;
    _laidOutScreen = screen;
    _laidOutSafe = safe;
    const Vec2 size{std::max(1.0f, screen.x), std::max(1.0f, screen.y)};
    // The safe area as fractions of the screen: 100 to 1900 on a width of 2000 gives anchors 0.05
    // and 0.95, and PanelScale is handed 0.9.
    const Vec2 min{safe.Left() / size.x, safe.Bottom() / size.y}, max{safe.Right() / size.x, safe.Top() / size.y};
    _safeRoot.Anchors(min, max);
    _panel.Centered({1460, 1260}).Scale(PanelScale(max - min));
}

void ChatController::SetChannel(Channel channel) {
    _channel = channel;
    // The channel's list may still be empty at this point, so the jump to the newest message waits
    // for the first list that has rows.
    _forceNextNonEmptyScroll = true;
    for (int i = 0; i < 2; ++i) {
        if (!_tabs[i]) continue;
        const bool on = i == static_cast<int>(channel);
        _tabs[i].Group(on ? 1 : 0.92f);
        _tabs[i].Find("Glow").Active(on);
        if (_styler) _styler->StyleTab(_tabs[i], on);
    }
    // Without this a list with the same signature would count as drawn already, and the pending
    // scroll, which RenderMessages carries out, would not happen.
    _curSig.reset();
    // What is cached is shown at once; the fetch follows.
    RenderChannel(channel);
    RequestFetch(channel);
}

void ChatController::RenderChannel(Channel channel) {
    // A call for the channel that is not shown draws nothing. SetChannel renders that list when
    // the player switches to it.
    if (!_content || channel != _channel) return;
    const std::vector<Msg> list = CachedFor(channel);
    if (_forceNextNonEmptyScroll && !list.empty()) {
        _forceNextNonEmptyScroll = false;
        _forceScrollNext = true;
    }
    const std::string sig = Sig(list);
    // An unchanged list keeps its rows and the reader's place, so repeated calls with the same
    // messages cost no rebuild.
    if (_curSig && *_curSig == sig) return;
    _curSig = sig;
    RenderMessages(list);
}

void ChatController::RenderMessages(const std::vector<Msg>& list) {
    _content->DestroyChildren();
    for (const Msg& message : list) {
        // Tested at drawing time as well, so a sender blocked after the list was received does not
        // appear. Own messages are exempt.
        if (!message.own && IsBlocked(message.playerId)) continue;
        // A notice is drawn as a notice even when it is marked as own.
        const Widget& source = _templates[message.kind == 1 ? Notice : message.own ? Own : Other];
        if (!source) continue;
        const Widget row = _content.AddCopyOf(source);
        if (message.kind == 1) {
            row.Find("BaseFrame_Basic_Rectangle_H50/Text (TMP)").SetText(message.text);
            if (_styler) _styler->StyleSystemMessage(row);
            row.Active(true);
            continue;
        }
        const Widget name = row.Find("NameTime/Text_Name");
        name.SetText(message.name);
        row.Find("NameTime/Text_Time").SetText(message.time);
        row.Find(message.own ? "BubbleFrame_03/Text (TMP)" : "BubbleFrame_02_Gray/Text (TMP)").SetText(message.text);
        if (_styler) _styler->StyleMessage(row, message.own, OrElse(message.playerId, message.name));
        // The menu reports or blocks by player, so it needs an id; own messages and notices do not
        // get one.
        if (!message.own && !message.playerId.empty() && name) {
            // The handler outlives the list, which is a local of RenderChannel, so it needs its
            // own copy.
            const Msg copy = message;
            name.With<Text>().SetCatchesTaps(true);
            name.TapArea(this, [this, copy] { ShowModMenu(copy); });
        }
        row.Active(true);
    }
    const bool atBottom = !_scroll || _scroll.With<ScrollView>().NormalizedPosition() <= kScrollToNewestBelow;
    // The exchange stands first so that the forced scroll is used up even when the reader is at
    // the bottom anyway.
    if (std::exchange(_forceScrollNext, false) || atBottom) StartRoutine(ScrollToNewest());
}

Routine ChatController::ScrollToNewest() {
    // The new rows have no final sizes yet, so the end of the list is known only after a frame and
    // a layout pass. The chat may be closed during the wait, hence the test of the scroll below.
    co_await NextFrame();
    Layout::Update();
    if (_scroll && IsActiveAndEnabled()) _scroll.With<ScrollView>().SetNormalizedPosition(0);
}

void ChatController::Update() {
    ApplyLayout();
    // Offline, a channel change redraws the list and removes the notice; this puts it back on the
    // next frame.
    if (_overlay && GameServices::IsOffline() && _content) ShowNeedsServer();
}

void ChatController::ShowNeedsServer() {
    // Called every frame, so the name marks the work as done. Even without the notice template a
    // node of that name is added, or the list would be rebuilt each frame.
    if (_content.Find("NeedsServer")) return;
    _content->DestroyChildren();
    const Widget& notice = _templates[Notice];
    const Widget row = notice ? _content.AddCopyOf(notice).Named("NeedsServer") : _content.Add("NeedsServer");
    row.Find("BaseFrame_Basic_Rectangle_H50/Text (TMP)").SetText(L("community.needs_server"));
    if (_styler) _styler->StyleSystemMessage(row);
    row.Active(true);
}

void ChatController::ShowModMenu(Msg message) {
    // Only one menu at a time: an open one goes before the next is built.
    HideModMenu();
    if (!_overlay) return;
    // Covers the whole overlay, so the chat beneath gets no taps while the menu is open. A tap
    // beside the box closes the menu, and the box catches its own taps.
    _modMenu = _overlay.Add("ChatModMenu").Stretch().Image({0, 0, 0, 0.6f}).TapArea(this, [this] { HideModMenu(); });
    const Widget box = _modMenu.Add("Panel").Centered({600, 400}).Image({0.13f, 0.11f, 0.15f, 1}).CatchTaps();
    // The name is another player's input and is therefore drawn literally; an empty one is shown
    // as "Player".
    box.Add("Name").AlongTop(80, -10).Text(OrElse(message.name, "Player"), {.size = 36, .literal = true});
    const struct {
        const char* label;
        int action;
    } buttons[] = {{"Report message", 0}, {"Block user", 1}, {"Cancel", 2}};
    // Rows start 100 below the top and follow every 96, at 100, 196 and 292; being 80 high, they
    // leave 16 between them. Action 2 matches neither test in the handler, so Cancel just closes
    // the menu.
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
