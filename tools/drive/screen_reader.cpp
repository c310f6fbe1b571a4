/*
 * Finds things on the game's screen for a script and describes what is there. A target is resolved
 * in a fixed order: a node path after "@", then a text that matches in full, then a pair of
 * coordinates, then a text that matches in part. Text and node matches become candidates, which
 * are ranked by how well they match and by whether a tap at their centre would work. Nothing is
 * kept between calls: each one asks the canvas and the scenes afresh, so an answer holds only
 * until the interface changes.
 */
#include "drive/screen_reader.h"

#include <fmt/format.h>

#include <optional>

#include "base/collections.h"
#include "base/json.h"
#include "base/strings.h"
#include "drive/script_line.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace qv::ScreenReader {
namespace {

constexpr int kLongestComplaint = 1500;

struct Candidate {
    // Borrowed from the scene, so a candidate must not outlive the call that made it.
    const Node* node;
    Rect rect;
    // False only for a text that merely contains what was wanted; node matches keep the default.
    bool whole = true;
};

// Lower case, with each run of blanks and line ends as one blank.
std::string Comparable(std::string_view text) {
    // Line ends and no-break spaces become plain blanks before the split, which then drops the
    // empty parts: "Buy\n  NOW" becomes "buy now".
    return Join(Split(Replace(Replace(ToLower(text), "\n", " "), "\u00A0", " "), ' ', EmptyParts::Drop), " ");
}

std::vector<Candidate> TextsMatching(const std::string& wanted) {
    const std::string part = Comparable(wanted);
    std::vector<Candidate> found;
    for (const VisibleText& visible : Canvas::VisibleTexts()) {
        const std::string text = Comparable(visible.text);
        if (ContainsText(text, part)) found.push_back({visible.node, visible.screenRect, text == part});
    }
    return found;
}

std::vector<Node*> AllNodes() {
    std::vector<Node*> nodes;
    for (Node* root : Scenes::Roots()) {
        nodes.push_back(root);
        for (Node* node : root->Descendants()) nodes.push_back(node);
    }
    return nodes;
}

// Cut down to what the canvas leaves visible and then to the screen; callers take an empty result
// as not shown.
Rect ShownRect(const Node& node) { return Canvas::VisibleRect(node).Intersection(Screen::Bounds()); }

std::vector<Candidate> NodesMatching(const std::string& path) {
    std::vector<Candidate> found;
    bool hidden = false;
    for (const Node* node : AllNodes()) {
        // The added slashes make the path match whole names only: "Shop/Buy" finds "Root/Shop/Buy"
        // but not "Root/MyShop/Buy". The test of the name comes first and spares most nodes the
        // building of their path.
        if (!path.ends_with(node->Name()) || !("/" + node->Path()).ends_with("/" + path)) continue;
        const Rect rect = ShownRect(*node);
        // Set for each node that fits the path, shown or not, but read only when none was shown,
        // to tell a hidden node from one that does not exist.
        hidden = true;
        if (node->IsActiveInHierarchy() && !rect.IsEmpty()) found.push_back({node, rect});
    }
    if (!found.empty()) return found;
    throw DriverError(fmt::format("the node {} {}", path, hidden ? "is inactive or off screen" : "does not exist"));
}

const Selectable* ControlAt(Vec2 point) {
    const Node* hit = Canvas::HitTest(point);
    return hit ? hit->GetComponentInParent<Selectable>() : nullptr;
}

// 2 when a tap works a control that the candidate is part of, 1 when nothing foreign covers it, else 0.
int Reach(const Candidate& candidate) {
    const Node* hit = Canvas::HitTest(candidate.rect.Center());
    const Selectable* control = ControlAt(candidate.rect.Center());
    // A label inside a button counts as the button here, since a tap on the label works the
    // control around it.
    if (control && control->IsUsable() && candidate.node->IsWithin(control->GetNode())) return 2;
    // A hit on the candidate's own child or on a node that contains it is not foreign; a hit
    // elsewhere in the tree, such as a dialog on top, gives 0.
    return !hit || hit->IsWithin(*candidate.node) || candidate.node->IsWithin(*hit) ? 1 : 0;
}

// Of equals, the first: the top row of a list.
Vec2 BestOf(const std::vector<Candidate>& candidates) {
    // Pairs compare by their first member first, so a full match that is covered (true, 0) still
    // beats a partial match that a tap would work (false, 2).
    const auto rank = [](const Candidate& candidate) { return std::pair(candidate.whole, Reach(candidate)); };
    // The list must not be empty, as the result is dereferenced at once: NodesMatching throws
    // rather than return none, and Locate checks its texts first.
    return std::ranges::max_element(candidates, {}, rank)->rect.Center();
}

std::optional<Vec2> ReadPoint(const std::string& target) {
    const std::vector<std::string> numbers = Split(target, ',');
    if (numbers.size() != 2) return std::nullopt;
    const std::optional<double> x = ParseDouble(numbers[0]);
    const std::optional<double> y = ParseDouble(numbers[1]);
    if (!x || !y) return std::nullopt;
    // Turns a screenshot's pixel into the engine's point at the middle of that pixel: on a screen
    // 1080 high, "100,200" becomes 100.5, 879.5.
    return Vec2{*x + 0.5, Screen::Height() - *y - 0.5};
}

std::string Describe(Rect rect) {
    // Gives the top left corner with y counted down from the top of the screen: a top edge at 900
    // on a screen 1080 high is written as 180.
    return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", rect.x, Screen::Height() - rect.Top(), rect.width, rect.height);
}

// Written as a JSON string, so that line ends and quotes are escaped and a text stays on one line
// of the output.
std::string Quoted(const std::string& text) { return Json(text).Dump(); }

// The height on screen of the size that the text is set in, after shrinking to fit.
float PixelSize(const Node& node, const Text& text) {
    // Sends a box of no width and the font's height through the node's transform: a size of 20
    // under a scale of 1.5 measures 30.
    return node.WorldTransform().Bounds({0, 0, 0, text.Typeset().FontSize()}).height;
}

void DescribeNode(const Node& node, int depth, std::string& output) {
    output += Repeat("  ", depth) + node.Name();
    if (!node.IsActive()) {
        output += " (inactive)\n";
        // The children of an inactive node are left out along with its details.
        return;
    }
    output += "  " + Describe(node.WorldRect());
    if (const auto* control = node.GetComponent<Selectable>()) output += control->IsUsable() ? " control" : " locked";
    if (const auto* text = node.GetComponent<Text>()) output += " " + Quoted(text->GetText());
    output += "\n";
    for (const Node* child : node.ChildList()) DescribeNode(*child, depth + 1, output);
}

}  // namespace

