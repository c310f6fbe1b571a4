/*
 * Shows summon results, either one at a time or as a spread of cards. SummonRevealSequencer plays
 * one result as a chain of timed effects in a coroutine; a tap cuts the chain short and another
 * closes it. SummonMultiRevealController deals the results to face-down cards as they are tapped,
 * and passes a Legendary that comes last to the sequencer on its own node. Both build their canvas
 * on first use, hide it afterwards and reuse it for the next result.
 */
#include "summon/legacy/summon_reveal.h"

#include <algorithm>

#include "base/log.h"
#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace qv::legacy {
namespace {

constexpr Color kRare{0.4f, 0.75f, 1, 1}, kEpic{0.85f, 0.5f, 1, 1}, kLegendary{1, 0.85f, 0.3f, 1},
    kCommon{0.85f, 0.85f, 0.9f, 1};

Color ColorForRarity(Rarity rarity) {
    switch (rarity) {
        case Rarity::Legendary: return kLegendary;
        case Rarity::Epic: return kEpic;
        case Rarity::Rare: return kRare;
        // Uncommon lands here too and shares the colour of Common.
        default: return kCommon;
    }
}

// Fast at first, then slowing down: halfway through the time it has already reached 0.875.
float EaseOutCubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
// Runs past the target and settles back: 0 at the start, about 1.09 halfway and exactly 1 at the
// end. Scales that use it swell a little beyond their final size.
float EaseOutBack(float t) { return 1 + 2.70158f * (t - 1) * (t - 1) * (t - 1) + 1.70158f * (t - 1) * (t - 1); }

void SetAlpha(const Widget& widget, float alpha) {
    // Widgets that draw nothing have no Graphic and are skipped. The clamp keeps the alpha between
    // 0 and 1.
    if (Ref<Graphic> graphic = widget) graphic->SetAlpha(Clamp01(alpha));
}

// The order of rarities from the least to the most celebrated.
int RarityValue(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 0;
        case Rarity::Uncommon: return 1;
        case Rarity::Rare: return 2;
        case Rarity::Epic: return 3;
        default: return 4;
    }
}

}  // namespace

// Later widgets are drawn over earlier ones, so the order here is the order of the layers, from
// the dimming up to the tap hint. Sorting order 1000 puts this canvas above the card canvas at
// 250, which lets a cinematic play over the cards.
void SummonRevealSequencer::EnsureBuilt() {
    if (_canvas) return;
    _canvas = Widget::Overlay("SummonRevealCanvas", 1000);
    // An invisible button over the whole screen, so that a tap anywhere counts.
    _canvas.Add("TapAnywhereButton")
        .Stretch()
        .Image({0, 0, 0, 0})
        .CatchTaps()
        .Button(this, &SummonRevealSequencer::OnTapAnywhere)
        .NoFeedback();
    _dim = _canvas.Add("DimOverlay").Stretch().Image({0, 0, 0, 0});
    _circle = _canvas.Add("RuneCircle").Centered({380, 380}, {0, -120}).Image("fx/runes");
    _beam = _canvas.Add("LightBeam").Place({0.5f, 0.5f}, {160, 700}, {0, -120}, {0.5f, 0}).Image("fx/shaft");
    _burst = _canvas.Add("Burst").Centered({720, 720}, {0, 80}).Image("fx/rays");
    _flash = _canvas.Add("RarityFlash").Stretch().Image({1, 1, 1, 0});
    _portrait = _canvas.Add("Portrait").Centered({440, 580}, {0, 80}).Image(Color{1, 1, 1, 0});
    _portrait.With<qv::Image>().SetPreserveAspect(true);
    _name = _canvas.Add("HeroName")
                .Centered({900, 70}, {0, -260})
                .Text("", {.size = 60, .bold = true, .font = "font/display"});
    _shards = _canvas.Add("ShardCount").Centered({900, 50}, {0, -330}).Text("", {.size = 32, .color = kLegendary});
    _badge = _canvas.Add("NewBadge").Centered({280, 70}, {0, 410}).Sliced("ui/ribbon_yellow", kLegendary);
    _badge.Add("Text").Stretch().Text("NEW HERO!", {.size = 36, .bold = true, .color = Color::Hex(0x1A1026)});
    _badge.Active(false);
    _tap = _canvas.Add("TapHint")
               .Place({0.5f, 0}, {600, 50}, {0, 85})
               .Text("TAP TO CONTINUE", {.size = 28, .bold = true, .color = {1, 1, 1, 0}});
    _canvas.Active(false);
}

