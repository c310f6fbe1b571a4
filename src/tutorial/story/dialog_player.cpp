/*
 * Builds a full-screen dialogue from a sequence and steps through its lines. Play creates the
 * overlay and Build lays out the widgets, then calls Advance for the first line; after that a tap
 * or a line's timer calls Advance again. Running past the last line, or confirming a skip, leads
 * to Complete, which ends the player once, runs the callback and destroys the overlay. The
 * sequence is held by pointer throughout, so it must outlive the player.
 */
#include "tutorial/story/dialog_player.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "tutorial/story/dialog_sequence.h"
#include "tutorial/story/story_progress.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 9000;
// Portraits are scaled to this height whatever the size of their art. The two values below place
// the middle of the portrait's foot, measured from the bottom corner on its side; the right side
// negates the inset.
constexpr float PORTRAIT_HEIGHT = 700;
constexpr float PORTRAIT_BOTTOM_Y = 260;
constexpr float PORTRAIT_INSET = 360;
constexpr Color kNamePlateBase{0.18f, 0.16f, 0.26f, 0.95f};

Color MixWithBase(Color tint) { return Lerp(tint, kNamePlateBase, 0.4f).WithAlpha(std::max(tint.a, kNamePlateBase.a)); }

void AddBackground(const Widget& root, const DialogSequence& sequence) {
    const SpriteSource picture = sequence.backgroundImage;
    const Widget background = root.Add("Background").Stretch();
    background.Image(picture, sequence.backgroundTint, {0.08f, 0.07f, 0.12f, 1});
    // The ratio needs a real picture, since without one there is no height to divide by.
    if (picture) background.Aspect(picture.Size().x / picture.Size().y, AspectMode::CoverParent);
    root.Add("Darken").Stretch().Image(kBlack.WithAlpha(0.35f));
}

// Returns the button without a handler, which the caller attaches. `x` is the offset of its
// middle: at -210 and 210 with a width of 330, the pair spans -375 to -45 and 45 to 375, leaving a
// gap of 90.
Widget AddModalButton(const Widget& window, const std::string& label, float x, const char* face) {
    return window.Add("Btn_" + label).Bottom({330, 82}, {x, 62}).Sliced(face).Label(label, {.size = 31, .bold = true});
}

}  // namespace

// With nothing to play, the callback has already run by the time null is returned, so a caller
// must not count on storing the result first.
Ref<DialogPlayer> DialogPlayer::Play(const DialogSequence* sequence, Action onComplete) {
    if (!sequence || sequence->lines.empty()) {
        if (onComplete) onComplete();
        return nullptr;
    }
    const Widget root = Widget::Overlay("DialogPlayer_" + sequence->sequenceId, kSortingOrder);
    root->KeepAcrossScenes();
    DialogPlayer& player = root.With<DialogPlayer>();
    // Both fields are set before Build, which reads the sequence and shows its first line.
    player._sequence = sequence;
    player._onComplete = std::move(onComplete);
    player.Build();
    return player;
}

// A player that has ended but still exists does not count, so a completion callback that asks is
// not told of the player that is calling it.
bool DialogPlayer::IsPlaying() {
    return AnyOf(Scenes::FindComponents<DialogPlayer>(), [](const DialogPlayer* player) { return !player->_ended; });
}

