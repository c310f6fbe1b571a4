// The guild screen's frame: art, background, top bar, the loading line, the choice between the browser and the
// my-guild view, the account scope of asynchronous actions, and the small builders that every part of it uses.
#include <cmath>

#include "app/scene_loader.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "guild/service/guild_backend.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/guild_backdrop.h"
#include "guild/ui/guild_screen_controller.h"
#include "ui/common/back_key.h"
#include "ui/common/fit_scaler.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

constexpr int kEmberCount = 18;
// Applies to the template bar only; the bar that BuildTopBar makes by hand is 120 high.
constexpr float kTopBarHeight = 130;

}  // namespace

QV_COMPONENT(GuildScreenController);

// Assets come first, because BuildFrame and BuildTopBar already read _art while the screen is
// being built.
void GuildScreenController::OnCreate() {
    LoadAssets();
    BuildScreen();
}

void GuildScreenController::OnDestroy() { StopBrowseRefreshLoop(); }

// Keeps a copy of the art, so the other methods can read _art without a null check. When no art is
// found its sprite names are empty, and each builder then takes its plain fallback.
void GuildScreenController::LoadAssets() {
    const GuildAssets* art = GuildAssets::Find();
    _hasArt = art != nullptr;
    _art = art ? *art : GuildAssets{.iconCrown = "", .iconShield = ""};
    // Gives the list exactly six entries: a shorter one is padded with empty names, a longer one
    // is cut.
    _art.flags.resize(6);
    _rf = _hasArt && _art.RelicForgeInUse();
}

// Can run again on a screen that is already built: the old canvas goes, the handles into it are
// cleared, and everything is made anew.
void GuildScreenController::BuildScreen() {
    StopBrowseRefreshLoop();
    // _root sits directly under the canvas, so destroying its parent also removes the background,
    // the glows and the embers.
    if (_root) _root.Parent().Destroy();
    _root = {};
    _detailPanel = {};
    _browseCreateButton = {};
    _browseSearchInput = {};
    _browseListContent = {};
    // Must be empty before BuildTopBar, which tests this handle to decide whether a bar still has
    // to be built by hand.
    _topBarRoot = {};
    _focusBorders.clear();

    const Widget canvas = Widget(this).Add("GuildCanvas").Canvas(10, 0.5f);
    BuildFrame(canvas);
    _root = canvas.Add("ScaledContent").Centered({1920, 1080});
    _root.With<FitScaler>().fillHeight = true;
    BuildTopBar();
    _loadingPlaceholder = NewText(_root, "Loading guilds\u2026", 40, SOFT_GRAY, true);
    _loadingPlaceholder.Centered({900, 80});
    // Not awaited: the frame, the top bar and the loading line stand on their own while the guild
    // is being looked up.
    BuildBodyAsync();
}

// Adds the layers from back to front: picture, wash, glow, vignette, embers. The scaled content is
// added after them and so lies above them all.
void GuildScreenController::BuildFrame(const Widget& canvas) {
    const bool art = !_art.backgroundArt.empty();
    const std::string& picture = Rf(_art.rfBgBrowse, _art.backgroundArt);
    _backgroundImage = canvas.Add("BackgroundArt").Stretch();
    if (!picture.empty()) {
        _backgroundImage.Image(picture, kWhite, BG_PURPLE);
    } else {
        _backgroundImage.Image(BG_PURPLE);
    }
    // A first value only. ApplyBackgroundMood tints the wash again once BuildBodyAsync knows which
    // view is shown.
    _backgroundWashImage = canvas.Add("BackgroundDarkWash")
                               .Stretch()
                               .Image(art ? Color{0, 0.02f, 0.05f, 0.08f} : Color{0.02f, 0.01f, 0.04f, 0.18f});
    canvas.Add("BgGlow")
        .Place({0.5f, 1}, {1800, 900}, {0, -120})
        .Image(Radial(_bgGlowSprite, {1, 0.72f, 0.42f, 1}, 0.05f, 0));
    // Clear at the centre and darkest at the rim, where the alpha reaches 0.24.
    canvas.Add("Vignette").Stretch().Image(Radial(_vigSprite, {0.02f, 0.01f, 0.04f, 1}, 0, 0.24f));
    const Sprite emberDot = Radial(_dotSprite, kWhite, 0.9f, 0);
    const Widget backdrop = canvas.Add("Backdrop").Centered({1920, 1080});
    for (int i = 0; i < kEmberCount; ++i) {
        const float side = Random::Range(3.0f, 6.0f);
        // The backdrop reaches 960 to either side and 540 up and down. Embers therefore start at
        // least 20 inside the left and right edges, but may start up to 20 beyond the top or
        // bottom.
        const float x = Random::Range(-940.0f, 940.0f);
        const float y = Random::Range(-560.0f, 560.0f);
        // The tint has alpha 0, so a new dot is invisible until its alpha is raised.
        const Widget dot = backdrop.Add("Ember").Centered({side, side}, {x, y}).Image(emberDot, {1, 0.86f, 0.55f, 0});
        Ember& ember = dot.With<Ember>();
        ember.baseX = x;
        // Just under one full turn (2 pi), so the embers start out of step with one another.
        ember.phase = Random::Range(0.0f, 6.2831f);
        ember.speed = Random::Range(9.0f, 24.0f);
        ember.swayAmp = Random::Range(10.0f, 26.0f);
        ember.swayFreq = Random::Range(0.3f, 0.8f);
        ember.maxAlpha = Random::Range(0.16f, 0.34f);
    }
}

