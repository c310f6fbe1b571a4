/*
 * Helpers for dressing the campaign's screens: they load a chapter's painted map, find or make
 * child widgets by name, build text styles and look up heroes. They keep no state of their own, so
 * a repeated call works from the widgets and data it finds.
 */
#include "campaign/map/campaign_stage_polish.h"

#include "base/collections.h"
#include "base/strings.h"
#include "campaign/map/campaign_stage_map_layout.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "engine/assets/assets.h"

namespace qv::CampaignStagePolish {

Sprite LoadStageMap(int chapterNumber) {
    // Chapter 10, for example, gets an empty sprite here, before any file is asked for.
    if (!CampaignStageMapLayout::IsCampaignChapter(chapterNumber)) return {};
    return Assets::LoadSprite(fmt::format("Assets/Art/UI/Chapters/stage {} map.png", chapterNumber));
}

Widget EnsureShown(const Widget& parent, std::string_view name) { return parent.Ensure(name).Active(true); }
Widget EnsureOnTop(const Widget& parent, std::string_view name) { return EnsureShown(parent, name).ToFront(); }
void DisableChild(const Widget& root, std::string_view name) { root.Find(name).Hidden(); }

void BringToFront(const Widget& root, std::string_view name) {
    if (const Widget child = root.Find(name)) child.ToFront();
}

TextStyle StyleText(float size, Color color, Align align, float minSize) {
    return {.size = size,
            .bold = true,
            .color = color,
            .align = align,
            .minSize = minSize,
            .wrap = false,
            .overflow = TextOverflow::Ellipsis};
}

TextStyle Rimmed(TextStyle style) {
    style.outlineWidth = 0.2f;
    style.outlineColor = Color::Hex(0x1A1026);
    return style;
}

const HeroData* FindHeroByName(std::string_view heroName) {
    // An empty name stops here, so it cannot match a hero whose own name is blank.
    if (heroName.empty()) return nullptr;
    if (const HeroData* hero = HeroDatabase::GetById(heroName)) return hero;
    // Reached only when no id fits, so an id wins over an equal name. Among names, the first match
    // in the database's order is taken.
    const auto match = FindIf(HeroDatabase::AllHeroes(), [&](const HeroData* hero) {
        return EqualsIgnoreCase(hero->name, heroName) || EqualsIgnoreCase(hero->heroName, heroName);
    });
    return match ? *match : nullptr;
}

}  // namespace qv::CampaignStagePolish