void DialogPlayer::Build() {
    TrackStory("shown", {});
    Log::Info("[DialogPlayer] Build() starting for sequence '{}' with {} lines", _sequence->sequenceId,
              _sequence->lines.size());
    const Widget root = this;
    root.Add("TapCatcher").Stretch().TapArea(this, &DialogPlayer::Advance);
    AddBackground(root, *_sequence);
    _portraitLeft = root.Add("PortraitLeft").Place({0, 0}, {}, {PORTRAIT_INSET, PORTRAIT_BOTTOM_Y}, {0.5f, 0});
    _portraitRight = root.Add("PortraitRight").Place({1, 0}, {}, {-PORTRAIT_INSET, PORTRAIT_BOTTOM_Y}, {0.5f, 0});
    BuildDialogBox(root);
    if (_sequence->skippable) {
        root.Add("SkipButton")
            .TopRight({188, 64}, {-30, -30})
            .Button("ui/button_dark", this, &DialogPlayer::ShowSkipConfirm)
            .Label("SKIP X", {.size = 25, .bold = true, .color = {1, 0.96f, 0.82f, 1}});
        // Back opens the question only while none is open. Once it is, the window's own handler
        // below takes the key, and no second window is stacked on the first.
        BackKey::Join(this, [this] { ShowSkipConfirm(); }, [this] { return !_skipModal && !_ended; });
    }
    // Moves the index from -1 to 0. It comes last because Render writes to the widgets made above.
    Advance();
}

void DialogPlayer::BuildDialogBox(const Widget& root) {
    // Without a style asset the default one is used, whose sprite keys are all empty.
    const DialogUIStyle style = DialogUIStyle::Load() ? *DialogUIStyle::Load() : DialogUIStyle();
    const Widget box = root.Add("DialogBox").Bottom({1640, 280}, {0, 40}).CatchTaps();
    box.Add("Fill").Stretch(8).Sliced(style.dialogBoxBg, {0.1f, 0.08f, 0.14f, 0.95f});
    if (!style.dialogBoxBorder.empty()) box.Add("Border").Stretch().Sliced(style.dialogBoxBorder);
    _namePlate =
        box.Add("NamePlate").Place({0, 1}, {440, 64}, {60, -28}, {0, 0}).Sliced(style.namePlateRibbon).CatchTaps();
    _namePlate.Add("NameText")
        .Stretch({40, 6})
        .Text("", {.size = 30, .bold = true, .color = {1, 0.92f, 0.5f, 1}, .minSize = 20, .wrap = false})
        .Shadow(kBlack.WithAlpha(0.7f));
    _bodyText = box.Add("BodyText")
                    .Stretch({68, 62, 68, 56})
                    .Text("", {.size = 34, .color = {0.96f, 0.96f, 0.98f, 1}, .align = Align::TopLeft, .minSize = 24});
    _tapHint =
        box.Add("TapHint")
            .BottomRight({160, 28}, {-56, 30})
            .Text("TAP ▶", {.size = 22, .color = {0.65f, 0.65f, 0.75f, 1}, .align = Align::Right, .italic = true});
}

void DialogPlayer::ShowSkipConfirm() {
    // Advance and the back key both test this handle, so taps cannot move the dialogue on behind
    // the window. Cancel, the close button and back merely destroy it.
    _skipModal = Widget(this).Add("SkipDim").Stretch().Image(kBlack.WithAlpha(0.78f)).CatchTaps();
    const Widget window = PopupFrame::Dress(_skipModal.Add("SkipWindow").Centered({900, 420}));
    PopupFrame::TitleBand(window, "Skip cutscene?", 600);
    PopupFrame::CloseButton(window, [this] { _skipModal.Destroy(); });
    window.Add("TopDeco").Top({390, 40}, {0, -100}).Icon("ui/divider_gold");
    window.Add("Body").Centered({690, 86}).Text("You can replay it any time from the Story Log.",
                                                {.size = 28, .color = {0.88f, 0.86f, 0.94f, 1}});
    AddModalButton(window, "Cancel", -210, "ui/button_gray").Button(this, [this] { _skipModal.Destroy(); });
    BackKey::Join(_skipModal, [this] { _skipModal.Destroy(); });
    AddModalButton(window, "Skip", 210, "ui/button_red").Button(this, [this] { Complete(true); });
}

