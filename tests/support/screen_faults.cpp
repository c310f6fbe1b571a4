#include "support/screen_faults.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <span>

#include "base/collections.h"
#include "base/json.h"
#include "base/strings.h"
#include "engine/assets/assets.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace qv::test {
namespace {

// A graphic as it is drawn: its place in the drawing order, where it shows and how opaque it is.
struct Painted {
    const Node* node;
    const Graphic* graphic;
    Rect rect;
    float alpha;
    int order;
};

float AreaOf(Rect rect) { return rect.IsEmpty() ? 0 : rect.width * rect.height; }

bool Covers(Rect outer, Rect inner) {
    constexpr float kSlack = 1;
    return outer.x <= inner.x + kSlack && outer.y <= inner.y + kSlack && outer.Right() >= inner.Right() - kSlack &&
           outer.Top() >= inner.Top() - kSlack;
}

bool OwnsCanvas(const Node& node) {
    const auto* canvas = node.GetComponent<Canvas>();
    return canvas && canvas->IsEnabled();
}

void Walk(const Node& node, float alpha, std::vector<Painted>& painted) {
    if (!node.IsActive()) return;
    if (const auto* group = node.GetComponent<CanvasGroup>(); group && group->IsEnabled()) alpha *= group->Alpha();
    for (const Component* component : node.Components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component);
        if (!graphic || !graphic->IsEnabled()) continue;
        painted.push_back(
            {&node, graphic, Canvas::VisibleRect(node), graphic->Alpha() * alpha, static_cast<int>(painted.size())});
    }
    for (const Node* child : node.ChildList()) {
        if (!OwnsCanvas(*child)) Walk(*child, alpha, painted);
    }
}

// Every graphic on screen, in the order in which it is drawn: canvas by canvas, lowest first, each depth first.
std::vector<Painted> PaintedInOrder() {
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : Scenes::FindComponents<Canvas>()) {
        if (canvas->IsEnabled() && canvas->GetNode().IsActiveInHierarchy()) canvases.push_back(canvas);
    }
    StableSort(canvases, [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    std::vector<Painted> painted;
    for (const Canvas* canvas : canvases) {
        const Node& node = canvas->GetNode();
        Walk(node, node.Parent() ? CanvasGroup::Above(node.Parent()).alpha : 1, painted);
    }
    return painted;
}

// A plain or nine-sliced picture, opaque enough to hide what lies below it. An icon's sprite is mostly clear, and so is
// the middle of a border or a frame.
bool Hides(const Painted& painted) {
    const auto* image = dynamic_cast<const Image*>(painted.graphic);
    if (!image || painted.alpha < 0.9f) return false;
    if (!image->GetSprite()) return true;
    const std::string name = ToLower(image->GetSprite().Name());
    const bool rim = ContainsText(name, "border") || ContainsText(name, "frame") || ContainsText(name, "outline");
    return image->Type() == ImageType::Sliced && !rim;
}

// A popup's dimmer: translucent over the whole screen, or a blurred picture of it, and taking the taps meant for what
// is below it.
bool IsDimmer(const Painted& painted) {
    const bool blurred = dynamic_cast<const RawImage*>(painted.graphic) != nullptr;
    if (!blurred && !dynamic_cast<const Image*>(painted.graphic)) return false;
    if (painted.alpha < 0.25f || (!blurred && painted.alpha > 0.97f)) return false;
    if (AreaOf(painted.rect) < 0.9f * AreaOf(Screen::Bounds())) return false;
    return painted.graphic->CatchesTaps() || painted.node->GetComponent<Selectable>();
}

bool Shows(const Painted& painted, std::span<const Sprite> pictures) {
    const auto* image = dynamic_cast<const Image*>(painted.graphic);
    const Sprite sprite = image ? image->GetSprite() : Sprite();
    return sprite && std::ranges::any_of(pictures, [&](const Sprite& picture) {
               return picture.GetTexture() == sprite.GetTexture() && picture.Pixels() == sprite.Pixels();
           });
}

// The game's frame, under whichever key a screen asked for its picture.
bool IsFrame(const Painted& painted) {
    static const Sprite frames[] = {Assets::LoadSprite("ui/popup"), Assets::LoadSprite("ui/popup_frame")};
    return Shows(painted, frames);
}

// The frame's title ribbon and its round close button.
bool IsRibbon(const Painted& painted) {
    static const Sprite ribbons[] = {Assets::LoadSprite("ui/ribbon_purple")};
    return Shows(painted, ribbons);
}

bool IsRoundClose(const Painted& painted) {
    static const Sprite closes[] = {Assets::LoadSprite("ui/button_close")};
    return Shows(painted, closes);
}

// A face that a player reads as pressable: a button's coloured, stretched picture. The gray one, and the dark or clear
// ones of tabs and rows, say that nothing happens; an arrow or an icon is no face.
bool IsLiveFace(const Graphic* target) {
    const auto* image = dynamic_cast<const Image*>(target);
    if (!image || !image->GetSprite() || image->Type() != ImageType::Sliced) return false;
    const std::string name = ToLower(image->GetSprite().Name());
    if (!ContainsText(name, "button")) return false;
    return !ContainsText(name, "gray") && !ContainsText(name, "grey") && !ContainsText(name, "dark") &&
           !ContainsText(name, "close") && !ContainsText(name, "back");
}

// The smallest size in which a text draws any of its letters: its markup may set a line below its box's size.
float SmallestDrawnSize(const Text& text) {
    const TextLayout& layout = text.Typeset();
    float smallest = layout.FontSize();
    for (const PlacedGlyph& glyph : layout.Glyphs()) {
        if (glyph.visible && glyph.size > 0) smallest = std::min(smallest, glyph.size);
    }
    return smallest;
}

std::string Where(Rect rect) {
    return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", rect.x, Screen::Height() - rect.Top(), rect.width, rect.height);
}

struct ShownText {
    const Painted* painted;
    const Text* text;
    std::string shown;
    Rect rect;
};

// A run of four digits or more that stands as an amount, not grouped as the game writes amounts ("1,000"). A date's
// year ("2026-12-21"), a version, a clock, a name or a code ("Hero_9528") is no amount; neither is what a player wrote.
bool HasUngroupedAmount(const Text& text, std::string_view shown) {
    if (text.Style().literal) return false;
    const auto isDigit = [&](size_t at) { return std::isdigit(static_cast<unsigned char>(shown[at])) != 0; };
    const auto isLetter = [&](size_t at) { return std::isalpha(static_cast<unsigned char>(shown[at])) != 0; };
    const auto partOfAWord = [&](size_t at) {
        const char next = shown[at];
        return isLetter(at) || next == '_' || next == '.' || next == ':';
    };
    for (size_t start = 0; start < shown.size();) {
        if (!isDigit(start)) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < shown.size() && isDigit(end)) ++end;
        // A count's "x" ("x1000") is no part of a word; the dashes of a date are ("2026-12-21", "21-12-2026").
        const bool times =
            start > 0 && (shown[start - 1] == 'x' || shown[start - 1] == 'X') && (start == 1 || !isLetter(start - 2));
        const bool dated =
            (end < shown.size() && shown[end] == '-') || (start >= 2 && shown[start - 1] == '-' && isDigit(start - 2));
        const bool before = start > 0 && partOfAWord(start - 1) && !times;
        const bool after = end < shown.size() && partOfAWord(end);
        if (end - start >= 4 && !before && !after && !dated) return true;
        start = end;
    }
    return false;
}