void SummonRevealSequencer::PlayCinematic(const SummonManager::SummonResultRow& row, Action onComplete) {
    // A request made during playback is dropped whole: its row is not queued and its onComplete is
    // not called.
    if (_isPlaying) {
        Log::Warning("[SummonReveal] Already playing — ignoring overlapping request");
        return;
    }
    EnsureBuilt();
    _routine.Stop();
    _onComplete = std::move(onComplete);
    _isPlaying = true;
    // Cleared so that a tap left over from the last cinematic does not skip this one.
    _tapRequested = _waitingForFinalTap = false;
    _canvas.Active(true).ToFront();
    _routine = StartRoutine(Sequence(row));
}

// Breaks the cinematic off without calling onComplete. Clearing _isPlaying matters, since
// PlayCinematic would otherwise refuse the next request.
void SummonRevealSequencer::ForceStopAndHide() {
    _routine.Stop();
    _isPlaying = false;
    if (_canvas) _canvas.Active(false);
}

// Only leaves a mark. Sequence reads it between its steps, so the effect that is running plays to
// its end before the rest is skipped.
void SummonRevealSequencer::OnTapAnywhere() { _tapRequested = true; }

// The row is taken by value because the coroutine goes on for many frames after the caller's own
// row may be gone.
Routine SummonRevealSequencer::Sequence(SummonManager::SummonResultRow row) {
    const Color tint = ColorForRarity(row.heroRarity);
    // The widgets still hold the state in which the last cinematic left them, so each is put back
    // to its hidden starting pose first.
    _circle.Tint(tint.WithAlpha(0)).Scale(0.4f);
    _beam.Tint(tint.WithAlpha(0)).Scale({1, 0});
    _burst.Tint(tint.WithAlpha(0));
    SetAlpha(_flash, 0);
    _portrait.Image(row.heroPortrait, Color{1, 1, 1, 0}).Scale(0.6f);
    _name.SetText(row.heroName).Tint(tint.WithAlpha(0));
    _shards
        .SetText("+" + std::to_string(row.shardCount) + (row.shardCount == 1 ? " SHARD" : " SHARDS") +
                 (row.isNewUnlock ? "  •  HERO UNLOCKED!" : ""))
        .Tint((row.isNewUnlock ? kLegendary : kWhite).WithAlpha(0));
    _badge.Active(false);
    SetAlpha(_tap, 0);
    // Asked anew before each step, so one tap drops all the effects that have not begun.
    const auto skipped = [this] { return _tapRequested; };
    if (!skipped()) co_await Animate(0.3f, [this](float p) { SetAlpha(_dim, 0.85f * p); });
    if (!skipped())
        co_await Animate(
            0.4f, [this, tint](float p) { _circle.Tint(tint.WithAlpha(p)).Scale(0.4f + 0.6f * EaseOutBack(p)); });
    if (!skipped())
        co_await Animate(0.35f, [this, tint](float p) {
            _beam.Tint(tint.WithAlpha(0.9f * p)).Scale({1, EaseOutCubic(p)});
            // Adds 35 degrees a second to the current angle, about 12 over this step. The next
            // step carries on from there at 56 a second, so the circle does not jump.
            _circle.Rotation(_circle->Rotation() + 35 * Time::Delta());
        });
    if (!skipped())
        co_await Animate(0.45f, [this](float) { _circle.Rotation(_circle->Rotation() + 56 * Time::Delta()); });
    if (!skipped())
        co_await Animate(0.3f, [this, tint](float p) {
            // The rays grow from 0.6 to 1.4 of their size while they fade out, together with the
            // flash.
            _burst.Tint(tint.WithAlpha(1 - p)).Scale(0.6f + 0.8f * p);
            SetAlpha(_flash, 0.8f * (1 - p));
        });
    // Sets the resting levels directly, because after a skip the steps that lead up to them have
    // not run.
    SetAlpha(_dim, 0.85f);
    SetAlpha(_flash, 0);
    SetAlpha(_beam, 0.35f);
    // This step is shortened to nothing by a tap but not left out, since it is the one that makes
    // the portrait, name and shard text visible. It relies on Animate calling back with p = 1 even
    // at zero length.
    co_await Animate(_tapRequested ? 0.0f : 0.55f, [this, tint](float p) {
        _portrait.Tint({1, 1, 1, p}).Scale(0.6f + 0.4f * EaseOutBack(p));
        _name.Tint(tint.WithAlpha(p));
        // Changes the alpha alone by reading the colour back, which keeps the gold or white chosen
        // above.
        _shards.Tint(_shards.With<qv::Text>().GetColor().WithAlpha(p));
    });
    _badge.Active(row.isNewUnlock);
    SetAlpha(_tap, 0.85f);
    // The tap that skipped the effects must not also close the result, so it is forgotten here and
    // a new one is awaited.
    _tapRequested = false;
    _waitingForFinalTap = true;
    while (!_tapRequested) co_await NextFrame();
    _waitingForFinalTap = false;
    _isPlaying = false;
    _canvas.Active(false);
    // The callback is moved out of the member before it runs, so it fires once and may itself set
    // a new one. By then the canvas is hidden and _isPlaying is false.
    if (_onComplete) std::exchange(_onComplete, {})();
}

