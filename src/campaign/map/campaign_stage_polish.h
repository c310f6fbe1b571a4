// What the chapter deck and the stage map are dressed with: art keys, text colours and a few widget helpers. Widgets
// are found by name before they are made, so dressing a screen twice reuses the first pass's.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"
#include "ui/common/reward_icons.h"

namespace qv {

struct HeroData;

namespace CampaignStagePolish {

inline constexpr Color TextWhite{0.98f, 0.96f, 1, 1};
inline constexpr Color TextGold{1, 0.82f, 0.28f, 1};
inline constexpr Color TextMuted{0.76f, 0.72f, 0.86f, 1};
inline constexpr Color Ink{0.3f, 0.12f, 0.03f, 1};

inline constexpr const char* PanelBgPath = "Assets/Art/UI/Theme/Panel_BG_Atmospheric.png";
inline constexpr const char* CardBgPath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_Bg.png");
inline constexpr const char* CardBorderPath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderGray.png");
inline constexpr const char* CardBorderPurplePath = QV_PACK_SPRITE("Component/Frame/CardFrame_01_BorderPurple.png");
inline constexpr const char* ButtonYellowPath =
    QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Yellow.Png");
inline constexpr const char* ButtonBluePath = QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Blue.Png");
inline constexpr const char* ButtonBluegrayPath =
    QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Bluegray.Png");
inline constexpr const char* ButtonCircleYellowPath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_Yellow.Png");
inline constexpr const char* ButtonCircleWhiteBgPath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_White_Bg.png");
inline constexpr const char* CircleGreenPath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_Green.Png");
inline constexpr const char* CircleRedPath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_Red.Png");
inline constexpr const char* CircleBluePath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_Blue.Png");
inline constexpr const char* CircleGrayPath = QV_PACK_SPRITE("Component/Button/Button_Circle_01_Gray.Png");
inline constexpr const char* RewardChestPath = QV_PACK_SPRITE("Component/Chest/Chest_Close_s_03.png");
inline constexpr const char* RewardStarPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Star_Grade_On.png");
inline constexpr const char* RewardStarEmptyPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Star_Grade_Off.png");
inline constexpr const char* GlowCirclePath = QV_PACK_SPRITE("Demo/Demo_Image/Image_Glow_Circle_01.png");
inline constexpr const char* StageFrameDefaultPath = QV_PACK_SPRITE("Component/Frame/StageFrame_01_Single_Defalut.png");
inline constexpr const char* StageFrameSelectPath = QV_PACK_SPRITE("Component/Frame/StageFrame_01_Single_Select.png");
inline constexpr const char* StageFrameCompletePath =
    QV_PACK_SPRITE("Component/Frame/StageFrame_01_Single_Complete.png");
inline constexpr const char* StageFrameLockPath = QV_PACK_SPRITE("Component/Frame/StageFrame_01_Single_Lock.png");
inline constexpr const char* IconLockMPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Lock_m.png");
inline constexpr const char* SwordBadgeBgPath = QV_PACK_SPRITE("Demo/Demo_Image/SwordBadge_Bg.png");
inline constexpr const char* SwordBadgeSwordPath = QV_PACK_SPRITE("Demo/Demo_Image/SwordBadge_Sword.png");
inline constexpr const char* WingBadgePath = QV_PACK_SPRITE("Demo/Demo_Image/WingBadge_Center_Badge.png");
inline constexpr const char* TimerIconPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Timer_02.png");
inline constexpr const char* DungeonBossIconPath = QV_PACK_SPRITE("Component/IconMisc/Icon_BossDungeon.png");

// The painted map of a story chapter; absent for any other.
Sprite LoadStageMap(int chapterNumber);

// The child of that name, made if there is none, and shown.
Widget EnsureShown(const Widget& parent, std::string_view name);
// The same, and moved above its siblings.
Widget EnsureOnTop(const Widget& parent, std::string_view name);
// These two do nothing when there is no such child.
void DisableChild(const Widget& root, std::string_view name);
void BringToFront(const Widget& root, std::string_view name);

// Bold, on one line, cut with an ellipsis. With a `minSize` it shrinks to fit first.
TextStyle StyleText(float size, Color color, Align align = Align::Center, float minSize = 0);
// With a dark rim, for text that stands on painted art.
TextStyle Rimmed(TextStyle style);

// By id, or else by asset or display name in any case.
const HeroData* FindHeroByName(std::string_view heroName);

}  // namespace CampaignStagePolish
}  // namespace qv
