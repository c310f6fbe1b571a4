// A mock-up of a star reward track, on the template "RewardTrackMockUp": a bar and a row of milestone tiles.
#pragma once

#include "engine/ui/ui.h"

namespace qv::prototype {

QV_ENUM(TileState, Locked, Current, Claimed);

struct RewardTile {
    Widget root;  // a copy of the template "RewardTileMockUp"
    int milestone = 0;
    TileState state = TileState::Locked;
    QV_RECORD(root, milestone, state)
};

class RewardTrackController : public Component {
public:
    Widget progressLabel, barTrack, barHandle;
    Ref<Image> barFill;
    bool animateBar = true;
    float animDuration = 0.6f;
    Sprite frameDefault, frameCurrent, frameLocked, starOn, starOff;
    std::vector<RewardTile> tiles;
    int totalStars = 30;
    QV_RECORD(progressLabel, barTrack, barHandle, barFill, animateBar, animDuration, frameDefault, frameCurrent,
              frameLocked, starOn, starOff, tiles, totalStars)

    void SetProgress(int stars, bool animate);
    void SetTileState(int index, TileState state);
    void RefreshTiles();

private:
    void OnFirstFrame() override;
    void ApplyFill(float fill);
    void Draw(const RewardTile& tile) const;

    int _stars = 0;
    RoutineHandle _barAnimation;
};

}  // namespace qv::prototype