void SummonMultiRevealController::EnsureBuilt() {
    if (_canvas) return;
    _canvas = Widget::Overlay("SummonMultiCanvas", 250);
    _canvas.Add("Dim").Stretch().Image({0, 0, 0, 0.93f}).CatchTaps();
    _canvas.Add("Title")
        .Place({0.5f, 1}, {800, 60}, {0, -90})
        .Text("10 SUMMONS", {.size = 48, .bold = true, .color = kLegendary, .font = "font/display"});
    // The cards share one group so that the Legendary climax can fade them all through a single
    // alpha.
    const Widget container = _container = _canvas.Add("CardContainer").Centered({1300, 700}, {0, 30}).Group(1, false);
    for (int i = 0; i < 10; ++i) {
        const Widget card = container.Add("Card_" + std::to_string(i))
                                .Centered({220, 300}, {(i % 5 - 2) * 250.0f, i < 5 ? 170.0f : -170.0f})
                                .Sliced("ui/card_frame_white", {0.42f, 0.3f, 0.65f, 1})
                                .Button(this, [this, i] { OnCardClicked(i); })
                                .NoFeedback();
        card.Add("Back").Centered({120, 120}).Icon("icon/summon", {1, 1, 1, 0.5f});
        // Front and back lie on the same card and are switched by hand: the back shows until
        // ShowFace swaps them.
        const Widget front = card.Add("Front").Stretch();
        front.Add("Portrait")
            .Centered({200, 210}, {0, 30})
            .Image(Color{1, 1, 1, 1})
            .With<qv::Image>()
            .SetPreserveAspect(true);
        front.Add("Name").Place({0.5f, 0}, {210, 28}, {0, 52}).Text("", {.size = 22, .bold = true});
        front.Add("Shards").Place({0.5f, 0}, {210, 22}, {0, 23}).Text("", {.size = 16, .color = kLegendary});
        const Widget badge = front.Add("NewBadge").Place({1, 1}, {80, 28}, {-46, -20}).Image(kLegendary);
        badge.Add("Text").Stretch().Text("NEW!", {.size = 18, .bold = true, .color = Color::Hex(0x1A1026)});
        front.Active(false);
        _cards.push_back(card);
    }
    _hint = _canvas.Add("Hint")
                .Place({0.5f, 0}, {900, 36}, {0, 163})
                .Text("", {.size = 26, .bold = true, .color = {1, 1, 1, 0.85f}});
    _revealAll = _canvas.Add("RevealAllButton")
                     .Place({0.5f, 0}, {280, 60}, {0, 100})
                     .Sliced("ui/button_purple")
                     .Button(this, &SummonMultiRevealController::OnRevealAllClicked)
                     .Label("REVEAL ALL", {.size = 24, .bold = true});
    // This invisible button covers the whole screen and lies above the cards. It has to stay
    // inactive until every result is out, or it would take the taps meant for them.
    _continue = _canvas.Add("ContinueButton")
                    .Stretch()
                    .Image({0, 0, 0, 0})
                    .CatchTaps()
                    .Button(this, &SummonMultiRevealController::Finish)
                    .NoFeedback();
    _continueText = _canvas.Add("ContinueText")
                        .Place({0.5f, 0}, {600, 50}, {0, 105})
                        .Text("TAP TO CONTINUE", {.size = 32, .bold = true});
    _canvas.Active(false);
}

