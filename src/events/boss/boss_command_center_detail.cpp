/*
 * Builds the detail panel of the boss command centre: a layered backdrop, a text column with the
 * enter button on the left and the boss's art on the right. Positions are mostly anchor fractions
 * of the parent, so the two columns scale with the panel. The pieces that must be reached after
 * building are stored in the View, several of them as empty texts, images or hosts. Button
 * handlers hold the View weakly and ask it for its state when tapped.
 */
#include <fmt/format.h>

#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "engine/assets/assets.h"
#include "events/boss/boss_card_layout_v2.h"
#include "events/boss/boss_command_center_layout.h"
#include "events/boss/boss_command_center_style.h"
#include "events/boss/rules/boss_definition.h"
#include "ui/common/element_triangle_popup.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

using namespace BossCommandCenterStyle;

constexpr const char* kTextScrim = "Assets/Quorvane/GameModesPro/Art/gm_detail_text_scrim_1400x760.png";
// Used with anchors over the whole panel, these offsets leave a margin of 14 units on each side,
// so the backdrop layers stay inside the panel's frame.
constexpr Vec2 kInsetMin{14, 14};
constexpr Vec2 kInsetMax{-14, -14};

Sprite Rounded() { return BossCardLayoutV2::RoundedRectSprite(); }

Widget Fill(const Widget& parent, std::string_view name, Color color) {
    return AddImage(parent, name, {}, color).Anchors({0, 0}, {1, 1}).Offsets(kInsetMin, kInsetMax);
}

// Adds the layers from back to front, so the order of the calls matters: the picture's host, tint,
// dimming, the shade behind the text, the fade at the foot and the border.
void BuildEnvironment(BossCommandCenterLayout::View& view, const Widget& panel) {
    // The host is clipped, so a picture placed in it can be larger than the panel without spilling
    // over the margin.
    view.backdropHost = AddImage(panel, "DetailEnvironmentMask", {}, {0.01f, 0.025f, 0.045f, 1})
                            .Anchors({0, 0}, {1, 1})
                            .Offsets(kInsetMin, kInsetMax)
                            .Clip();
    view.backdropTint = Fill(panel, "DetailEnvironmentTint", {0.22f, 0.64f, 0.78f, 0.12f});
    view.backdropDim = Fill(panel, "DetailEnvironmentDim", {0.005f, 0.012f, 0.026f, 0.3f});
    const Sprite scrim = Assets::TryLoadSprite(kTextScrim);
    if (scrim) {
        AddImage(panel, "DetailEnvironmentTextScrim", scrim, kWhite)
            .Anchors({0, 0}, {1, 1})
            .Offsets(kInsetMin, kInsetMax);
    } else {
        // Without the artwork a flat colour shades only the left 57 percent, where the text column
        // lies, and leaves the boss's side clear. Its right edge falls inside the panel, so it
        // needs no margin there and the offset is 0.
        AddImage(panel, "DetailEnvironmentTextScrim", {}, {0.008f, 0.018f, 0.04f, 0.76f})
            .Anchors({0, 0}, {0.57f, 1})
            .Offsets({14, 14}, {0, -14});
    }
    AddImage(panel, "DetailEnvironmentBottomFade", {}, {0.004f, 0.009f, 0.022f, 0.44f})
        .Anchors({0, 0}, {1, 0.31f})
        .Offsets({14, 14}, {-14, 0});
    const Sprite border = LoadLayerLab("Component/Frame/CardFrame_01_BorderPurple.png");
    const Widget frame = panel.Add("DetailEnvironmentBorder").Anchors({0, 0}, {1, 1}).Offsets({8, 8}, {-8, -8});
    if (border) frame.Sliced(border, {1, 0.82f, 0.48f, 0.42f});
    // The node exists with or without the sprite, and is inactive without it, so the panel's
    // children have the same names in both cases.
    frame.Active(static_cast<bool>(border));
}

}  // namespace

// The environment must come first, because the information and the art are laid over it.
void BossCommandCenterLayout::BuildDetail(View& view, const Widget& panel) {
    BuildEnvironment(view, panel);
    BuildDetailInformation(view, panel);
    BuildArtArea(view, panel);
}

