/*
 * Restyles an existing chat panel in place, finding its parts by fixed node paths and passing over
 * many that are missing. The constructor collects sprites, fonts and badges, partly from the guild
 * assets and partly from the panel's own images, and the later methods draw with them. ApplyShell
 * does the one-time work on the panel as a whole. StyleTab, StyleMessage and StyleSystemMessage
 * are then called by the owner for a tab or row whenever it changes or is created. They rest on
 * the collected sprites and fonts, not on ApplyShell having run.
 */
#include "guild/ui/chat_guild_hall_styler.h"

#include <algorithm>
#include <cstdint>

#include "base/strings.h"
#include "engine/scene/node.h"
#include "engine/ui/ui.h"
#include "guild/ui/guild_assets.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

// The band serves twice: the constructor takes the frame sprites from its images, and RestyleTop
// then recolours the same images.
constexpr const char* kBand = "Top/ListFrame_01_BgBase_Nomal_Gray";
constexpr const char* kTitle = "Top/PanelFrame_Topbar_03/Text_Title";

Color Rgba(uint32_t rgb, int alpha) { return Color::Hex(rgb, alpha / 255.0f); }

// An empty Sprite stands for a missing node or image. Stretched and Fixed test for it and paint a
// flat colour instead, so a panel without that piece still gets its shapes.
Sprite SpriteOf(const Widget& root, std::string_view path) {
    const Ref<Image> image = root.Find(path);
    return image ? image->GetSprite() : Sprite{};
}

Sprite SpriteKey(const std::string& key) { return key.empty() ? Sprite{} : Sprite(SpriteSource(key)); }

// Does nothing when the widget is missing or is no Image, which lets the callers pass the result
// of Find straight in.
void Recolour(const Widget& widget, Color color) {
    if (const Ref<Image> image = widget) image->SetColor(color);
}

void NoTaps(const Widget& widget) {
    if (const Ref<Image> image = widget) image->SetCatchesTaps(false);
}

Font FontKey(const std::string& key) { return key.empty() ? Font{} : Font(FontSource(key)); }

// Without a font the text keeps the one it has, so a missing asset changes the look but does not
// blank the text.
void SetFont(TextStyle& style, const Font& font) {
    if (font) style.font = font;
}

// Styles a text found by path; nothing when it is missing.
template <class Edit>
void EditText(const Widget& widget, Edit edit) {
    const Ref<Text> text = widget;
    if (text) edit(text->Edit());
}

}  // namespace

// Sprites, fonts and badges are gathered here once. Without guild assets the keyed sprites, both
// heading fonts and the badges stay empty, and the drawing methods use their fallbacks.
ChatGuildHallStyler::ChatGuildHallStyler(Widget panel, Widget input) : _root(panel), _input(input) {
    if (const GuildAssets* assets = GuildAssets::Find()) {
        _hasAssets = true;
        _panelBg = SpriteKey(assets->panelBg);
        _barFrame = SpriteKey(assets->barFrame);
        _iconCrown = SpriteKey(assets->iconCrown);
        _iconSwords = SpriteKey(assets->iconSwords);
        _fontTitle = FontKey(assets->fontTitle);
        _fontHead = FontKey(assets->fontHead);
        // A list of empty entries is no list.
        const auto keep = [this](const std::vector<std::string>& keys) {
            for (const std::string& key : keys)
                if (!key.empty()) _badges.push_back(SpriteKey(key));
        };
        keep(assets->rfGuildBadges);
        // The flags stand in only when the first list gave no usable key: {"", ""} adds nothing
        // and so falls back, while {"", "a"} gives one badge and does not. The order and number of
        // the entries decide who gets which badge, so changing either reshuffles the senders.
        if (_badges.empty()) keep(assets->flags);
    }
    // Message rows take the input field's own font. Without a field or label it stays empty and
    // the rows keep the template's font.
    if (const Ref<InputField> field = _input; field && field->Label()) _fontBody = field->Label()->Style().font;
    if (!_root) return;
    _frameBg = SpriteOf(_root, std::string(kBand) + "/Bg");
    _frameInner = SpriteOf(_root, std::string(kBand) + "/InnerBorder");
    _frameBorder = SpriteOf(_root, std::string(kBand) + "/Border");
    _gradient = SpriteOf(_root, "Top/PanelFrame_Topbar_03/Bg/Gradient");
}

