// One opponent of the older arena ladder screen: name, rank, power, defence portraits, difficulty and attack.
#pragma once

#include <memory>
#include <vector>

#include "core/enums.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

struct LadderEntry;

namespace legacy {

class PvPScreenController;

class PvPOpponentCard : public Component {
public:
    // PvPScreenController::SetOpponentRefreshFeedback also writes attackButtonText:
    // "REFRESHING..." during an opponent load and "ATTACK" after it.
    Ref<Text> nameText, ratingText, powerText, attackButtonText, difficultyLabel;
    std::vector<Ref<Image>> heroPortraits, heroFrames, difficultyPips;
    // May be empty in a layout; the controller's loading feedback then skips the whole card, its
    // label included.
    Ref<Button> attackButton;
    Color highTierColor{1, 0.85f, 0.3f, 1};
    Color midTierColor{0.55f, 0.4f, 0.95f, 1};
    Color lowTierColor{0.5f, 0.5f, 0.55f, 1};
    Color easyColor{0.45f, 0.85f, 0.45f, 1};
    Color evenColor{1, 0.8f, 0.3f, 1};
    Color hardColor{0.9f, 0.35f, 0.35f, 1};
    // White at 15 percent opacity, so an unlit pip stays faintly visible.
    Color difficultyPipUnlit{1, 1, 1, 0.15f};
    QV_RECORD(nameText, ratingText, powerText, attackButtonText, difficultyLabel, heroPortraits, heroFrames,
              difficultyPips, attackButton, highTierColor, midTierColor, lowTierColor, easyColor, evenColor, hardColor,
              difficultyPipUnlit)

    void Setup(std::shared_ptr<LadderEntry> entry, PvPScreenController* controller);
    void ApplyDifficulty(const LadderEntry& entry);
    Color GetRankColor(int rank) const;
    static Color GetRarityColor(Rarity rarity);
    void OnAttack();

private:
    void ShowDefenders(const LadderEntry& entry);

    // Shared ownership: the list that LoadOpponents fetched ends with that coroutine, while the
    // card needs its entry for as long as it can be tapped.
    std::shared_ptr<LadderEntry> _entry;
    Ref<PvPScreenController> _controller;
};

}  // namespace legacy
}  // namespace qv