void BossCommandCenterLayout::BuildDetailInformation(View& view, const Widget& panel) {
    AddRect(panel, "InformationWash", {0.025f, 0.035f}, {0.495f, 0.965f})
        .Sliced(Rounded(), {0.006f, 0.015f, 0.032f, 0.62f})
        .Outline({0.34f, 0.67f, 0.82f, 0.16f}, {1, -1});
    AddImage(panel, "DetailDivider", {}, {0.42f, 0.72f, 0.84f, 0.3f})
        .Anchors({0.505f, 0.08f}, {0.505f, 0.92f})
        .Offsets({-1, 0}, {1, 0});
    view.bossName = AddText(panel, "BossName", "RELIC BOSS", 52, Align::Left, PaleGold, BannerFont(), 32)
                        .Anchors({0.045f, 0.79f}, {0.47f, 0.94f});
    view.bossTitle = AddText(panel, "BossTitle", "", 26, Align::Left, {0.9f, 0.92f, 0.96f, 1}, ReadableBodyFont(), 18)
                         .Anchors({0.047f, 0.735f}, {0.47f, 0.8f});
    view.stageText = AddText(panel, "Stage", "STAGE 1 / 1", 38, Align::Left, kWhite, ReadableStrongFont())
                         .Anchors({0.047f, 0.635f}, {0.47f, 0.72f});
    view.stageCaption = AddText(panel, "StageCaption", "RELIC BOSS PROGRESSION", 19, Align::Left,
                                {0.66f, 0.86f, 0.94f, 1}, ReadableBodyFont())
                            .Anchors({0.047f, 0.603f}, {0.47f, 0.65f});
    const Widget track = AddRect(panel, "DetailProgressTrack", {0.047f, 0.574f}, {0.47f, 0.602f})
                             .Sliced(Rounded(), {0.005f, 0.015f, 0.03f, 0.92f});
    // Both horizontal anchors start at 0, which is an empty bar. Moving the right anchor to 0.5
    // fills half of the track, less the 3 units kept free at each end.
    view.progressFill =
        AddRect(track, "Fill", {0, 0}, {0, 1}, {3, 3}, {-3, -3}).Sliced(Rounded(), {0.23f, 0.72f, 0.83f, 1});
    view.weaknessHost = AddRect(panel, "WeaknessHost", {0.047f, 0.455f}, {0.47f, 0.55f});
    AddText(panel, "RewardsTitle", "POSSIBLE REWARDS", 21, Align::Center, PaleGold, ReadableStrongFont())
        .Anchors({0.047f, 0.405f}, {0.47f, 0.455f});
    view.rewardHost = AddRect(panel, "RewardHost", {0.047f, 0.17f}, {0.47f, 0.405f});

    const Widget enter = AddRect(panel, "EnterButton", {0.085f, 0.042f}, {0.435f, 0.158f});
    const std::string& green = SweepDialogAssets::Load().buttonGreen;
    const Widget background = enter.Add("Background").Stretch();
    // An empty key means there is no button art, and a plain green takes its place.
    view.enterImage = green.empty() ? background.Image({0.2f, 0.76f, 0.36f, 1}) : background.Sliced(green);
    // The picture sits on a child of the button's node, so the child has to catch the taps, and
    // TintTarget below directs the button's tints to it.
    background.CatchTaps();
    // The View refers to the button and the handler to the View, so a shared pointer here could
    // keep the View alive for as long as the button. With the weak one, a tap after the View is
    // gone does nothing. shared_from_this needs the View to be owned by a shared_ptr already.
    std::weak_ptr<View> weak = view.shared_from_this();
    view.enterButton = enter
                           .Button(enter.AsOwner(),
                                   [weak] {
                                       if (const auto shared = weak.lock()) shared->InvokeEnter();
                                   })
                           .TintTarget(background)
                           .Tints({.normal = kWhite,
                                   .highlighted = kWhite,
                                   .pressed = {0.78f, 0.9f, 0.82f, 1},
                                   .disabled = {0.56f, 0.58f, 0.62f, 0.9f},
                                   .fadeSeconds = 0.08f});
    view.enterLabel =
        AddText(enter, "Label", "ENTER", 36, Align::Center, kWhite, ReadableStrongFont(), 22).Stretch({18, 8, 18, 8});
}