// How far a text's letters run out of its own box, in pixels: a little, as a glyph's shadow or a tall accent does, is
// no fault.
constexpr float kOutsideSlack = 6;

float OutsideItsBox(const ShownText& text) {
    const Rect box = text.painted->rect;
    if (box.IsEmpty()) return 0;
    return std::max(
        {box.x - text.rect.x, text.rect.Right() - box.Right(), box.y - text.rect.y, text.rect.Top() - box.Top(), 0.0f});
}

std::string Describe(const ShownText& text) {
    return fmt::format("{} at {} ({})", Json(text.shown).Dump(), Where(text.rect), text.painted->node->Path());
}

class Inspection {
public:
    explicit Inspection(float smallestText) : _smallest(smallestText), _painted(PaintedInOrder()) {
        for (const Painted& painted : _painted) _orderOf.emplace(painted.graphic, &painted);
        for (const Painted& painted : _painted) {
            if (IsDimmer(painted)) _dimmers.push_back(&painted);
        }
        // Only what lies above the topmost dimmer is read now.
        const int readFrom = _dimmers.empty() ? 0 : _dimmers.back()->order;
        for (const VisibleText& visible : Canvas::VisibleTexts()) {
            const auto* text = visible.node->GetComponent<Text>();
            const auto found = text ? _orderOf.find(text) : _orderOf.end();
            if (found == _orderOf.end() || found->second->order < readFrom) continue;
            if (HiddenAt(*found->second, visible.screenRect)) continue;
            _texts.push_back({found->second, text, visible.text, visible.screenRect});
        }
    }