// Prefers the template from the art set and otherwise builds a bar by hand. Both must use the
// names Button_Back and Button_Home, since the buttons are wired by name afterwards.
void GuildScreenController::BuildTopBar() {
    if (!_art.topBarPrefab.empty()) {
        _topBarRoot = _root.AddTemplate(_art.topBarPrefab);
    }
    // Testing the handle instead of the template's name covers both cases: no template was named,
    // or adding it gave no widget.
    if (_topBarRoot) {
        _topBarRoot.Named("TopBar").AlongTop(kTopBarHeight);
        _topBarRoot.Find("Button_Back/Text_Title").SetText("Guild");
    } else {
        _topBarRoot = _root.Add("TopBar").AlongTop(120);
        // An alpha of 0.01 leaves the fill practically invisible while the button still has an
        // image as large as its box.
        const Widget back = _topBarRoot.Add("Button_Back").Left({420, 110}, {20, 0}).Image({1, 1, 1, 0.01f});
        back.Add("Icon").Left({90, 90}).Icon("ui/button_back");
        back.Add("Text_Title").Left({300, 90}, {110, 0}).Text("Guild", {.size = 50, .bold = true, .minSize = 34});
        _topBarRoot.Add("Button_Home")
            .Right({100, 100}, {-20, 0})
            .Image({1, 1, 1, 0.01f})
            .Add("Icon")
            .Stretch()
            .Icon(OrElse(_art.homeIcon, "ui/button_home"));
    }
    for (const char* name : {"Button_Back", "Button_Home"}) {
        // A template without one of the two buttons is accepted; that button is simply not wired.
        if (const Widget button = _topBarRoot.Find(name)) button.Button(this, &GuildScreenController::GoMainMenu);
    }
    _topBarRoot.ToFront();
}

// Looks up the player's guild, refreshes it through a presence sync, then builds the my-guild view
// or the browser. Errors from either call are logged and not passed on, so a failed lookup ends in
// the browser and a failed sync keeps the guild that was already found.
Task<> GuildScreenController::BuildBodyAsync() {
    // Remembers which build this call belongs to. If BuildScreen runs during a wait, _root changes
    // and the newer call builds the body; without the comparison the older call would add a second
    // body to the new screen.
    const Widget rootAtStart = _root;
    GuildPtr current;
    try {
        current = co_await GuildManager::GetCurrentGuildAsync();
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] GetCurrent failed: {}", error.what());
    }
    // IsAlive comes first, so that _root is not read once the controller is gone. This check has
    // to follow each wait before any widget is touched.
    if (!IsAlive() || !_root || !(_root == rootAtStart)) co_return;
    _loadingPlaceholder.Destroy();
    _loadingPlaceholder = {};

    if (current) {
        try {
            const GuildOpResult sync = co_await GuildManager::SyncMyPresenceAsync(PowerModel::ComputeTotalRosterCP());
            // Only an authoritative "no membership" drops the guild, and it is tested before
            // success, so it wins if both are set. A sync that fails, or succeeds without a guild,
            // leaves the record from the first lookup in place.
            if (sync.authoritativeNoMembership) {
                current = nullptr;
            } else if (sync.success && sync.guild) {
                current = sync.guild;
            }
        } catch (const std::exception& error) {
            Log::Warning("[GuildScreen] Presence sync failed: {}", error.what());
        }
        if (!IsAlive() || !_root || !(_root == rootAtStart)) co_return;
    }
    // Set before the layouts are built, because KeepBrowseCreateButtonOnTop reads it.
    _isInGuildMode = current != nullptr;
    ApplyBackgroundMood(!_isInGuildMode);
    if (current) {
        BuildMyGuildLayout(current);
        // The layout has just added children to _root, which would otherwise lie over the bar.
        KeepTopBarOnTop();
    } else {
        BuildBrowseLayout();
    }
}

