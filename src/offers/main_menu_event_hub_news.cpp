/*
 * Fills the news list with a scrolling column: the fixed patch notes, a closing line and, if the
 * title config holds one, a live announcement. The blocks share one helper for font, style and
 * colour. The scroll view and its hint are kept in members for the rest of the popup to use.
 */
#include "app/game_services.h"
#include "engine/assets/assets.h"
#include "offers/hub/event_hub_signatures.h"
#include "offers/hub/event_hub_style.h"
#include "offers/main_menu_event_hub_popup.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

constexpr const char* NewsBodyFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/Alata-Regular SDF.asset";

enum class Style { Bold, Normal, Italic };

// The name is the widget's and the key is looked up in the localization table. Gold marks
// headings; other blocks get the normal text colour.
struct Block {
    const char* name;
    const char* key;
    float size;
    Style style;
    bool gold;
};

// Shown from top to bottom in this order. A new block needs its key in the localization table.
constexpr Block kPatchNotes[] = {
    {"Headline", "news.patch_1_0_24.headline", 30, Style::Bold, true},
    {"Intro", "news.patch_1_0_24.intro", 21, Style::Normal, false},
    {"HardHeader", "news.patch_1_0_24.hard_header", 24, Style::Bold, true},
    {"HardBody", "news.patch_1_0_24.hard_body", 21, Style::Normal, false},
    {"EventsHeader", "news.patch_1_0_24.events_header", 24, Style::Bold, true},
    {"EventsBody", "news.patch_1_0_24.events_body", 21, Style::Normal, false},
    {"GuildHeader", "news.patch_1_0_24.guild_header", 24, Style::Bold, true},
    {"GuildBody", "news.patch_1_0_24.guild_body", 21, Style::Normal, false},
    {"PolishHeader", "news.patch_1_0_24.polish_header", 24, Style::Bold, true},
    {"PolishBody", "news.patch_1_0_24.polish_body", 21, Style::Normal, false},
};

}  // namespace

void MainMenuEventHubPopup::BuildNews() {
    // When the font asset is missing this stays empty, and the add helper below leaves the font
    // that AddText chose.
    const FontSource body = Assets::Has(NewsBodyFontPath) ? FontSource(NewsBodyFontPath) : FontSource();
    const Widget scroll = _panel.Add("Viewport").Stretch({60, 140, 60, 44}).Image({0, 0, 0, 0.32f});
    const Widget content = scroll.ScrollContent({.elastic = false, .sensitivity = 24})
                               .Column({.spacing = 14,
                                        .align = Align::Top,
                                        .padding = {30, 18, 30, 24},
                                        .controlWidth = true,
                                        .controlHeight = true,
                                        .expandWidth = true})
                               .FitHeight();
    _newsScroll = scroll;
    const auto add = [&](const char* name, const std::string& text, float size, Style style, Color color) {
        TextStyle options{.bold = style == Style::Bold, .italic = style == Style::Italic};
        const Widget block = EventHubStyle::AddText(content, name, text, size, color, Align::TopLeft, options);
        // Bold headings keep the default font; only normal and italic blocks get the body font.
        if (style != Style::Bold && body) block.With<Text>().Edit().font = body;
        return block;
    };
    for (const Block& block : kPatchNotes) {
        add(block.name, LocalizationManager::Get(block.key), block.size, block.style, block.gold ? Gold : TextColor);
    }
    add("Outro", LocalizationManager::Get("news.patch_1_0_24.outro"), 21, Style::Italic, MutedText);
    // The config is null while the services aren't up. An empty announcement adds neither heading
    // nor text, so no heading stands alone.
    const TitleConfig* config = GameServices::Instance() ? GameServices::Instance()->TitleConfig() : nullptr;
    if (const std::string live = EventHubSignatures::LiveAnnouncement(config); !live.empty()) {
        add("LiveNoteHeader", LocalizationManager::Get("news.live_note_header"), 24, Style::Bold, Gold);
        // This text comes from the title config, not from the localization table, and is the only
        // block set as literal.
        add("ServerNotes", live, 21, Style::Normal, MutedText).With<Text>().Edit().literal = true;
    }
    // Added to the panel, not to the content, so that it stays put while the news scrolls. It
    // spans 11 to 39 above the bottom edge, within the 44 kept free below the viewport.
    _newsScrollHint = EventHubStyle::AddText(_panel, "ScrollHint", LocalizationManager::Get("news.scroll_hint"), 17,
                                             Gold, Align::Center, {.bold = true, .wrap = false})
                          .Place({0.5f, 0}, {320, 28}, {0, 11}, {0.5f, 0});
}

}  // namespace qv
