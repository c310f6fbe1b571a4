/*
 * Resolves a sequence id to its asset and hands it to DialogPlayer together with the caller's
 * continuation. The chapter and boss hooks only work out an id and pass it to PlayIfUnseen, which
 * checks the story switch, the seen flag and the player. PlayById skips those checks, so it can
 * replay a sequence.
 */
#include "tutorial/story/story_trigger.h"

#include "base/collections.h"
#include "base/log.h"
#include "tutorial/story/dialog_player.h"
#include "tutorial/story/dialog_sequence.h"
#include "tutorial/story/story_progress.h"

namespace qv::StoryTrigger {
namespace {

constexpr int kBossStage = 10;

const DialogSequence* LoadSequence(const std::string& sequenceId) {
    return DataAssets::Load<DialogSequence>("Story/Sequences/Sequence_" + sequenceId);
}

void SafeInvoke(const Action& continuation) {
    if (continuation) RunGuarded(continuation);
}

}  // namespace

void PlayById(const std::string& sequenceId, Action onComplete) {
    if (const DialogSequence* sequence = LoadSequence(sequenceId)) {
        DialogPlayer::Play(sequence, std::move(onComplete));
        return;
    }
    Log::Warning("[StoryTrigger] Missing sequence: {}", sequenceId);
    // The continuation is still whole here, because the branch that moves it away has returned.
    SafeInvoke(onComplete);
}

// Chapter 9 reads entry 8, which is boss_pyralis; chapters 0 and 10 fall outside the table and
// give an empty id.
std::string BossSequenceForChapter(int chapter) {
    const auto bosses = StoryProgress::BossEncounters();
    return chapter >= 1 && chapter <= Count(bosses) ? bosses[chapter - 1].id : "";
}

bool TryPlayChapterIntro(int chapter, Action onComplete) {
    return PlayIfUnseen(fmt::format("ch{}_intro", chapter), std::move(onComplete));
}

bool TryPlayBossDialog(int chapter, int stage, Action onComplete) {
    return PlayIfUnseen(stage == kBossStage ? BossSequenceForChapter(chapter) : "", std::move(onComplete));
}

bool PlayIfUnseen(const std::string& sequenceId, Action onComplete) {
    if (ForcedStoryEnabled && !StoryProgress::HasSeen(sequenceId) && !DialogPlayer::IsPlaying()) {
        return static_cast<bool>(DialogPlayer::Play(LoadSequence(sequenceId), std::move(onComplete)));
    }
    SafeInvoke(onComplete);
    return false;
}

}  // namespace qv::StoryTrigger
