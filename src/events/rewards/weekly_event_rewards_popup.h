// What the rank reward popups of the weekly events share: a dimmed overlay with a panel, a title, a subtitle, a table
// of seven rank tiers with their gems, relic shards and skill tomes, a note and a row of buttons. Each event's popup is
// a class of its own that builds on this.
#pragma once

#include <optional>
#include <string>

#include "core/records/weekly_event_records.h"
#include "engine/ui/widget.h"

namespace qv {

class WeeklyEventRewardsPopup : public Component {
public:
    static constexpr Color Gold{1, 0.78f, 0.24f, 1};
    static constexpr Color TextColor{0.94f, 0.92f, 0.86f, 1};
    static constexpr Color MutedText{0.72f, 0.78f, 0.9f, 1};
    static constexpr int SampleRanks[] = {1, 2, 3, 10, 50, 200, 201};

    virtual void Close();

    // The tome icon of an item key, or the rare tome's.
    static Sprite LoadTomeSprite(std::string_view key);
    // The shard icon of an item key, or the rune's.
    static Sprite LoadRelicShardSprite(std::string_view key);

protected:
    // The rune, unless an event shows each tier's own shard.
    virtual Sprite ShardIconFor(std::string_view key) const;

    struct Frame {
        Vec2 panelSize;
        std::string iconName;
        Sprite icon;
        float iconSize = 86;
        std::string title;
        std::string subtitle;
        float subtitleInset = 170;  // in all, across both sides
    };

    void BuildFrame(const Frame& frame);
    void BuildRows(const std::function<std::optional<WeeklyBossEventReward>(int rank)>& tierFor);
    void BuildNote(const std::string& text);
    Widget AddButton(std::string_view name, std::string_view label, std::string_view sprite, Vec2 position, Vec2 size,
                     Action onClick);
    Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color,
                   Align align, bool wrap = false, float minSize = 0) const;

    Widget _panel;

private:
    void BuildHeader();
    void BuildRow(const Widget& rows, int sampleRank, const WeeklyBossEventReward& reward);
    void AddCell(const Widget& row, float x, float width, const Sprite& icon, const std::string& value) const;

    FontSource _font;
};

}  // namespace qv