// With a relic forge picture for the mode, shows it and makes the wash fully transparent.
// Otherwise the picture stays as it is and only the wash changes: alpha 0.18 without background
// art, 0.08 over the art in the browser, 0.44 over the art in the guild view.
void GuildScreenController::ApplyBackgroundMood(bool browseMode) {
    const std::string& relicForge = browseMode ? _art.rfBgBrowse : _art.rfBgInGuild;
    if (_rf && _backgroundImage && !relicForge.empty()) {
        _backgroundImage.Image(relicForge, kWhite, BG_PURPLE);
        if (_backgroundWashImage) _backgroundWashImage.Tint({0, 0, 0, 0});
        return;
    }
    if (!_backgroundWashImage) return;
    Color wash{0.015f, 0.016f, 0.045f, 0.44f};
    if (_art.backgroundArt.empty()) {
        wash = {0.02f, 0.01f, 0.04f, 0.18f};
    } else if (browseMode) {
        wash = {0, 0.02f, 0.05f, 0.08f};
    }
    _backgroundWashImage.Tint(wash);
}

// Raises the open popup above the content and then the bar above the popup. The order matters, as
// whichever is raised last ends on top.
void GuildScreenController::KeepTopBarOnTop() {
    if (!_root) return;
    Widget modal;
    for (Node* child : _root->Children()) {
        // Popups are recognised by the ending "Modal" in their name, so a differently named one is
        // not raised. If several are active, the last child wins.
        if (child->IsActive() && child->Name().ends_with("Modal")) modal = Widget(child);
    }
    modal.Active(true);
    if (modal) modal.ToFront();
    if (_topBarRoot) _topBarRoot.ToFront();
}

void GuildScreenController::KeepBrowseCreateButtonOnTop() {
    if (_browseCreateButton && !_isInGuildMode) _browseCreateButton.ToFront();
}

void GuildScreenController::GoMainMenu() {
    if (SceneLoader::Instance()) {
        SceneLoader::GoToMainMenu();
    } else {
        SceneLoader::Load(SceneLoader::SCENE_MAINMENU);
    }
}

// Taken before an asynchronous action and checked after it with GuildUiAccountScopeIsCurrent, so
// that a result is not applied to another account. Gives nothing unless the services, both
// backends and a profile with a player id are present.
std::optional<GuildScreenController::GuildUiAccountScope> GuildScreenController::CaptureGuildUiAccountScope() {
    GuildUiAccountScope scope{.fence = AccountFence::Capture(), .guildBackend = GuildManager::Backend()};
    // The profile is tested for null before its id is read; keep this order.
    if (!GameServices::Instance() || !scope.fence.backend || !scope.fence.profile || !scope.guildBackend ||
        scope.fence.profile->playerId.empty()) {
        return std::nullopt;
    }
    // A copy, because the profile object may stay the same while its id changes. Comparing the
    // copy with the live id catches that.
    scope.playerId = scope.fence.profile->playerId;
    return scope;
}

// An empty scope counts as not current, so callers can pass on a failed capture without testing it
// first.
bool GuildScreenController::GuildUiAccountScopeIsCurrent(const std::optional<GuildUiAccountScope>& scope) {
    return scope && scope->fence.IsCurrent() && scope->guildBackend == GuildManager::Backend() &&
           scope->fence.profile->playerId == scope->playerId;
}

// Locks or unlocks a popup's controls around a request. Each widget may be empty and is then
// skipped. The caller must call again with pending false, on failure too, or the popup stays
// locked.
void GuildScreenController::SetGuildModalPendingState(const Widget& action, const Widget& secondary,
                                                      const Widget& input, bool pending, const std::string& idleLabel,
                                                      const std::string& pendingLabel) {
    if (action) action.Interactable(!pending).SetText(pending ? pendingLabel : idleLabel);
    if (secondary) secondary.Interactable(!pending);
    if (input) input.Interactable(!pending);
}

