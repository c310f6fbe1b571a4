// The list-and-detail screen of the relic bosses: a roster on the left, and on the right the chosen boss standing on
// its pedestal before its chapter's painting, with its progress, its weakness, the next stage's rewards and ENTER.
// Built in code under a canvas; it changes no game state and hands the entered boss back to its caller.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

struct BossDefinition;

class BossCommandCenterLayout {
public:
    struct RowView {
        const BossDefinition* boss = nullptr;
        Ref<Image> background;
        Ref<Image> accent;
        Widget progressFill;
        Ref<Text> status;
        Widget lockIcon;
        Widget selectDiamond;
        Sprite normalSprite;
        Sprite selectedSprite;

        void Refresh(bool selected, int playerLevel) const;
    };

    class View : public std::enable_shared_from_this<View> {
    public:
        Widget Root() const { return root; }
        void Select(const BossDefinition* boss);
        void InvokeEnter() const;

        Widget root;
        int playerLevel = 1;
        std::function<void(const BossDefinition*)> onEnter;
        std::vector<RowView> rows;
        Ref<Text> bossName, bossTitle, stageText, stageCaption, elementName, lockMessage, enterLabel;
        Ref<Image> bossArt, bossPedestal, pedestalGroundShadow, bossContactShadow, backdropTint, backdropDim, moodGlow,
            enterImage;
        Widget progressFill;
        Widget elementGemHost, backdropHost, weaknessHost, rewardHost;
        Ref<Button> enterButton;
        Widget lockedBanner;
        const BossDefinition* selectedBoss = nullptr;

    private:
        void BuildPremiumBackdrop(Color mood, bool locked) const;
        void RebuildWeakness() const;
        void RebuildRewards(int nextStage) const;
    };

    // Null without a canvas. A previous command centre of the canvas is destroyed first.
    static std::shared_ptr<View> Build(const Widget& canvas, const std::vector<const BossDefinition*>& bosses,
                                       int playerLevel, std::function<void(const BossDefinition*)> onEnter);
    static void ClearChildren(const Widget& parent);

private:
    static void BuildFrame(View& view);
    static void BuildBossScroll(View& view, const Widget& panel, const std::vector<const BossDefinition*>& bosses);
    static void BuildBossRow(View& view, const Widget& content, const BossDefinition& boss);
    static void BuildDetail(View& view, const Widget& panel);
    static void BuildDetailInformation(View& view, const Widget& panel);
    static void BuildArtArea(View& view, const Widget& panel);
};

}  // namespace qv