void DialogPlayer::Advance() {
    if (_skipModal || _ended) return;
    // A tap on a timed line leaves its timer pending. If it were not stopped, it would cut the
    // next line short.
    _autoAdvance.Stop();
    // The first call has no line behind it to report.
    if (_lineIndex >= 0) {
        TrackStory("line_advanced", {{"ms_on_line", _lineTime.ElapsedMs()},
                                     {"auto", _sequence->lines[_lineIndex].autoAdvanceSeconds > 0}});
    }
    // The index grows before the test: with three lines it takes 0, 1 and 2, and the fourth call
    // reaches 3 and completes.
    if (++_lineIndex == Count(_sequence->lines)) return Complete(false);
    const DialogLine& line = _sequence->lines[_lineIndex];
    _lineTime.Restart();
    Render(line);
    if (line.autoAdvanceSeconds > 0) _autoAdvance = StartRoutine(AutoAdvanceAfter(line.autoAdvanceSeconds));
}

Routine DialogPlayer::AutoAdvanceAfter(float seconds) {
    co_await RealSeconds(seconds);
    Advance();
}

void DialogPlayer::Render(const DialogLine& line) {
    // Both are cleared first, so a narrator's line, or a speaker without art, does not keep the
    // previous speaker's portrait.
    _portraitLeft.Hidden();
    _portraitRight.Hidden();
    _bodyText.SetText(line.text);
    _tapHint.Active(line.autoAdvanceSeconds <= 0);
    const DialogCharacter* speaker = line.speaker;
    _namePlate.Active(speaker && !speaker->isNarrator);
    // For a narrator or a line with no speaker, the body text is all there is to show.
    if (!_namePlate->IsActive()) return;
    _namePlate.Tint(MixWithBase(speaker->namePlateTint));
    _namePlate.SetText(ToUpper(OrElse(speaker->displayName, speaker->characterId)));
    ShowPortrait(*speaker, line.portraitSide == PortraitSide::Right);
}

// Mirrored where need be, so that the speaker looks towards the middle.
void DialogPlayer::ShowPortrait(const DialogCharacter& speaker, bool onRight) {
    // Art 1400 high is scaled by 700 / 1400 = 0.5, width included. A speaker drawn facing right
    // keeps a horizontal scale of 1 on the left side and gets -1 on the right.
    const SpriteSource portrait = speaker.portrait;
    if (!portrait) {
        Log::Warning("[DialogPlayer] Line #{} — speaker '{}' has no portrait sprite assigned.", _lineIndex,
                     speaker.characterId);
        return;
    }
    (onRight ? _portraitRight : _portraitLeft)
        .Icon(portrait)
        .Size(portrait.Size() * (PORTRAIT_HEIGHT / portrait.Size().y))
        .Scale(Vec2(speaker.facesRight == onRight ? -1 : 1, 1))
        .Active(true);
}

void DialogPlayer::Complete(bool skipped) {
    // The flag is raised before anything else, so a repeated call does nothing and the callback
    // cannot run twice.
    if (std::exchange(_ended, true)) return;
    TrackStory(skipped ? "skipped" : "completed", {{"total_ms", _sequenceTime.ElapsedMs()}});
    // A skipped scene is marked as seen too, and before the callback, which can then rely on the
    // mark.
    if (_sequence->markAsSeenOnComplete) StoryProgress::MarkSeen(_sequence->sequenceId);
    if (_onComplete) RunGuarded(std::exchange(_onComplete, {}));
    Widget(this).Destroy();
}

// The index is -1 when "shown" is sent and is reported as 0. On "completed" it equals the line
// count, while a skip reports the line that was on screen.
void DialogPlayer::TrackStory(const char* action, const EventBody& extra) const {
    EventBody body{{"schema_version", 1},
                   {"sequence_id", _sequence->sequenceId},
                   {"action", action},
                   {"line_index", std::max(_lineIndex, 0)},
                   {"line_count", Count(_sequence->lines)},
                   {"skippable", _sequence->skippable}};
    AnalyticsTracker::Track("story_dialog", body.Merge(extra));
}

}  // namespace qv