// Makes a single line that ends in an ellipsis when it is too long. Bold text tries the head font,
// then the body font, then the title font; other text tries body before head. If all three are
// empty, the style's default font stays.
Widget GuildScreenController::NewText(const Widget& parent, std::string_view text, float size, Color color, bool bold,
                                      bool literal) const {
    std::string font = bold ? _art.fontHead : _art.fontBody;
    if (font.empty()) font = bold ? _art.fontBody : _art.fontHead;
    if (font.empty()) font = _art.fontTitle;
    TextStyle style{.size = size,
                    .bold = bold,
                    .color = color,
                    .wrap = false,
                    .overflow = TextOverflow::Ellipsis,
                    .literal = literal};
    if (!font.empty()) style.font = font;
    return parent.Add("T").Text(text, style);
}

// The box is 700 wide and centred on x while its text is left-aligned, so the text starts 350 to
// the left of x.
void GuildScreenController::AddLabel(const Widget& parent, std::string_view text, float x, float y) const {
    NewText(parent, text, 22, CREAM_GOLD, true)
        .Place({0.5f, 1}, {700, 32}, {x, y}, {0.5f, 1})
        .With<Text>()
        .Edit()
        .align = Align::Left;
}

// Tries the guild's own flag, then the general emblem, then the first flag. The result can still
// be empty, for which Icon draws a faint square.
std::string GuildScreenController::GetGuildEmblemSprite(const GuildRecord* guild) const {
    if (guild) {
        std::string flag = _art.FlagFor(guild->emblemColorIdx);
        if (!flag.empty()) return flag;
    }
    if (!_art.guildEmblem.empty()) return _art.guildEmblem;
    return _art.flags.empty() ? std::string() : _art.flags.front();
}

// A missing guild and a negative total both count as 0.
int64_t GuildScreenController::GetGuildPower(const GuildRecord* guild) {
    return guild ? std::max<int64_t>(0, guild->TotalPower()) : 0;
}

// --- Builders shared by the views and popups.

Widget GuildScreenController::Modal(std::string_view name, float dimAlpha, Vec2 boxSize) const {
    // The name should end in "Modal", or KeepTopBarOnTop will not find the popup. The returned
    // widget is the full-size dimmer, which catches taps meant for the screen behind it; the
    // content belongs in its child "Box".
    const Widget modal = _root.Add(name).Stretch().Image({0, 0, 0, dimAlpha}).CatchTaps();
    // Below the top bar, which stays usable over every popup.
    PopupFrame::Dress(modal.Add("Box").Centered(boxSize, {0, -50}));
    return modal;
}

void GuildScreenController::CloseOnBack(const Widget& modal, const Widget& cancel) {
    // Clicks the cancel button instead of closing the popup directly, so the back key runs the
    // same handler as a tap.
    BackKey::Join(modal, [cancel] { Ref<Button>(cancel)->Click(); });
}

Widget GuildScreenController::MakeBigButton(const Widget& parent, std::string_view label, Color textColor,
                                            Action onClick) const {
    // The first sprite that is set wins: green, then the invite frame, then dark. With none of
    // them the button gets a flat fill.
    const std::string sprite = OrElse(_art.btnGreen, OrElse(_art.inviteButtonFrame, _art.btnDark));
    const Widget button = parent.Add("BigBtn");
    if (!sprite.empty()) {
        button.Sliced(sprite);
    } else {
        button.Image(CARD_DARK);
    }
    button.Button(this, std::move(onClick))
        .Label(label, {.size = 38, .bold = true, .color = textColor, .minSize = 26, .wrap = false});
    return button;
}

Widget GuildScreenController::MakeMiniButton(const Widget& parent, std::string_view label, Action onClick) const {
    const std::string sprite = OrElse(_art.btnBlue, OrElse(_art.btnDark, _art.cardBg));
    // The label becomes part of the name: "Join" gives "Mini_Join". Changing a label therefore
    // also changes the name a lookup would need.
    const Widget button = parent.Add(std::string("Mini_") + std::string(label));
    const Color tint = _art.usePaintedGuildUI ? Color{0.76f, 0.8f, 0.92f, 0.9f} : kWhite;
    if (!sprite.empty()) {
        button.Sliced(sprite, tint);
    } else {
        button.Image(CARD_DARK);
    }
    button.Shadow({0, 0, 0, 0.45f}, {3, -3});
    button.Add("MiniWash").Stretch(3).Image(BtnSheen());
    button.Add("GoldBorder").AlongTop(1, 0, 8).Image({1, 0.82f, 0.4f, 0.45f});
    button.Add("GoldBorder").AlongBottom(1, 0, 8).Image({1, 0.82f, 0.4f, 0.3f});
    button.Button(this, std::move(onClick))
        .Label(label, {.size = 24, .bold = true, .color = CREAM_GOLD, .minSize = 16, .wrap = false, .spacing = 1.5f});
    return button;
}

