/*
 * Fills one tab from a mode and tints it for its selection state. Apply stores the crimson flag
 * that SetSelected reads, so it has to run first, as the controller does for each tab.
 */
#include "menu/game_modes/qv_game_modes_pro_mode_tab_view.h"

#include "engine/scene_file/component_type.h"
#include "menu/game_modes/hub_mode.h"

namespace qv {

QV_COMPONENT(QVGameModesProModeTabView);

namespace {

constexpr Color normalTint{0.08f, 0.12f, 0.2f, 0.96f};
constexpr Color selectedTint{0.12f, 0.36f, 0.62f, 1};
constexpr Color crimsonTint{0.28f, 0.06f, 0.1f, 0.98f};
constexpr Color subtitleNormal{0.74f, 0.79f, 0.9f, 1};
constexpr Color subtitleSelected{0.6f, 0.86f, 1, 1};
constexpr Color subtitleCrimson{1, 0.48f, 0.56f, 1};
constexpr Color kLockedIcon{0.62f, 0.72f, 0.86f, 0.82f};

}  // namespace

void QVGameModesProModeTabView::Apply(const HubMode& mode) {
    // The needed values are copied, so the tab keeps no reference to the mode and must be applied
    // again after a lock changes.
    modeId = mode.id;
    crimsonTab = mode.crimsonTab;
    locked = mode.locked;
    const Widget tab(this);
    tab["Icon"].Icon(mode.icon, locked ? kLockedIcon : kWhite);
    tab["LockedBadge"].Active(locked);
    tab["Name"].SetText(mode.displayName);
    tab["Subtitle"].SetText(mode.ShownSubtitle());
}

void QVGameModesProModeTabView::SetSelected(bool selected) {
    const Widget tab(this);
    // Selection outranks crimson: a selected crimson tab takes the selected tint and regains its
    // own when deselected.
    tab["Background"].Tint(selected ? selectedTint : crimsonTab ? crimsonTint : normalTint);
    tab["Subtitle"].Tint(selected ? subtitleSelected : crimsonTab ? subtitleCrimson : subtitleNormal);
    for (const char* mark : {"SelectedGlow", "SelectedFrame", "SelectDiamond"}) tab[mark].Active(selected);
}

}  // namespace qv
