/*
 * Measures a label with its own text widget and, when it is too wide, tries each space outside
 * markup as the single line break.
 */
#include "ui/common/even_label.h"

#include "engine/ui/ui.h"

namespace qv {
namespace {

// A position is inside a tag when the last opening bracket before it has no closing one since. In
// "<b x>A B" the first space is inside, the second is not.
bool InsideMarkup(std::string_view text, std::size_t at) {
    const std::size_t open = text.rfind('<', at);
    return open != std::string_view::npos &&
           (text.rfind('>', at) == std::string_view::npos || text.rfind('>', at) < open);
}

}  // namespace

std::string BreakEvenly(const Widget& text, std::string_view label) {
    const Ref<Text> words = text;
    const float width = text->LocalRect().width;
    const auto widest = [&](std::string_view lines) { return words->PreferredSize(lines).x; };
    std::string best(label);
    if (label.find('\n') != std::string_view::npos || widest(label) <= width) return best;
    float bestWidth = widest(label);
    for (std::size_t space = label.find(' '); space != std::string_view::npos; space = label.find(' ', space + 1)) {
        if (InsideMarkup(label, space)) continue;
        std::string broken(label);
        broken[space] = '\n';
        // Strictly narrower, so the earliest of equal breaks wins.
        if (const float brokenWidth = widest(broken); brokenWidth < bestWidth) {
            bestWidth = brokenWidth;
            best = std::move(broken);
        }
    }
    return best;
}

void SetEvenLabel(const Widget& text, std::string_view label) { text.SetText(BreakEvenly(text, label)); }

}  // namespace qv