// Expects no more than ten rows, one for each card, because the way on opens only when the last
// row has been dealt.
void SummonMultiRevealController::PlayMultiCinematic(std::vector<SummonManager::SummonResultRow> rows,
                                                     Action onComplete) {
    if (rows.empty()) {
        // With nothing to show the caller is told at once, and no canvas is built or opened.
        if (onComplete) onComplete();
        return;
    }
    if (IsPlaying()) {
        Log::Warning("[SummonMulti] Already playing");
        return;
    }
    EnsureBuilt();
    // A cinematic still running on this node would cover the cards, and it would also make the
    // sequencer refuse the climax later on.
    if (auto* single = GetNode().GetComponent<SummonRevealSequencer>()) single->ForceStopAndHide();
    // The rarest comes out last, whichever card is turned.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int ra = RarityValue(rows[a].heroRarity), rb = RarityValue(rows[b].heroRarity);
        // Equal rarities keep their incoming order, as std::sort alone does not promise that.
        // Epic, Common, Epic comes out as 1, 0, 2.
        return ra != rb ? ra < rb : a < b;
    });
    std::vector<SummonManager::SummonResultRow> sorted;
    for (const size_t i : order) sorted.push_back(rows[i]);
    rows = std::move(sorted);
    _rows = std::move(rows);
    _onComplete = std::move(onComplete);
    // _revealed goes by card and _claimed by result. The two are separate because a card's place
    // does not decide which row it shows.
    _revealed.assign(_cards.size(), false);
    _claimed = 0;
    for (size_t i = 0; i < _cards.size(); ++i) {
        // Cards beyond the number of rows are hidden: with 3 rows, cards 3 to 9 go. The others are
        // unlocked again and turned face down after an earlier round.
        _cards[i].Active(i < _rows.size()).Interactable(true).Find("Front").Active(false);
        _cards[i].Find("Back").Active(true);
    }
    UpdateHintText();
    _revealAll.Active(true);
    _continue.Active(false);
    _continueText.Active(false);
    _canvas.Active(true).ToFront();
}

// Deals the next row to whichever card was tapped: if card 7 is tapped first, it shows _rows[0].
// Taps on a turned card, or after the last row is dealt, do nothing.
void SummonMultiRevealController::OnCardClicked(int index) {
    if (_claimed >= static_cast<int>(_rows.size()) || _revealed[index]) return;
    const SummonManager::SummonResultRow row = _rows[_claimed++];
    const bool final = _claimed == static_cast<int>(_rows.size());
    UpdateHintText();
    if (final) _revealAll.Active(false);
    // The rows are sorted, so if there is a Legendary at all, one is last. It gets the full
    // cinematic; any others before it are turned over like plain cards.
    if (final && row.heroRarity == Rarity::Legendary) {
        // The card is marked and locked right away, because ShowFace does so only after the
        // cinematic.
        _revealed[index] = true;
        _cards[index].Interactable(false);
        StartRoutine(LegendaryClimaxRoutine(index, row));
        return;
    }
    ShowFace(index, row);
    // After a plain last card the way on opens at once. The climax opens it by itself when it is
    // done.
    if (final) {
        _continue.Active(true);
        _continueText.Active(true);
    }
}

void SummonMultiRevealController::UpdateHintText() {
    const int left = static_cast<int>(_rows.size()) - _claimed;
    _hint.SetText(left > 0 ? "TAP A CARD TO REVEAL  (" + std::to_string(left) + " LEFT)" : "");
}

// Turns the remaining cards through OnCardClicked, so the dealing order, the counter and the
// Legendary climax work just as they do for single taps.
void SummonMultiRevealController::OnRevealAllClicked() {
    for (size_t i = 0; i < _cards.size() && i < _rows.size(); ++i)
        if (!_revealed[i]) OnCardClicked(static_cast<int>(i));
}

