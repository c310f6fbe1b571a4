// The selector of the campaign's tier: a button that opens a menu of NORMAL and HARD. On the campaign hub it hangs from
// the top; on a story chapter's map it finds a place by the star track, clear of the stage nodes.
#pragma once

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

class CampaignDifficultyToggle : public Component {
public:
    static constexpr const char* ObjectName = "CampaignDifficultyToggle";
    static constexpr const char* DismissObjectName = "CampaignDifficultyDropdownDismiss";

    // The one toggle of the owner's canvas; null without a canvas. The hub shows it without a selected chapter.
    static Ref<CampaignDifficultyToggle> Ensure(const Widget& owner, bool showWithoutSelectedChapter, Action onChanged);

    void Refresh();
    // For when the screen's layout has changed.
    void RefreshPlacement();

private:
    void OnDisable() override;
    void OnDestroy() override;

    void Build();
    void BuildMenu();
    void ToggleMenu();
    void SetMenuOpen(bool open);
    void TrySelect(ContentDifficultyTier target);

    bool _showWithoutSelectedChapter = false;
    bool _menuOpen = false;
    Action _onChanged;
    Widget _menu;
    Widget _dismiss;
};

}  // namespace qv
