// The ladder's reward tiers: each rank range with its daily gems and Zirezo shards, the player's own tier marked.
#pragma once

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class ArenaTiersPopup : public Component {
public:
    struct Tier {
        int rank;  // the first rank of the range
        const char* range;
    };
    static constexpr Tier kTiers[] = {{1, "Rank 1"},       {2, "Rank 2"},        {3, "Rank 3"},     {4, "Ranks 4-10"},
                                      {11, "Ranks 11-50"}, {51, "Ranks 51-200"}, {201, "Rank 201+"}};

    static void Show(int currentRank);
    // Whether a player of that rank is in the tier that starts at `tierRank`.
    static bool IsPlayerInTier(int currentRank, int tierRank);

    void Close();

private:
    void Build(int currentRank);
};

}  // namespace qv
