// The gem summon's reveals: one hero rising from a rune circle, and ten face-down cards turned over one by one, the
// rarest last.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "summon/summon_manager.h"

namespace qv::legacy {

class SummonRevealSequencer : public Component {
public:
    void PlayCinematic(const SummonManager::SummonResultRow& row, Action onComplete = {});
    void ForceStopAndHide();
    bool IsPlaying() const { return _isPlaying; }

private:
    void EnsureBuilt();
    void OnTapAnywhere();
    Routine Sequence(SummonManager::SummonResultRow row);

    Widget _canvas, _dim, _circle, _beam, _burst, _flash, _portrait, _name, _shards, _badge, _tap;
    RoutineHandle _routine;
    bool _isPlaying = false, _tapRequested = false, _waitingForFinalTap = false;
    Action _onComplete;
};

class SummonMultiRevealController : public Component {
public:
    void PlayMultiCinematic(std::vector<SummonManager::SummonResultRow> rows, Action onComplete = {});
    bool IsPlaying() const { return _canvas && _canvas->IsActive(); }

private:
    void EnsureBuilt();
    void OnCardClicked(int index);
    void OnRevealAllClicked();
    void UpdateHintText();
    void ShowFace(int card, const SummonManager::SummonResultRow& row);
    void Finish();
    // The last card, when it is a Legendary: the grid steps back, confetti falls and the hero rises on its own.
    Routine LegendaryClimaxRoutine(int card, SummonManager::SummonResultRow row);
    Routine ConfettiRoutine(float seconds);

    Widget _canvas, _container, _hint, _revealAll, _continue, _continueText;
    std::vector<Widget> _cards;
    std::vector<SummonManager::SummonResultRow> _rows;
    std::vector<bool> _revealed;
    int _claimed = 0;
    Action _onComplete;
};

}  // namespace qv::legacy
