/*
 * Builds the row of sort buttons and keeps its look in step with the current key and direction. A
 * tap stores the choice, restyles the bar and then tells the owner to redraw.
 */
#include "base/collections.h"
#include "engine/ui/widget.h"
#include "prep/squad/hero_sort_util.h"

namespace qv::HeroSortUtil {
namespace {

// Restyle finds the buttons by this name, so the labels must differ.
std::string ButtonName(int key) { return fmt::format("Sort_{}", Labels[key]); }

void Restyle(const Widget& bar) {
    for (int key = 0; key < Count(Labels); ++key) {
        const bool current = key == Key();
        const char* arrow = !current ? "" : Asc() ? " ▲" : " ▼";
        const Color color = current ? Color{0.24f, 0.13f, 0.02f, 1} : Color{0.82f, 0.85f, 0.92f, 1};
        bar[ButtonName(key)]
            .Sliced(current ? "ui/button_yellow" : "ui/button_bluegray")
            .Label(fmt::format("{}{}", Labels[key], arrow),
                   {.size = 25, .bold = true, .color = color, .minSize = 14, .wrap = false}, {3, 0, 3, 6});
    }
}

}  // namespace

Widget BuildBar(const Widget& parent, Action onChanged) {
    const Widget bar = parent.Add("HeroSortBar").AlongTop(BarHeight);
    bar.Add("Caption")
        .AlongTop(CaptionHeight, 0, 6)
        .Text("SORT BY:", {.size = 20, .bold = true, .color = {0.72f, 0.75f, 0.86f, 1}, .align = Align::Left});

    // The buttons split the width evenly: with four labels, key 1 would span 0.25 to 0.5.
    const float share = 1.0f / Count(Labels);
    for (int key = 0; key < Count(Labels); ++key) {
        bar.Add(ButtonName(key))
            .Anchors({key * share, 0}, {(key + 1) * share, 1}, {4, CaptionHeight + InnerGap, 4, 0})
            .Button("ui/button_bluegray", bar.AsOwner(), [bar, key, onChanged] {
                Choose(key);
                Restyle(bar);
                onChanged();
            });
    }
    // The buttons get their labels here, not when they are added.
    Restyle(bar);
    return bar;
}

}  // namespace qv::HeroSortUtil
