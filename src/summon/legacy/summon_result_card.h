// A card that shows one owned hero by its rarity: the older summon screens' tile. Nothing places it any more.
#pragma once

#include "base/color.h"
#include "core/enums.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {
struct OwnedHeroData;
}

namespace qv::legacy {

class SummonResultCard : public Component {
public:
    Widget background, portraitImage, rarityText, nameText;
    Color commonColor{0.7f, 0.7f, 0.7f, 1};
    Color rareColor{0.2f, 0.5f, 1, 1};
    Color epicColor{0.6f, 0.2f, 1, 1};
    Color legendaryColor{1, 0.75f, 0, 1};

    // A card of its own under `parent`, its parts in place.
    static SummonResultCard& Build(const Widget& parent);
    void Setup(const OwnedHeroData& hero);

    // The hero's rarity by its definition; without one, the name between the first two "_" of the id; else Common.
    static Rarity RarityOf(const OwnedHeroData& hero);
};

}  // namespace qv::legacy
