// The clips that screens play at a volume or pitch of their own.
#pragma once

namespace qv::AudioClips {

inline constexpr const char* buttonClick = "Assets/Audio/SFX/sfx_button_click.mp3";
inline constexpr const char* victory = "Assets/Audio/SFX/sfx_victory.mp3";

}  // namespace qv::AudioClips