    std::vector<ScreenFault> Faults() const {
        std::vector<ScreenFault> faults;
        for (const ShownText& text : _texts) {
            const float size =
                text.painted->node->WorldTransform().Bounds({0, 0, 0, SmallestDrawnSize(*text.text)}).height;
            if (size < _smallest - 0.5f) {
                faults.push_back({ScreenFault::Kind::SmallText, fmt::format("{:.0f}px {}", size, Describe(text))});
            }
            if (text.text->Typeset().IsTruncated()) faults.push_back({ScreenFault::Kind::CutOff, Describe(text)});
            if (const float out = OutsideItsBox(text); out > kOutsideSlack) {
                faults.push_back({ScreenFault::Kind::Outside, fmt::format("{:.0f}px {}", out, Describe(text))});
            }
            if (HasUngroupedAmount(*text.text, text.shown)) {
                faults.push_back({ScreenFault::Kind::Ungrouped, Describe(text)});
            }
        }
        for (size_t i = 0; i < _texts.size(); ++i) {
            for (size_t j = i + 1; j < _texts.size(); ++j) {
                if (Overlap(_texts[i], _texts[j])) {
                    faults.push_back({ScreenFault::Kind::Overlap,
                                      fmt::format("{} and {}", Describe(_texts[i]), Describe(_texts[j]))});
                }
            }
        }
        for (const Painted* dimmer : _dimmers) {
            if (const std::string missing = MissingOfTheFrame(*dimmer); !missing.empty()) {
                faults.push_back(
                    {ScreenFault::Kind::Unframed, fmt::format("{} (no {})", dimmer->node->Path(), missing)});
            }
        }
        for (const Painted* button : LockedButtonsLookingLive()) {
            faults.push_back({ScreenFault::Kind::LockedLooksLive,
                              fmt::format("{} at {}", button->node->Path(), Where(button->rect))});
        }
        return faults;
    }

private:
    // Something opaque drawn later lies over all of the region.
    bool HiddenAt(const Painted& below, Rect region) const {
        return std::ranges::any_of(_painted, [&](const Painted& above) {
            return above.order > below.order && Hides(above) && Covers(above.rect, region);
        });
    }

    // Letters over letters: more than a fifth of the smaller text, with neither hidden there by what lies between.
    bool Overlap(const ShownText& a, const ShownText& b) const {
        if (a.painted->node == b.painted->node || a.shown == b.shown) return false;
        const Rect both = a.rect.Intersection(b.rect);
        if (both.width < 3 || both.height < 3) return false;
        if (AreaOf(both) < 0.2f * std::min(AreaOf(a.rect), AreaOf(b.rect))) return false;
        const ShownText& lower = a.painted->order < b.painted->order ? a : b;
        return !HiddenAt(*lower.painted, both);
    }

    // A popup is what is drawn from its dimmer on, within the dimmer's parent: the dimmer's own children and the
    // siblings after it. Somewhere there stands the game's frame, at least a fifth of the screen high, with its title
    // on the purple ribbon and its round close button. Names what of these is missing, or nothing.
    std::string MissingOfTheFrame(const Painted& dimmer) const {
        const Node* popup = dimmer.node->Parent() ? dimmer.node->Parent() : dimmer.node;
        const auto inThePopup = [&](const auto& is) {
            return std::ranges::any_of(_painted, [&](const Painted& painted) {
                return painted.order > dimmer.order && painted.node->IsWithin(*popup) && painted.alpha > 0.5f &&
                       !painted.rect.IsEmpty() && is(painted);
            });
        };
        if (!inThePopup([](const Painted& painted) {
                return IsFrame(painted) && painted.rect.height >= Screen::Height() / 5.0f;
            })) {
            return "frame";
        }
        if (!inThePopup(IsRibbon)) return "title ribbon";
        if (!inThePopup(IsRoundClose)) return "round close";
        return "";
    }

    // Buttons that are read now, cannot be pressed, and still wear a live face, on their own node or a child's.
    std::vector<const Painted*> LockedButtonsLookingLive() const {
        std::map<const Graphic*, const Button*> faces;
        for (const Button* button : Scenes::FindComponents<Button>()) {
            if (button->Target()) faces.emplace(button->Target(), button);
        }
        std::vector<const Painted*> found;
        const int readFrom = _dimmers.empty() ? 0 : _dimmers.back()->order;
        for (const Painted& painted : _painted) {
            const auto face = faces.find(painted.graphic);
            if (face == faces.end() || face->second->IsInteractable()) continue;
            if (painted.order < readFrom || painted.rect.IsEmpty()) continue;
            if (painted.alpha < 0.2f || !IsLiveFace(painted.graphic)) continue;
            if (HiddenAt(painted, painted.rect)) continue;
            found.push_back(&painted);
        }
        return found;
    }

    float _smallest;
    std::vector<Painted> _painted;
    std::map<const Graphic*, const Painted*> _orderOf;
    std::vector<const Painted*> _dimmers;
    std::vector<ShownText> _texts;
};

}  // namespace

std::vector<ScreenFault> FindScreenFaults(float smallestText) { return Inspection(smallestText).Faults(); }

float SmallestReadableText(int windowWidth) { return windowWidth < 1280 ? 10 : 11; }

}  // namespace qv::test