Vec2 Locate(const std::string& target) {
    if (IsBlank(target)) throw DriverError("the target is empty");
    if (target.starts_with('@')) return BestOf(NodesMatching(target.substr(1)));

    const std::vector<Candidate> texts = TextsMatching(target);
    // "1,250" is a price when the screen shows just that, and a point otherwise.
    const std::optional<Vec2> point =
        AnyOf(texts, [](auto& text) { return text.whole; }) ? std::nullopt : ReadPoint(target);
    if (point && !Screen::Bounds().Contains(*point)) throw DriverError(fmt::format("{} is off screen", target));
    if (point) return *point;
    if (texts.empty()) throw DriverError(NotSeen(target));
    return BestOf(texts);
}

std::vector<Vec2> ReachableButtons() {
    std::vector<Vec2> points;
    for (const Selectable* control : Scenes::FindComponents<Selectable>()) {
        if (!control->IsUsable()) continue;
        const Rect rect = ShownRect(control->GetNode());
        // The control must itself be what a tap at its visible centre finds, so one that is
        // covered there is left out.
        if (!rect.IsEmpty() && ControlAt(rect.Center()) == control) points.push_back(rect.Center());
    }
    return points;
}

bool Sees(const std::string& text) { return !TextsMatching(text).empty(); }

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (VisibleText& visible : Canvas::VisibleTexts()) texts.push_back(std::move(visible.text));
    return texts;
}

std::string NotSeen(const std::string& text) {
    std::vector<std::string> shown;
    // A text shown several times is listed once. The joined list is shortened after quoting, so
    // the cut may fall inside a text.
    for (const std::string& other : Texts()) AddUnique(shown, Quoted(other));
    return fmt::format("{} is not on screen; scene {} shows: {}", Quoted(text), Quoted(Scenes::ActiveName()),
                       OrElse(Utf16Prefix(Join(shown, " "), kLongestComplaint), "no text"));
}

std::vector<ShownText> ShownTexts() {
    std::vector<ShownText> shown;
    for (VisibleText& visible : Canvas::VisibleTexts()) {
        // The node may have no Text component; its size is then 0, which DescribeTexts leaves out,
        // and it is never marked as cut.
        const auto* text = visible.node->GetComponent<Text>();
        shown.push_back({.text = std::move(visible.text),
                         .screenRect = visible.screenRect,
                         .pixelSize = text ? PixelSize(*visible.node, *text) : 0,
                         .cut = text && text->Typeset().IsTruncated()});
    }
    return shown;
}

std::string DescribeTexts() {
    std::string output;
    for (const ShownText& shown : ShownTexts()) {
        output += fmt::format("{} {} {}{}\n", Quoted(shown.text), Describe(shown.screenRect),
                              shown.pixelSize > 0 ? fmt::format("{:.0f}px", shown.pixelSize) : "",
                              shown.cut ? " (cut off)" : "");
    }
    return output;
}

std::string DescribeTree() {
    std::string output;
    for (const Node* root : Scenes::Roots()) DescribeNode(*root, 0, output);
    return output;
}

}  // namespace qv::ScreenReader
