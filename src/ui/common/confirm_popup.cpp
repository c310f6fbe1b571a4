/*
 * Builds the modal question out of widgets and lets a single outcome action run for it. Show
 * removes the popup that is open, stores the new options, joins the back key and only then builds,
 * because Build and the later callbacks read those options. The buttons, the round close, the
 * backdrop and the back key lead to Confirm or Cancel, and both end in Finish. OnDestroy ends
 * there too, for a popup that goes without an answer, and the shared _done flag lets only the
 * first of these calls through.
 */
#include "ui/common/confirm_popup.h"

#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 32050;
constexpr Color kMessageWhite{0.92f, 0.92f, 0.94f, 1};
constexpr Color kLinkBlue{0.48f, 0.84f, 1, 1};

struct Art {
    Sprite border, neutral, red, green;
    Font font;
};

const Art& LoadArt() {
    static Art art;
    static bool loaded = false;
    // The short circuit keeps the template from being inspected again after a success; until
    // Inspect reports one, the next call tries anew.
    loaded = loaded || Templates::Inspect("ConfirmPopupSprites", [](Widget pieces) {
                 const auto spriteOf = [&](const char* name) {
                     const Ref<Image> image = pieces.Find(name);
                     return image ? image->GetSprite() : Sprite();
                 };
                 // The braces leave the font out, so this assignment clears it. The font has to be
                 // read afterwards.
                 art = {spriteOf("Border"), spriteOf("NeutralButton"), spriteOf("RedButton"), spriteOf("GreenButton")};
                 if (const Ref<Text> sample = pieces.Find("Font")) art.font = sample->Style().font;
             });
    return art;
}

// The label also serves as the node's name. The widget is returned without an action, and the
// caller adds it with Button.
Widget AddChoice(Widget row, const std::string& label, float width, const Sprite& face) {
    const TextStyle style{.size = 40, .bold = true, .font = LoadArt().font, .minSize = 24, .wrap = false};
    return row.Add(label)
        .Preferred({width, 104})
        .Sliced(face, kWhite, {0.4f, 0.4f, 0.46f, 1})
        .Label(label, style, {18, 0});
}

// An action that was not given is skipped. The name only tells the warning which callback threw.
void Run(const Action& action, std::string_view name) {
    if (action) RunOrWarn(fmt::format("[ConfirmPopup] {} threw: ", name), action);
}

}  // namespace

Ref<ConfirmPopup> ConfirmPopup::Show(ConfirmOptions options) {
    // The old popup goes first, so that the new question starts on an instance whose _done is
    // still false. Its own OnDestroy reports that it was dismissed without a choice.
    Widget(Instance()).Destroy();
    ConfirmPopup& popup = EnsureInstance("ConfirmPopup");
    OverlayRegistry::Join(popup, OverlayKind::ConfirmPopup);
    popup._options = std::move(options);
    // A question that the backdrop does not cancel wants an answer: the watchdog's, or a consent.
    if (popup._options.cancelOnBackdrop) {
        BackKey::Join(popup, [&popup] { popup.Cancel(); });
    } else {
        BackKey::Hold(popup);
    }
    popup.Build();
    return popup;
}

void ConfirmPopup::Build() {
    const Art& art = LoadArt();
    const ConfirmOptions& o = _options;
    // A label without an action, or an action without a label, counts as no link and leaves the
    // larger message box.
    const bool hasLink = !o.linkLabel.empty() && o.onLink;

    Widget root = Widget(this).Canvas(kSortingOrder);
    // The dimmer catches taps even when they do not cancel, so they do not reach the screen below.
    Widget dimmer = root.Add("Dimmer").Stretch().Image(kBlack.WithAlpha(Clamp01(o.dimmerAlpha))).CatchTaps();
    if (o.cancelOnBackdrop) dimmer.TapArea(this, &ConfirmPopup::Cancel);

    // The game's frame: its panel, the title on the ribbon, and the round close when the question may be put aside.
    Widget frame = root.Add("Popup").Centered({FRAME_W, FRAME_H});
    PopupFrame::Dress(frame.Add("Border").Stretch());
    if (!o.title.empty()) PopupFrame::TitleBand(frame, o.title, 700);
    if (o.cancelOnBackdrop) PopupFrame::CloseButton(frame, [this] { Cancel(); });
    // The box keeps its top edge 127 above the centre in both cases, as 42 + 85 = 22 + 105. With a
    // link only its lower edge rises, from -83 to -43, to make room for that line.
    frame.Add("Message")
        .Centered({887, hasLink ? 170 : 210}, {0, hasLink ? 42 : 22})
        .Text(o.message,
              {.size = 32, .color = kMessageWhite, .font = art.font, .minSize = o.autoSizeMessage ? 22.f : 0});
    if (hasLink) {
        frame.Add("Link")
            .Bottom({460, 48}, {0, 164})
            .Button(this, &ConfirmPopup::OpenLink)
            .Label("<u>" + o.linkLabel + "</u>", {.size = 27, .color = kLinkBlue, .font = art.font})
            .TintTarget(frame["Link/Label"]);
    }

    Widget row = frame.Add("ButtonRow").Bottom({887, 110}, {0, 52}).Row({.spacing = 40});
    AddChoice(row, OrElse(o.cancelLabel, "Cancel"), 360, art.neutral).Button(this, &ConfirmPopup::Cancel);
    AddChoice(row, OrElse(o.confirmLabel, "OK"), 340, o.destructive ? art.red : art.green)
        .Button(this, &ConfirmPopup::Confirm);
}

void ConfirmPopup::Confirm() { Finish(_options.onConfirm, "onConfirm"); }
void ConfirmPopup::Cancel() { Finish(_options.onCancel, "onCancel"); }
// Goes around Finish, so _done stays false and the question can still be answered afterwards.
void ConfirmPopup::OpenLink() { Run(_options.onLink, "onLink"); }

// While the game quits, whoever asked may be gone already.
void ConfirmPopup::OnDestroy() {
    if (!Application::IsShuttingDown()) Finish(_options.onDismissedWithoutChoice, "onDismissedWithoutChoice");
}

void ConfirmPopup::Finish(const Action& outcome, std::string_view name) {
    // The flag is set before the action runs, so the OnDestroy that follows from Destroy below
    // finds it set and takes no second outcome.
    if (std::exchange(_done, true)) return;
    // The outcome is a reference into _options, which lives in the popup, so it runs before the
    // popup is destroyed.
    Run(outcome, name);
    Widget(this).Destroy();
}

}  // namespace qv
