/*
 * Builds a card's whole widget tree in code from one GameModeData and opens that mode's scene on a
 * click. Setup is the entry point: it stores the data, picks a look by the normalised name, and
 * then lets BuildArt and BuildFooter add their parts. Those helpers, the subtitle and the click
 * handler all read the stored pointer, so none of them may run before Setup has set it.
 */
#include "menu/legacy/game_mode_card.h"

#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/game_mode_data.h"
#include "engine/assets/assets.h"
#include "raid/raid_entry_preflight.h"
#include "ui/common/reward_icons.h"

namespace qv::legacy {
namespace {

constexpr const char* CardBgPath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_Bg.png");
constexpr const char* CardBorderPath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderGray.png");
constexpr const char* CardBorderPurplePath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderPurple.png");
constexpr const char* ButtonCircleWhitePath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_White_Bg.png");
constexpr const char* GlowCirclePath = QV_PACK_SPRITE("Demo/Demo_Image/Image_Glow_Circle_01.png");
constexpr const char* IconLockPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Lock_m.png");

// The name is the key that Setup searches by. The title is drawn from the mode's normalised name,
// so an unlisted mode keeps its own title and borrows only the tint and emblem of the first entry.
struct ModeLook {
    const char* displayName;
    Color tint;
    const char* emblem;
};

// The first also serves any other mode.
constexpr ModeLook kLooks[] = {
    {"Campaign", {1, 0.74f, 0.24f}, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_castle.png")},
    {"Roulette", {0.72f, 0.3f, 1}, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_spin.png")},
    {"Arena", {1, 0.58f, 0.2f}, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_sword_2.png")},
    {"Dungeons", {0.52f, 0.64f, 0.82f}, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_key.png")},
    {"Raid", {0.95f, 0.26f, 0.22f}, QV_PACK_SPRITE("Component/Icon_PictoIcons/512/function_icon_skull.png")},
};

}  // namespace

// "Summon" and "Raids" must match exactly, while Arena matches by prefix, so "ArenaRanked" becomes
// "Arena". Other names pass through unchanged. The results need to equal the names in kLooks for a
// mode to find its look.
std::string GameModeCard::NormalizeModeName(const std::string& modeName) {
    if (modeName == "Summon") return "Roulette";
    if (modeName == "Raids") return "Raid";
    return modeName.starts_with("Arena") ? "Arena" : modeName;
}

void GameModeCard::Setup(const GameModeData& data) {
    // Only the address is kept. The data must outlive the card, because a click reads the scene
    // name from it long after Setup has returned.
    _data = &data;
    const bool open = data.isUnlocked;
    const std::string displayName = NormalizeModeName(data.modeName);
    const ModeLook* known = FindBy(kLooks, &ModeLook::displayName, displayName);
    const ModeLook& look = known ? *known : kLooks[0];

    const Widget card = Widget(this).Preferred(kSize).MinSize(kSize);
    // Clears what an earlier Setup built, so a card can be set up again without doubling its
    // parts.
    card->DestroyChildren();
    card.Add("AAA_CardBase")
        .Stretch()
        .Sliced(CardBgPath, open ? Color{0.075f, 0.07f, 0.105f} : Color{0.035f, 0.035f, 0.05f});
    BuildArt(look.tint);
    BuildFooter(displayName, look.tint, look.emblem);
    card.Add("AAA_LockGlyph")
        .Place({1, 1}, {38, 48}, {-52, -52})
        .Icon(IconLockPath, kWhite.WithAlpha(0.82f))
        .Active(!open);
    const Widget frame = card.Add("AAA_Frame").Stretch().Sliced(open ? CardBorderPurplePath : CardBorderPath);
    // The whole card is the button, but its tint goes to the frame. A locked mode gets a button
    // that cannot be used.
    card.Button(this, &GameModeCard::OnClick).TintTarget(frame).Interactable(open);
}

void GameModeCard::BuildArt(Color tint) const {
    constexpr Insets kMargins{24, 24, 24, 0};
    const bool open = _data->isUnlocked;
    const Widget card(this);
    // The art starts at 0.32 of the card's height and the footer ends at 0.34, so they overlap by
    // 0.02 of 575, or 11.5 units, and no gap shows between them.
    const Widget clip = card.Add("AAA_ArtClip").Anchors({0, 0.32f}, {1, 1}, kMargins).Clip();
    clip.Image(open ? tint.WithAlpha(0.1f) : kBlack.WithAlpha(0.35f));
    // Without a picture the clip's own faint fill remains, and the ratio is never taken from a
    // missing sprite.
    if (const Sprite art = Assets::LoadSprite(_data->cardImage)) {
        clip.Add("CardImage")
            .Image(art, open ? kWhite : Color{0.48f, 0.48f, 0.54f})
            .Aspect(art.Size().x / art.Size().y, AspectMode::CoverParent);
    }
    // The wash is a child of the card laid over the clip's area, and it does most of the dimming:
    // 0.5 black when locked against 0.07 when open.
    card.Add("AAA_ArtWash").PlaceLike(clip).Image(kBlack.WithAlpha(open ? 0.07f : 0.5f));
    card.Add("AAA_TopShade")
        .Anchors({0, 0.74f}, {1, 1}, kMargins)
        .Image("ui/fade_down", kBlack.WithAlpha(open ? 0.1f : 0.28f));
}

void GameModeCard::BuildFooter(const std::string& displayName, Color tint, const char* emblem) const {
    const bool open = _data->isUnlocked;
    const Widget card(this);
    const Widget footer = card.Add("AAA_FooterPanel").Anchors({0, 0}, {1, 0.34f}, {24, 0, 24, 24});
    footer.Sliced(CardBgPath, {0.035f, 0.055f, 0.105f, 0.98f});
    // Sits at 0.34, the footer's upper edge, and marks the seam with the art.
    card.Add("AAA_FooterLine").Place({0.5f, 0.34f}, {250, 4}).Image(tint.WithAlpha(open ? 0.92f : 0.45f));

    footer.Add("EmblemGlow")
        .Place({0, 0.5f}, {94, 94}, {58, 4})
        .Image(GlowCirclePath, tint.WithAlpha(open ? 0.2f : 0.06f));
    const Widget ring = footer.Add("ModeEmblemRing").Place({0, 0.5f}, {70, 70}, {58, 4});
    ring.Icon(ButtonCircleWhitePath, (open ? tint : Color{0.36f, 0.38f, 0.45f}).WithAlpha(0.92f));
    ring.Add("Icon").Centered({42, 42}).Icon(emblem, open ? kWhite : Color{0.72f, 0.74f, 0.82f, 0.82f});

    const Color titleColor = open ? Color{1, 0.91f, 0.58f} : Color{0.76f, 0.7f, 0.58f};
    const Color subtitleColor = open ? Color{0.86f, 0.88f, 0.98f, 0.92f} : Color{0.62f, 0.64f, 0.72f, 0.86f};
    // The title stays on one line: it may shrink from 29 to 20 to fit the 176 units, and beyond
    // that it ends in an ellipsis.
    footer.Add("Title")
        .Place({0, 0.5f}, {176, 40}, {200, 30})
        .Text(ToUpper(displayName), {.size = 29,
                                     .bold = true,
                                     .color = titleColor,
                                     .align = Align::Left,
                                     .minSize = 20,
                                     .wrap = false,
                                     .overflow = TextOverflow::Ellipsis});
    footer.Add("Subtitle")
        .Place({0, 0.5f}, {176, 58}, {200, -20})
        .Text(GetSubtitle(), {.size = 17,
                              .bold = true,
                              .color = subtitleColor,
                              .align = Align::TopLeft,
                              .overflow = TextOverflow::Ellipsis});
}

// For a locked mode a level requirement outranks the written message: level 12 gives "Requires
// level 12" even if lockedMessage is set. With a level of 0 the message is used, or "Unavailable"
// if that is empty.
std::string GameModeCard::GetSubtitle() const {
    if (_data->isUnlocked) return OrElse(_data->description, "Choose your next adventure");
    if (_data->requiredPlayerLevel > 0) return fmt::format("Requires level {}", _data->requiredPlayerLevel);
    return OrElse(_data->lockedMessage, "Unavailable");
}

// The lock is not tested here, since Setup makes the button interactable only for an open mode.
// Summon and the guild raid have their own ways in and must be caught before the plain load; an
// empty scene name does nothing.
void GameModeCard::OnClick() {
    const std::string& scene = _data->sceneToLoad;
    if (scene == SceneLoader::SCENE_SUMMON) {
        SceneLoader::GoToSummon();
    } else if (scene == "GuildRaid") {
        RaidEntryPreflight::OpenLobby("game_modes_card", scene);
    } else if (!scene.empty()) {
        SceneLoader::LoadScene(scene);
    }
}

}  // namespace qv::legacy
