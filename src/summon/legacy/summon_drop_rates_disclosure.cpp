/*
 * Puts a button above another one and keeps a hidden modal that it opens. Attach hangs the
 * component on the parent and Build makes both widgets; after that Show and Hide only switch the
 * modal on and off. The rates come from StandardSummon::DisclosureText, read once while the modal
 * is built.
 */
#include "summon/legacy/summon_drop_rates_disclosure.h"

#include "app/audio_manager.h"
#include "engine/ui/ui.h"
#include "summon/rules/standard_summon.h"

namespace qv::legacy {
namespace {

constexpr Color kGoldOutline{0.96f, 0.73f, 0.24f, 0.95f};

}  // namespace

void SummonDropRatesDisclosure::Attach(const Widget& parent, const Widget& sourceButton) {
    if (!parent || !sourceButton) return;
    parent.With<SummonDropRatesDisclosure>().Build(sourceButton);
}

void SummonDropRatesDisclosure::Build(const Widget& sourceButton) {
    // _modal doubles as the sign that Build has run, so a second Attach on the same parent adds no
    // second button.
    if (_modal || !sourceButton.Parent()) return;
    const Widget button =
        sourceButton.Parent()
            .Add("DropRatesButton")
            .Place({0.5f, 0}, {290, 64}, {sourceButton->Position().x, sourceButton->Position().y + 75 + 18 + 32})
            .Sliced("ui/button_dark", {0.2f, 0.12f, 0.34f, 0.98f})
            .Outline(kGoldOutline)
            .Button(this, &SummonDropRatesDisclosure::Show)
            .Label("DROP RATES", {.size = 27, .bold = true, .color = {1, 0.89f, 0.46f, 1}}, {12, 6});
    _modal = Widget(this).Add("StandardSummonDropRatesModal").Stretch();
    // A tap on the dimmed area closes the modal. The panel catches its own taps, since a tap on
    // the text would otherwise reach this button and close it too.
    _modal.Add("Dim")
        .Stretch()
        .Image({0.015f, 0.01f, 0.035f, 0.9f})
        .CatchTaps()
        .Button(this, &SummonDropRatesDisclosure::Hide)
        .NoFeedback();
    const Widget panel = _modal.Add("Panel")
                             .Centered({1320, 820})
                             .Sliced("ui/panel", {0.075f, 0.055f, 0.13f, 0.995f})
                             .Outline(kGoldOutline, {3, -3})
                             .CatchTaps();
    panel.Add("Title")
        .Place({0.5f, 1}, {1220, 64}, {0, -64})
        .Text("STANDARD SUMMON DROP RATES", {.size = 38, .bold = true, .color = {1, 0.86f, 0.36f, 1}});
    panel.Add("Rates")
        .Stretch({68, 112, 68, 112})
        .Text(StandardSummon::DisclosureText(),
              {.size = 26, .color = {0.94f, 0.93f, 1, 1}, .align = Align::TopLeft, .minSize = 18, .lineSpacing = 4});
    panel.Add("CloseButton")
        .Place({0.5f, 0}, {260, 66}, {0, 63})
        .Sliced("ui/button_purple", {0.34f, 0.18f, 0.46f, 1})
        .Button(this, &SummonDropRatesDisclosure::Hide)
        .Label("CLOSE", {.size = 28, .bold = true}, {10, 4});
    _modal.ToFront().Active(false);
    (void)button;
}

void SummonDropRatesDisclosure::Show() {
    if (!_modal) return;
    // Raised on every opening, because the parent may have gained other children since the modal
    // was built.
    _modal.ToFront().Active(true);
    AudioManager::PlayButtonClick();
}

void SummonDropRatesDisclosure::Hide() {
    if (_modal) _modal.Active(false);
    AudioManager::PlayButtonClick();
}

}  // namespace qv::legacy