// Fills the parent but for the insets. With no sprite it is a flat block of the colour, and
// `sliced` then has no effect.
Widget ChatGuildHallStyler::Stretched(const Widget& parent, std::string_view name, const Sprite& sprite, Color color,
                                      Insets insets, bool sliced) {
    Widget piece = parent.Add(name).Stretch(insets);
    if (!sprite) return piece.Image(color);
    return sliced ? piece.Sliced(sprite, color) : piece.Image(sprite, color);
}

Widget ChatGuildHallStyler::Fixed(const Widget& parent, std::string_view name, const Sprite& sprite, Color color,
                                  Vec2 anchor, Vec2 position, Vec2 size, bool sliced) {
    Widget piece = parent.Add(name).Place(anchor, size, position);
    if (!sprite) return piece.Image(color);
    return sliced ? piece.Sliced(sprite, color) : piece.Image(sprite, color);
}

// The flag is set before the search for existing chrome, so Applied() also becomes true when the
// panel was already dressed and nothing is built here. A second call would otherwise add another
// header and border.
void ChatGuildHallStyler::ApplyShell() {
    if (_applied || !_root) return;
    _applied = true;
    if (_root.Find("GuildHallChrome")) return;  // another styler dressed this panel already
    BuildFrame();
    RestyleChrome();
    BuildHeader();
    BuildBottomControls();
}

// The game's popup frame behind all of the panel, with a faint well of velvet inside it for the messages.
void ChatGuildHallStyler::BuildFrame() const {
    // The node's name is also the mark that ApplyShell looks for, so the two must change together.
    // As first sibling it is drawn behind the rest of the panel.
    const Widget chrome = _root.Add("GuildHallChrome").Stretch();
    chrome->SetAsFirstSibling();
    PopupFrame::Dress(chrome.Add("Frame").Stretch());
    Stretched(chrome, "VelvetLight", _gradient, Rgba(0x70418B, 90), 42, false);
}

void ChatGuildHallStyler::RestyleChrome() const {
    RestyleTop();
    RestyleList();
    RestyleBottom();
}

// The scene's own top: its backdrop and bar hidden under the hall's frame, its band of buttons in the hall's colours.
void ChatGuildHallStyler::RestyleTop() const {
    // Alpha 0 keeps the backdrop's node and its layout while showing nothing of it.
    Recolour(_root.Find("Bg"), {1, 1, 1, 0});
    _root.Find("Top/PanelFrame_Topbar_03/Dimmed").Active(false);
    _root.Find("Top/PanelFrame_Topbar_03/Bg").Active(false);
    _root.Find("Top/Icon_Setting").Active(false);

    if (const Widget band = _root.Find(kBand)) {
        if (const Widget bg = band.Find("Bg")) bg.Sliced(_frameBg, Rgba(0x301D30, 235));
        Recolour(band.Find("InnerBorder"), Rgba(0x7B5134, 190));
        Recolour(band.Find("Border"), GoldDeep);
        // These are the names that ChatController::BuildCommunityActions gives its buttons. They
        // must exist before ApplyShell runs, or they keep the look of the send button they were
        // copied from.
        for (const char* name : {"JoinDiscordButton", "SendFeedbackButton"}) {
            const Widget button = band.Find(name);
            Recolour(button, Color::Hex(0xF4FFFF));
            EditText(button.Find("Text (TMP)"), [](TextStyle& style) {
                style.bold = true;
                style.color = Color::Hex(0x164D5E);
                style.outlineWidth = 0;
            });
        }
    }
}

