// An older guild browser that lists only the guilds its scene holds, sorted by its four tabs, with a detail panel.
// Its join and create buttons only log; no player route opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv::prototype {

// The values double as indices into the tab arrays, so their order must match the tabs in the
// scene: button 2 sorts by Level. OnFirstFrame casts an index to a mode, and SetSort compares the
// mode with an index.
QV_ENUM(SortMode, Top, Members, Level, Open);

struct GuildData {
    std::string id;
    std::string name;
    std::string bannerSmall;
    std::string bannerLarge;
    int members = 0;
    int maxMembers = 20;
    int64_t power = 0;
    int level = 1;
    float levelProgress = 0;  // percent
    std::string motto;
    QV_RECORD(id, name, bannerSmall, bannerLarge, members, maxMembers, power, level, levelProgress, motto)

    bool IsOpen() const { return members < maxMembers; }
};

// One row of the list. The controller fills it once through Setup after creating it from the
// template, then changes just its background through SetSelected.
class GuildRowView : public Component {
public:
    Ref<Image> rowBackground, bannerSmall;
    Ref<Text> guildName, membersCount, powerValue;
    Ref<Button> button;
    std::string bgNormal, bgSelected;
    // Set by Setup at run time and left out of the record below, unlike the parts and sprites
    // around it.
    std::string GuildId;
    QV_RECORD(rowBackground, bannerSmall, guildName, membersCount, powerValue, button, bgNormal, bgSelected)

    void Setup(const GuildData& data, Action action);
    void SetSelected(bool on);
};

class GuildBrowserController : public Component {
public:
    std::vector<GuildData> guilds;
    Widget guildList;
    // Without this template or guildList no rows are made, though the detail panel still fills.
    std::string rowPrefab;
    std::vector<Ref<Button>> tabButtons = std::vector<Ref<Button>>(4);
    std::vector<Ref<Image>> tabBackgrounds = std::vector<Ref<Image>>(4);
    std::vector<Ref<Text>> tabLabels = std::vector<Ref<Text>>(4);
    std::string tabBgSelected, tabBgNormal;
    Color tabTextSelected{0.35f, 0.23f, 0.07f, 1};
    Color tabTextNormal{0.8f, 0.85f, 0.96f, 1};
    Ref<Image> bannerLarge;
    Ref<Text> detailName, detailMotto, levelNumber;
    Ref<Image> levelBarFill;
    Ref<Text> levelPct, statMembers, statPower;
    Ref<Button> joinButton;
    Ref<Image> joinButtonBg;
    Ref<Text> joinLabel;
    std::string joinBgGold, joinBgDisabled;
    Color joinTextGold{0.35f, 0.23f, 0.07f, 1};
    Color joinTextDisabled{0.29f, 0.32f, 0.38f, 1};
    Ref<Button> createButton;
    QV_RECORD(guilds, guildList, rowPrefab, tabButtons, tabBackgrounds, tabLabels, tabBgSelected, tabBgNormal,
              tabTextSelected, tabTextNormal, bannerLarge, detailName, detailMotto, levelNumber, levelBarFill, levelPct,
              statMembers, statPower, joinButton, joinButtonBg, joinLabel, joinBgGold, joinBgDisabled, joinTextGold,
              joinTextDisabled, createButton)

    void SetSort(SortMode mode);
    void SelectGuild(const std::string& id);
    void OnJoin();
    // The guilds of a tab, in its order; equal keys keep the scene's order.
    std::vector<GuildData> Sorted() const;

private:
    void OnFirstFrame() override;
    void Populate();
    void RefreshDetail();
    // Points into guilds, so the result must not be kept past a change to that list; null when no
    // guild has the selected id.
    const GuildData* SelectedGuild() const;

    // The rows of the current tab; Populate destroys them and starts again, while SelectGuild
    // updates them in place.
    std::vector<Ref<GuildRowView>> _rows;
    SortMode _sort = SortMode::Top;
    std::string _selectedId;
};

}  // namespace qv::prototype