void SummonMultiRevealController::ShowFace(int card, const SummonManager::SummonResultRow& row) {
    _revealed[card] = true;
    const Widget widget = _cards[card];
    widget.Interactable(false).Sliced("ui/card_frame_white", ColorForRarity(row.heroRarity));
    widget.Find("Back").Active(false);
    const Widget front = widget.Find("Front").Active(true);
    front.Find("Portrait").Image(row.heroPortrait);
    front.Find("Name").SetText(row.heroName);
    front.Find("Shards").SetText("+" + std::to_string(row.shardCount) + " SHARDS");
    front.Find("NewBadge").Active(row.isNewUnlock);
    // The card jumps to 1.12 of its size and springs back to 1, which gives a small pop as it
    // turns.
    widget.Scale(1.12f);
    Tween::Scale(widget, 1, 0.25f).Eased(Ease::OutBack).OwnedBy(this);
}

// Fades the cards out, plays the cinematic over them, turns the last card while it is still unseen
// and fades everything back in. Only then can the player leave.
Routine SummonMultiRevealController::LegendaryClimaxRoutine(int card, SummonManager::SummonResultRow row) {
    _revealAll.Active(false);
    _continue.Active(false);
    _continueText.Active(false);
    co_await Animate(0.3f, [this](float p) { _container.With<CanvasGroup>().SetAlpha(1 - p); }, TimeBase::Unscaled);
    Tween::ShakePosition(_container, 20, 0.5f, 18).Unscaled().OwnedBy(this);
    // Not awaited: the confetti falls alongside the cinematic.
    StartRoutine(ConfettiRoutine(2.5f));
    bool done = false;
    // The flag is captured by reference. It lives in this coroutine's frame, which the loop below
    // keeps alive until the callback has set it.
    Widget(this).With<SummonRevealSequencer>().PlayCinematic(row, [&done] { done = true; });
    while (!done) co_await NextFrame();
    ShowFace(card, row);
    co_await Animate(0.35f, [this](float p) { _container.With<CanvasGroup>().SetAlpha(p); }, TimeBase::Unscaled);
    _continue.Active(true);
    _continueText.Active(true);
}

Routine SummonMultiRevealController::ConfettiRoutine(float seconds) {
    // Drops two pieces a frame, so their number follows the frame rate: at 60 frames a second, 2.5
    // seconds make about 300. It runs on unscaled time and so ignores slow motion and pauses.
    for (float elapsed = 0; elapsed < seconds; elapsed += Time::UnscaledDelta()) {
        for (int piece = 0; piece < 2; ++piece) {
            const Vec2 start{Random::Range(0.0f, 1920.0f), -Random::Range(0.0f, 100.0f)};
            const Widget confetti = _canvas.Add("Confetti")
                                        .Place({0, 1}, {Random::Range(8.0f, 15.0f), Random::Range(8.0f, 15.0f)}, start)
                                        .Image("ui/fill", Lerp(kLegendary, kWhite, Random::Range(0.0f, 0.4f)))
                                        .Rotation(Random::Range(0.0f, 360.0f));
            const float fall = Random::Range(2.0f, 3.5f), drift = Random::Range(-150.0f, 150.0f),
                        spin = Random::Range(-360.0f, 360.0f);
            Tween::Value(confetti.AsOwner(), 0, 1, fall, [confetti, start, fall, drift, spin](float p) {
                // Each piece falls 1300 units in its own time and drifts sideways evenly. p * fall
                // is the time passed in seconds, which makes spin a speed in degrees a second.
                confetti.Position(start + Vec2{p * drift, -1300 * p}).Rotation(spin * p * fall);
                // Fades over the last fifth of the fall: at p = 0.9 the alpha is 0.5.
                if (p > 0.8f) SetAlpha(confetti, 1 - Clamp01((p - 0.8f) / 0.2f));
                // Each piece removes itself at the end, since the canvas is kept and the pieces
                // would otherwise pile up on it.
                if (p >= 1) confetti.Destroy();
            }).Unscaled();
        }
        co_await NextFrame();
    }
}

void SummonMultiRevealController::Finish() {
    _canvas.Active(false);
    // As in the sequencer, the callback is emptied before the call, so a second tap cannot run it
    // again.
    if (_onComplete) std::exchange(_onComplete, {})();
}

}  // namespace qv::legacy
