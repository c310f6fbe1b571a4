/*
 * Loads sprites by key and maps a frame colour to its sprite.
 */
#include "ui/common/reward_icons.h"

#include "engine/assets/assets.h"

namespace qv::RewardIcons {

Sprite Load(std::string_view path) { return Assets::LoadSprite(path); }

Sprite GetFrameSprite(FrameColor frameColor) {
    switch (frameColor) {
        case FrameColor::Green: return Load(FRAME_GREEN);
        case FrameColor::Blue: return Load(FRAME_BLUE);
        case FrameColor::Purple: return Load(FRAME_PURPLE);
        case FrameColor::Red: return Load(FRAME_RED);
        // Brown has no case of its own; it and any value outside the enum end here.
        default: return Load(FRAME_BROWN);
    }
}

}  // namespace qv::RewardIcons
