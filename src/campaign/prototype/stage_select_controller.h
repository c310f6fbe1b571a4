// The scene "StageSelectPrototype": a self-contained mock-up of a stage map. No screen of the game leads to it, and
// its taps only write to the log.
#pragma once

#include <string>
#include <vector>

#include "base/data_assets.h"
#include "campaign/prototype/map_pieces.h"

namespace qv::prototype {

class StageSelectController : public Component {
public:
    const ChapterData* chapter = nullptr;
    Widget chapterTitleLabel, chapterNameLabel, chapterSubtitleLabel;
    Ref<Image> backgroundImage;
    Ref<ResourcePill> energyPill, gemPill, coinPill;
    Sprite energyIcon, gemIcon, coinIcon;
    std::string energyValue = "54/30", gemValue = "300", coinValue = "950";
    // Either the scene has the nodes and their route, or they are made from the templates at the anchors.
    bool useExistingNodes = true;
    std::vector<Ref<StageNode>> existingNodes;
    Widget nodeContainer;
    std::string nodePrefab;
    std::vector<Widget> nodeAnchors;
    std::string connectorPrefab;
    Ref<StarRewardTrack> starTrack;
    Ref<BattleBar> battleBar;
    QV_RECORD(chapter, chapterTitleLabel, chapterNameLabel, chapterSubtitleLabel, backgroundImage, energyPill, gemPill,
              coinPill, energyIcon, gemIcon, coinIcon, energyValue, gemValue, coinValue, useExistingNodes,
              existingNodes, nodeContainer, nodePrefab, nodeAnchors, connectorPrefab, starTrack, battleBar)

    void Populate();
    // Digits above ten.
    static std::string ToRoman(int number);

private:
    void OnFirstFrame() override;
    void BuildNodes();
    void SpawnNodes();
    void ConfigureNode(StageNode& node, int index);
    void OnNodeClicked(int index);
    void OnBattlePressed();

    std::vector<Widget> _spawned;  // nodes and connectors
};

}  // namespace qv::prototype