// The message list: a faint well, messages from the top with room between them, and a steady scroll.
void ChatGuildHallStyler::RestyleList() const {
    if (const Widget viewport = _root.Find("Middle_ScrollRect/Viewport")) viewport.Image(Rgba(0x1D0F2A, 55));
    if (const Widget content = _root.Find("Middle_ScrollRect/Viewport/Content")) {
        // Keeps the content's size but hangs it from the top centre of the viewport, so that a
        // longer list grows downwards.
        content.Place({0.5f, 1}, {content->Size().x, content->Size().y}, {0, 0}, {0.5f, 1});
        if (const Ref<ColumnLayout> column = content) {
            LineOptions& options = column->Edit();
            options.padding = {28, 48, 28, 30};
            // Raises a tight spacing without shrinking a wide one: 10 becomes 24, 30 stays 30.
            options.spacing = std::max(options.spacing, 24.0f);
            options.align = Align::Top;
        }
    }
    if (const Ref<ScrollView> scroll = _root.Find("Middle_ScrollRect")) {
        scroll->Edit().elastic = false;
        scroll->Edit().sensitivity = 34.0f / 3;  // a notch of the wheel moves three times this
    }
}

void ChatGuildHallStyler::RestyleBottom() const {
    // The bar lies on the frame, whose rim shows round it.
    Recolour(_root.Find("Bottom"), PlumDeep.WithAlpha(0));
    Recolour(_root.Find("Bottom/Line"), GoldDeep);
    Recolour(_root.Find("Bottom/InputField_02"), Color::Hex(0x20191B));
    RestyleInput();
    // The icon lies over the input field, so it has to let taps through for the field beneath to
    // get them.
    const Widget icon = _input ? _input.Find("Icon") : Widget{};
    Recolour(icon, Color::Hex(0xE0CB97));
    NoTaps(icon);
    Recolour(_root.Find("Bottom/Button_01_s_Sky/Icon"), Color::Hex(0xF7FCFF));
    Recolour(_root.Find("Bottom/Button_01_s_Sky/Deco"), Color::Hex(0x73F5FF));
}

void ChatGuildHallStyler::RestyleInput() const {
    // The label and the placeholder are tested one by one, since a field may have either without
    // the other.
    const Ref<InputField> field = _input;
    if (!field) return;
    if (Text* label = field->Label()) {
        label->Edit().color = Cream;
        label->Edit().size = 31;
        label->SetCaretColor(GoldBright);
    }
    if (Text* placeholder = field->Placeholder()) {
        placeholder->Edit().color = Rgba(0xB19E8A, 210);
        placeholder->Edit().bold = true;
        placeholder->SetAutoSize(22, 29);
    }
}

// The header is added after the frame and the restyled parts, so it is drawn over them.
void ChatGuildHallStyler::BuildHeader() const {
    const Widget header = _root.Add("GuildHallHeader").Place({0.5f, 1}, {1460, 170}, {0, 6}, {0.5f, 1});
    const Widget plaque = header.Add("TitlePlaque").Sliced(PopupFrame::kRibbonSprite);
    plaque.Place({0.5f, 1}, {790, 132}, {0, -16}, {0.5f, 1});

    if (const Widget title = _root.Find(kTitle)) {
        // The title leaves the top bar for the plaque, and from here on kTitle no longer leads to
        // it. Whoever needs it by that path, as the controller does to set its text, must look it
        // up before ApplyShell.
        title->SetParent(plaque.Get());
        title.Stretch({90, 18, 90, 30});
        EditText(title, [this](TextStyle& style) {
            style.color = PopupFrame::kTitleColor;
            SetFont(style, _fontTitle);
            style.bold = true;
            style.align = Align::Center;
            style.minSize = 39;
            style.maxSize = 58;
            style.wrap = false;
            style.outlineColor = PopupFrame::kTitleShadow;
            style.outlineWidth = 0.15f;
        });
    }
    // The pennants hang 585 to either side of the middle, clear of the plaque, which reaches 395
    // each way.
    BuildPennant(header, -585, "crown");
    BuildPennant(header, 585, "swords");
}

