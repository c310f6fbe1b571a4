/*
 * Builds the container that fills the content area, with its title, divider and bottom button, and
 * returns it for the caller to add tiles to.
 */
#include "heroes/detail/tab_frame.h"

#include <utility>

namespace qv::TabFrame {

Widget Build(const Widget& content, const std::string& name, const std::string& title, const std::string& buttonLabel,
             Owner owner, Action onButton) {
    const Widget container = content.Add(name).Stretch();
    // The title is part of the widget's name, so a change of wording renames the widget too.
    container.Add("TabHeaderTitle_" + title)
        .AlongTop(50)
        .Text(title, {.size = 38, .bold = true, .color = Color::Hex(0xFFE9A3), .font = "font/display"});
    container.Add("Divider").Top({460, 16}, {0, -50}).Image("ui/divider_gold");
    container.Add("OpenScreen")
        .Bottom({380, 76})
        .Button("ui/button_blue", owner, std::move(onButton))
        .Label(buttonLabel, {.size = 28, .bold = true});
    return container;
}

}  // namespace qv::TabFrame