Widget GuildScreenController::MakeInputField(const Widget& parent, std::string_view placeholder, int limit) const {
    const Widget input = parent.Add("Input").Image({0.06f, 0.04f, 0.1f, 0.95f});
    InputOptions options{.placeholder = std::string(placeholder), .limit = limit};
    if (!_art.fontBody.empty()) options.style.font = _art.fontBody;
    options.style.literal = true;
    input.InputField(options);
    return input;
}

// An empty result means there is no frame for this panel, and Panel then moves on to its next
// look. Names without a case of their own get the general panel frame.
std::string GuildScreenController::RelicForgeFrame(std::string_view name) const {
    if (!_rf) return {};
    if (name == "IdentityPanel") return _art.rfHeaderFrame;
    if (name == "SummaryStrip") return _art.rfSummaryStripFrame;
    if (name == "ChatStrip") return OrElse(_art.rfAnnouncementFrame, _art.rfSummaryStripFrame);
    if (name == "GuildListPanel") return _art.rfBrowsePanelFrame;
    if (name == "DetailPanel") return _art.rfDetailPanelFrame;
    return _art.rfPanelFrame;
}

// Picks one of three looks in order: a relic forge frame, flat painted fills, or sprites with an
// outline. The name is both the widget's name and the key to its look, so renaming a panel can
// change how it is drawn.
Widget GuildScreenController::Panel(const Widget& parent, std::string_view name) const {
    const Widget panel = parent.Add(name);
    const Color gold{1, 0.78f, 0.26f, 1};
    // Decided for each panel separately: in relic forge art without a detail frame, "DetailPanel"
    // falls through to the looks below while the other panels keep their frames.
    if (const std::string frame = RelicForgeFrame(name); !frame.empty()) {
        return panel.Sliced(frame).Shadow({0, 0, 0, 0.3f}, {0, -6});
    }
    if (_art.usePaintedGuildUI) {
        // Flat translucent fills over the painted background, with no frame sprites.
        const bool strip = name == "SummaryStrip" || name == "ChatStrip";
        const Color fill = strip                     ? Color{0.03f, 0.04f, 0.068f, 0.7f}
                           : name == "IdentityPanel" ? Color{0.034f, 0.046f, 0.08f, 0.78f}
                                                     : Color{0.032f, 0.044f, 0.072f, 0.82f};
        panel.Image(fill).Shadow({0, 0, 0, 0.35f}, {4, -4});
        panel.Add("SoftSurface").Stretch().Image(PanelGrad(), {0.6f, 0.68f, 0.88f, 0.18f});
        panel.Add("SubtleTopRule").AlongTop(2, 0, 24).Image(HGrad(), gold.WithAlpha(0.3f));
        panel.Add("SubtleBottomRule").AlongBottom(2, 0, 24).Image(HGrad(), gold.WithAlpha(0.18f));
        return panel;
    }
    const std::string sprite = OrElse(_art.panelBg, _art.cardBg);
    if (!sprite.empty()) {
        panel.Sliced(sprite, kWhite, MG_PANEL);
    } else {
        panel.Image(MG_PANEL);
    }
    panel.Shadow({0, 0, 0, 0.35f}, {8, -8});
    panel.Add("SoftGradient").Stretch(4).Image(PanelGrad());
    panel.Add("TopEdge").AlongTop(2, -3, 20).Image(HGrad(), gold.WithAlpha(0.55f));
    const std::string outline = OrElse(_art.framePanelBorder, OrElse(_art.cardBg, _art.panelBg));
    if (!outline.empty()) panel.Add("Outline").Stretch().Sliced(outline, gold.WithAlpha(0.16f));
    return panel;
}

// Returns the content column, not the scroll view, so callers add rows straight to the result. The
// column's height follows its rows.
Widget GuildScreenController::BuildScrollView(const Widget& parent, float spacing, Insets padding) const {
    return parent.Add("Scroll")
        .Stretch()
        .ScrollContent({.sensitivity = 30})
        .Column({.spacing = spacing, .padding = padding, .controlWidth = true, .expandWidth = true})
        .FitHeight();
}

Widget GuildScreenController::Icon(const Widget& parent, const std::string& sprite, float size, Color tint) const {
    const Widget icon = parent.Add("Icon").Size({size, size});
    // A missing sprite leaves a faint white square of the same size, so the layout around it does
    // not shift. The tint is not used here.
    if (sprite.empty()) return icon.Image({1, 1, 1, 0.22f});
    return icon.Icon(sprite, tint);
}

}  // namespace qv
