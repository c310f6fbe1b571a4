/*
 * Fills the mock stage map from its chapter on the first frame. The nodes either stand in the
 * scene or are spawned from templates, and both ways end in ConfigureNode, which sets a node's
 * look and listens for its taps. Populate may run again: spawned widgets are destroyed first and
 * node subscriptions are replaced.
 */
#include "campaign/prototype/stage_select_controller.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv::prototype {

QV_COMPONENT_AS(StageSelectController, "PrototypeStageSelect");

std::string StageSelectController::ToRoman(int number) {
    constexpr const char* kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    // 4 gives "IV", while 0 and 11 lie outside the table and come back as "0" and "11".
    return number >= 1 && number <= Count(kNumerals) ? kNumerals[number - 1] : std::to_string(number);
}

void StageSelectController::OnFirstFrame() {
    Populate();
    // Subscribed here and not in Populate, so that populating again adds no second handler.
    if (battleBar) battleBar->onBattle.Subscribe(this, &StageSelectController::OnBattlePressed);
}

void StageSelectController::Populate() {
    if (!chapter) return Log::Warning("[StageSelect] Ingen ChapterData tildelt.");
    chapterTitleLabel.SetText("CHAPTER " + ToRoman(chapter->chapterNumber));
    chapterNameLabel.SetText(ToUpper(chapter->chapterTitle));
    chapterSubtitleLabel.SetText(chapter->chapterSubtitle);
    ShowIfGiven(backgroundImage, chapter->background);
    if (energyPill) energyPill->Set(energyIcon, energyValue);
    if (gemPill) gemPill->Set(gemIcon, gemValue);
    if (coinPill) coinPill->Set(coinIcon, coinValue);
    BuildNodes();
    if (starTrack) starTrack->Setup(*chapter);
    if (const StageInfo* stage = chapter->CurrentStage(); stage && battleBar)
        battleBar->Set(stage->stageCode, stage->recommendedPower);
}

void StageSelectController::BuildNodes() {
    if (!useExistingNodes) return SpawnNodes();
    // Surplus nodes keep their authored look and get no subscription; surplus stages get no node.
    for (int i = 0; i < std::min(Count(existingNodes), Count(chapter->stages)); ++i) {
        if (existingNodes[i]) ConfigureNode(*existingNodes[i], i);
    }
}

void StageSelectController::SpawnNodes() {
    // The list is emptied along with the widgets, so it holds no destroyed ones even when the
    // check below returns early.
    for (const Widget& old : std::exchange(_spawned, {})) old.Destroy();
    if (nodePrefab.empty() || !nodeContainer)
        return Log::Warning("[StageSelect] nodePrefab/nodeContainer mangler ved spawn-mode.");
    Widget previous;
    for (int i = 0; i < Count(chapter->stages); ++i) {
        const Widget node = _spawned.emplace_back(nodeContainer.AddTemplate(nodePrefab));
        // Has to come before Connect, which measures the bar from the positions at that moment. A
        // node without an anchor stays where its template puts it.
        if (i < Count(nodeAnchors) && nodeAnchors[i]) node.Position(nodeAnchors[i]->Position());
        ConfigureNode(node.With<StageNode>(), i);
        if (previous && !connectorPrefab.empty()) {
            // Sent to the back so that the bar does not cover the nodes it joins. The first node
            // has no predecessor, so four stages get three connectors.
            const Widget connector = _spawned.emplace_back(nodeContainer.AddTemplate(connectorPrefab).ToBack());
            connector.With<StageConnector>().Connect(previous, node);
        }
        previous = node;
    }
}

void StageSelectController::ConfigureNode(StageNode& node, int index) {
    node.Setup(index, index + 1, chapter->StateOf(index), chapter->stages[index].starsEarned);
    // Scene nodes outlive a Populate; without this, a second one would make each tap count twice.
    node.onClicked.Unsubscribe(this);
    node.onClicked.Subscribe(this, &StageSelectController::OnNodeClicked);
}

void StageSelectController::OnNodeClicked(int index) {
    if (chapter->StateOf(index) == StageState::Locked) return;
    Log::Info("[StageSelect] Valgte stage {} ({})", index + 1, chapter->stages[index].stageCode);
}

void StageSelectController::OnBattlePressed() {
    if (const StageInfo* stage = chapter ? chapter->CurrentStage() : nullptr)
        Log::Info("[StageSelect] BATTLE -> Stage {}", stage->stageCode);
}

}  // namespace qv::prototype
