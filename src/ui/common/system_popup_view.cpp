/*
 * Builds the widgets of the network and update popups, each on an overlay canvas of its own. A
 * builder places the template under its overlay and looks the parts up by path; if a needed one is
 * missing, it clears the overlay and builds the plain dialog there, so that the caller gets the
 * same fields filled either way. Setting the texts and the button actions is left to the caller.
 */
#include "ui/common/system_popup_view.h"

#include "base/log.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

Widget AddOverlay(const Widget& parent, const char* name, int sortingOrder) {
    return parent.Add(name).Canvas(sortingOrder);
}

// The builders call Find on the result unchecked, so a failure has to end here as an empty widget:
// an exception that got through would skip the fallback.
Widget PlaceTemplate(const Widget& overlay, const char* key) {
    try {
        const Widget copy = overlay.AddTemplate(key);
        return copy ? copy.Stretch() : copy;
    } catch (const std::exception& fault) {
        Log::Error("[SystemPopup] Could not instantiate Resources/{}: {}", key, fault.what());
        return {};
    }
}

Widget AddPlainButton(const Widget& panel, const char* name, float x, Color color) {
    return panel.Add(name)
        .Place({0.5f, 0}, {320, 94}, {x, 72})
        .Image(color)
        .Button()
        .Label("", {.size = 32, .bold = true, .minSize = 20}, {12, 8});
}

SystemPopupView BuildFallback(const Widget& overlay, const char* kind, bool withSecondary) {
    Log::Warning("[SystemPopup] {} popup resource is missing or malformed. Using the generated recovery popup.", kind);
    // A template that was placed but lacks a part still lies under the overlay, and would show
    // along with the generated dialog.
    overlay->DestroyChildren();
    const Widget blocker =
        overlay.Add("GeneratedFallback_Blocker").Stretch().Image({0.015f, 0.02f, 0.055f, 0.94f}).CatchTaps();
    const Widget panel = blocker.Add("Panel").Centered({920, 460}).Image({0.055f, 0.065f, 0.13f, 1});
    panel.Outline({0.52f, 0.65f, 1, 0.9f}, {3, -3}).CatchTaps();
    const Widget message = panel.Add("Message").Anchors({0.07f, 0.34f}, {0.93f, 0.91f}).Text("");
    // Two buttons 320 wide stand 380 apart, at 190 and -190, which leaves 60 between them.
    const Widget primary = AddPlainButton(panel, "PrimaryButton", withSecondary ? 190 : 0, {0.16f, 0.49f, 0.27f, 1});
    const Widget secondary =
        withSecondary ? AddPlainButton(panel, "SecondaryButton", -190, {0.48f, 0.2f, 0.22f, 1}) : Widget();
    return {overlay, message, primary, primary.Find("Label"), secondary, secondary.Find("Label")};
}

}  // namespace

SystemPopupView SystemPopupView::BuildNetwork(const Widget& parent, const char* templateKey) {
    const Widget overlay = AddOverlay(parent, "NetworkConnectionOverlay", 32600);
    const Widget popup = PlaceTemplate(overlay, templateKey).Find("Popup_NetworkError/Popup");
    SystemPopupView view{overlay, popup.Find("Text"), popup.Find("Button_OK"), popup.Find("Button_OK/Text (TMP)")};
    if (!view.message || !view.primary || !view.primaryLabel) view = BuildFallback(overlay, "Network", false);
    view.message->SetAutoSize(24, 38);
    return view;
}

SystemPopupView SystemPopupView::BuildUpdate(const Widget& parent, const char* templateKey) {
    // The higher order draws this popup over the network one, at 32600, when both are open.
    const Widget overlay = AddOverlay(parent, "VersionUpdateOverlay", 32700);
    const Widget popup = PlaceTemplate(overlay, templateKey).Find("Popup_Update/Popup");
    SystemPopupView view{overlay,
                         popup.Find("Text_Info"),
                         popup.Find("Button_Update"),
                         popup.Find("Button_Update/Text_Update"),
                         popup.Find("Button_Later"),
                         popup.Find("Button_Later/Text_Later")};
    // The later button is needed even if the update is required: a template without it counts as
    // malformed.
    if (!view.message || !view.primary || !view.primaryLabel || !view.secondary || !view.secondaryLabel) {
        view = BuildFallback(overlay, "Update", true);
    }
    view.message->SetAutoSize(22, 36);
    return view;
}

void SystemPopupView::Close() {
    // Destroyed before the reset, which drops the reference to it; the view then tests false.
    overlay.Destroy();
    *this = {};
}

}  // namespace qv