void ChatGuildHallStyler::BuildPennant(const Widget& header, float x, const std::string& emblem) const {
    const Color violet = Color::Hex(0x4C2668);
    const Widget pennant = Fixed(header, "Pennant", _frameBg, violet, {0.5f, 1}, {x, -83}, {95, 112});
    Stretched(pennant, "Border", _frameBorder, Gold, 2);
    // A 48-unit square turned by 45 degrees in the cloth's own violet, so its lower corner reads
    // as the pennant's point.
    const Widget tip = pennant.Add("Tip").Place({0.5f, 0}, {48, 48}, {0, -9}).Image(violet).Rotation(45);
    tip.Add("TipBorder").Centered({4, 42}).Image(Gold);
    // Any emblem but "swords" gives the crown. Without that sprite the pennant stays bare.
    const Sprite& icon = emblem == "swords" ? _iconSwords : _iconCrown;
    if (icon) pennant.Add("Emblem").Centered({52, 52}, {0, 6}).Icon(icon);
}

void ChatGuildHallStyler::BuildBottomControls() const {
    const Widget bottom = _root.Find("Bottom");
    if (!bottom) return;
    // The asset's bar frame is drawn in its own colours. The fallback is the panel's border
    // sprite, which needs the gold tint.
    const Widget border = _barFrame ? bottom.Add("InputGoldBorder").Sliced(_barFrame)
                                    : bottom.Add("InputGoldBorder").Sliced(_frameBorder, GoldDeep);
    border.Centered({1220, 105}, {-80, 0});
    // The order of drawing is set in three steps: the border goes low among the bar's children,
    // then the input is brought to the front, then the send button, which ends above both. Left
    // last, the border would cover them.
    border->SetSiblingIndex(1);
    NoTaps(border);
    if (_input) _input.ToFront();

    bottom.Find("Button_01_s_Sky").ToFront();
}

void ChatGuildHallStyler::StyleTab(const Widget& tab, bool selected) const {
    if (!tab) return;
    if (const Widget bg = tab.Find("Bg")) {
        const Color color = selected ? Color::Hex(0x693594) : PlumDeep;
        // Without the frame sprite the tab keeps its own image and only the colour changes, so the
        // selected tab can still be told apart.
        if (_frameBg)
            bg.Sliced(_frameBg, color);
        else
            Recolour(bg, color);
    }
    Recolour(tab.Find("InnerBorder"), selected ? GoldBright : GoldDeep);
    Recolour(tab.Find("Border"), selected ? Gold : GoldDeep);
    // Hidden for the selected tab too. ChatController::SetChannel switches the glow on just before
    // it calls this, so this call has to come second for the hall's look to win.
    tab.Find("Glow").Active(false);
    tab.Find("Deco").Active(false);
    EditText(tab.Find("Text (TMP)"), [this, selected](TextStyle& style) {
        style.color = selected ? GoldBright : Cream;
        style.outlineWidth = selected ? 0.12f : 0.08f;
        style.outlineColor = Rgba(0x22120E, 210);
        SetFont(style, _fontHead);
        style.bold = true;
        style.align = Align::Center;
        style.minSize = 27;
        style.maxSize = 39;
        style.wrap = false;
    });
    tab.Group(selected ? 1 : 0.92f);
    tab.Scale(selected ? 1 : 0.985f);
}