// Children are placed in fractions of the art area, not of the panel, and go in from back to
// front: glow, ground shadow, pedestal, contact shadow, boss.
void BossCommandCenterLayout::BuildArtArea(View& view, const Widget& panel) {
    const Widget area = AddRect(panel, "BossArtArea", {0.525f, 0.075f}, {0.975f, 0.94f});
    const Sprite oval1 = LoadLayerLab("Demo/Demo_Image/Image_Glow_Oval_01.png");
    view.moodGlow = AddImage(area, "ElementMoodGlow", LoadLayerLab("Demo/Demo_Image/Image_Glow_Oval_02.png"),
                             {0.35f, 0.75f, 1, 0.3f})
                        .Anchors({0.08f, 0.12f}, {0.92f, 0.92f});
    view.pedestalGroundShadow = AddImage(area, "PedestalGroundShadow", oval1, {0.002f, 0.006f, 0.012f, 0.72f})
                                    .Anchors({0.02f, -0.035f}, {0.98f, 0.105f});
    // The anchors run past 0 and 1 on purpose of size: the pedestal overhangs the area by 2
    // percent on either side and 5.5 percent below. It starts without a sprite, so the View
    // already has an image to fill.
    view.bossPedestal = area.Add("BossPedestal").Anchors({-0.02f, -0.055f}, {1.02f, 0.295f}).Icon(Sprite{});
    view.bossContactShadow = AddImage(area, "BossContactShadow", oval1, {0.005f, 0.012f, 0.025f, 0.52f})
                                 .Anchors({0.2f, 0.145f}, {0.8f, 0.225f});
    // The picture takes its own proportions and stands at the foot of its box, so that a narrow window, which holds
    // it by its width, leaves it on the pedestal instead of floating in the box's middle.
    const Widget artBox = AddRect(area, "BossArtBox", {0.055f, 0.125f}, {0.945f, 0.835f}).Pivot({0.5f, 0});
    view.bossArt = artBox.Add("BossArt").Pivot({0.5f, 0}).Icon(Sprite{}).Aspect(1, AspectMode::FitInParent);
    view.elementName = AddText(area, "ElementName", "", 22, Align::Right, kWhite, ReadableStrongFont())
                           .Anchors({0.52f, 0.9f}, {0.89f, 0.98f});
    // In panel terms the gem's left edge is 0.525 + 0.89 x 0.45 = 0.9255. The info button below is
    // placed in panel fractions and ends at 0.845, so the two do not meet; moving either means
    // converting between the two scales.
    view.elementGemHost = AddRect(area, "SelectedElementGemHost", {0.89f, 0.89f}, {0.99f, 0.99f});

    // Background and message hang under this one node, so a single Active call shows or hides them
    // together.
    view.lockedBanner = AddRect(area, "LockedBanner", {0.18f, 0.43f}, {0.82f, 0.56f});
    view.lockedBanner.Add("Background")
        .Stretch()
        .Sliced(Rounded(), {0.03f, 0.025f, 0.05f, 0.94f})
        .Outline({1, 0.65f, 0.28f, 0.88f}, {2, -2});
    view.lockMessage =
        AddText(view.lockedBanner, "Label", "", 28, Align::Center, {1, 0.82f, 0.52f, 1}, ReadableStrongFont())
            .Stretch({12, 6, 12, 6});

    // Beside the element's name, on the gem's line: in the panel's top corner it covered the gem.
    const Widget info = AddRect(panel, "ElementInfoButton", {0.795f, 0.86f}, {0.845f, 0.93f});
    const Widget infoBackground =
        info.Add("Background").Stretch().Sliced(Rounded(), {0.03f, 0.08f, 0.13f, 0.92f}).CatchTaps();
    std::weak_ptr<View> weak = view.shared_from_this();
    info.Button(info.AsOwner(),
                [weak, infoBackground] {
                    const auto shared = weak.lock();
                    // The selection is read at the tap and not captured here, so one button serves
                    // whichever boss is chosen, and a tap with none chosen does nothing.
                    if (shared && shared->selectedBoss) {
                        ElementTrianglePopup::ShowFrom(infoBackground, shared->selectedBoss->element);
                    }
                })
        .TintTarget(infoBackground);
    AddText(info, "Label", "i", 24, Align::Center, kWhite, ReadableStrongFont()).Stretch();
}

}  // namespace qv
