// Plays a story scene as full-screen dialogue, above the game's screens and across scene loads.
#pragma once

#include "base/time.h"
#include "engine/ui/widget.h"

namespace qv {

class EventBody;
struct DialogCharacter;
struct DialogLine;
struct DialogSequence;

class DialogPlayer : public Component {
public:
    // `onComplete` runs exactly once: at the end, or at once when there is nothing to play.
    static Ref<DialogPlayer> Play(const DialogSequence* sequence, Action onComplete = {});
    static bool IsPlaying();

private:
    void Build();
    void BuildDialogBox(const Widget& root);
    void ShowSkipConfirm();
    void Advance();
    Routine AutoAdvanceAfter(float seconds);
    void Render(const DialogLine& line);
    void ShowPortrait(const DialogCharacter& speaker, bool onRight);
    void Complete(bool skipped);
    void TrackStory(const char* action, const EventBody& extra) const;

    const DialogSequence* _sequence = nullptr;
    Action _onComplete;
    int _lineIndex = -1;
    bool _ended = false;
    Stopwatch _sequenceTime;
    Stopwatch _lineTime;
    RoutineHandle _autoAdvance;

    Widget _portraitLeft;
    Widget _portraitRight;
    Widget _namePlate;
    Widget _bodyText;
    Widget _tapHint;
    Widget _skipModal;
};

}  // namespace qv