void ChatGuildHallStyler::StyleMessage(const Widget& row, bool own, std::string_view identityKey) const {
    if (!row) return;
    row.Preferred({1240, -1});
    if (const Ref<ColumnLayout> column = row) {
        // The padding keeps one side of the 1240-wide row free, the right for own messages and the
        // left for others. 1240 - 178 leaves 1062, enough for the 940-wide bubble. Both sides are
        // assigned because the template brings its own values.
        column->Edit().padding.left = own ? 0 : 178;
        column->Edit().padding.right = own ? 178 : 0;
    }
    const Widget nameTime = row.Find("NameTime");
    if (nameTime) nameTime.Preferred({940, nameTime->Size().y});
    EditText(nameTime.Find("Text_Name"), [&](TextStyle& style) {
        style.color = Cream;
        SetFont(style, _fontBody);
        style.bold = true;
        style.minSize = 28;
        style.maxSize = 37;
        style.outlineWidth = 0;
        // Room for the badge, which is up to 60 wide and sits at the right end for own messages
        // and at the left end for others.
        style.margins.left = own ? 0 : 68;
        style.margins.right = own ? 68 : 0;
    });
    // A name can be found only inside an existing nameTime, so reading its height here needs no
    // further test.
    if (const Widget name = nameTime.Find("Text_Name")) name.Centered({650, nameTime->Size().y}, {-100, 0});
    EditText(nameTime.Find("Text_Time"), [&](TextStyle& style) {
        style.color = Gold;
        SetFont(style, _fontBody);
        style.bold = true;
        style.minSize = 21;
        style.maxSize = 29;
        style.outlineWidth = 0;
    });
    if (const Widget time = nameTime.Find("Text_Time")) time.Centered(time->Size(), {own ? 310.0f : 365.0f, 0});

    // The own and the other row template name their bubble differently.
    // ChatController::RenderMessages writes the text by the same two names.
    const Widget bubble = row.Find(own ? "BubbleFrame_03" : "BubbleFrame_02_Gray");
    if (bubble) {
        bubble.Preferred({940, -1}).MinSize({-1, 90});
        if (const Ref<ColumnLayout> column = bubble) {
            column->Edit().controlWidth = true;
            column->Edit().expandWidth = true;
        }
        Recolour(bubble.Find("Bg"), own ? MauveOwn : Mauve);
        Recolour(bubble.Find("Shadow"), Rgba(0x1B0E20, 220));
        Recolour(bubble.Find("InnerBorder"), Rgba(0xB68446, 220));
        EditText(bubble.Find("Text (TMP)"), [&](TextStyle& style) {
            style.color = Cream;
            SetFont(style, _fontBody);
            style.size = 33;
            style.minSize = 0;
            style.lineSpacing = 3;
            style.outlineWidth = 0;
            style.margins = {30, 14, 30, 16};
        });
    }
    if (nameTime) BuildIdentityPennant(nameTime, own, identityKey);
}

void ChatGuildHallStyler::BuildIdentityPennant(const Widget& nameTime, bool own, std::string_view identityKey) const {
    // Styling a row again adds no second badge. It also means that the first identityKey stays in
    // force for the row's lifetime.
    if (nameTime.Find("IdentityPennant")) return;
    const Vec2 anchor{own ? 1.0f : 0.0f, 0.5f};
    const Vec2 at{own ? -31.0f : 31.0f, -2};
    if (!_badges.empty()) {
        // The list is not empty here, so the index is always within it. The same key gives the
        // same badge as long as the list is unchanged.
        const Sprite& badge = _badges[StableIndex(identityKey, static_cast<int>(_badges.size()))];
        nameTime.Add("IdentityPennant").Place(anchor, {60, 70}, at).Icon(badge);
        return;
    }
    // Without badges each sender gets the same small violet pennant, and identityKey plays no
    // part.
    const Widget pennant = Fixed(nameTime, "IdentityPennant", _frameBg, Color::Hex(0x663991), anchor, at, {43, 50});
    Stretched(pennant, "GoldEdge", _frameBorder, Gold, 1);
}

void ChatGuildHallStyler::StyleSystemMessage(const Widget& row) const {
    if (!row) return;
    Recolour(row.Find("BaseFrame_Basic_Rectangle_H50"), Rgba(0x402737, 235));
    EditText(row.Find("BaseFrame_Basic_Rectangle_H50/Text (TMP)"), [](TextStyle& style) {
        style.color = Cream;
        style.bold = true;
        style.minSize = 22;
        style.maxSize = 29;
    });
}

int ChatGuildHallStyler::StableIndex(std::string_view text, int count) {
    uint32_t hash = 17;  // wraps as a 32-bit signed product would
    // For "ab" the hash goes 17, then 17 * 31 + 97 = 624, then 624 * 31 + 98 = 19442. With five
    // badges that is index 2. A character outside the basic plane counts as two units.
    for (const char16_t unit : ToUtf16(text)) hash = hash * 31 + unit;
    // Clearing the top bit keeps the remainder from being negative, which would be no valid index.
    const int32_t positive = static_cast<int32_t>(hash & 0x7FFFFFFF);
    // A count of 0 or 1 divides by 1 and gives 0, so there is no division by zero, but with 0
    // entries the caller must not use the index.
    return positive % (count < 2 ? 1 : count);
}

}  // namespace qv
