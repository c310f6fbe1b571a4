/*
 * Looks up a stage's place on a faction map from four fixed tables of ten points, one for each
 * core chapter. TryGetNodeUv checks the chapter and stage, maps the chapter to its core chapter,
 * and uses both numbers as indices.
 */
#include "campaign/map/faction_stage_map_layout.h"

#include "campaign/map/campaign_stage_map_layout.h"
#include "campaign/rules/faction_campaign_progression.h"

namespace qv::FactionStageMapLayout {
namespace {

using CampaignStageMapLayout::NodeTable;

// clang-format off
constexpr NodeTable HumanNodeUv =
    {{{0.165, 0.415}, {0.245, 0.565}, {0.312, 0.675}, {0.386, 0.595}, {0.475, 0.485},
      {0.642, 0.535}, {0.638, 0.718}, {0.717, 0.670}, {0.906, 0.615}, {0.847, 0.733}}};
constexpr NodeTable UndeadNodeUv =
    {{{0.181, 0.375}, {0.278, 0.565}, {0.389, 0.400}, {0.447, 0.670}, {0.537, 0.560},
      {0.623, 0.690}, {0.667, 0.470}, {0.755, 0.615}, {0.878, 0.480}, {0.860, 0.755}}};
constexpr NodeTable ElfNodeUv =
    {{{0.141, 0.361}, {0.208, 0.521}, {0.332, 0.626}, {0.437, 0.706}, {0.479, 0.538},
      {0.570, 0.374}, {0.604, 0.614}, {0.709, 0.520}, {0.855, 0.431}, {0.805, 0.617}}};
constexpr NodeTable DwarfNodeUv =
    {{{0.239, 0.481}, {0.349, 0.445}, {0.412, 0.575}, {0.355, 0.709}, {0.472, 0.696},
      {0.546, 0.586}, {0.697, 0.414}, {0.723, 0.652}, {0.791, 0.537}, {0.840, 0.752}}};
// clang-format on

// In the order of the core chapters.
constexpr NodeTable kNodeUv[] = {HumanNodeUv, UndeadNodeUv, ElfNodeUv, DwarfNodeUv};

}  // namespace

bool IsFactionChapter(int chapterNumber) { return FactionCampaignProgression::IsFactionChapter(chapterNumber); }

std::optional<Vec2> TryGetNodeUv(int chapterNumber, int stageNumber) {
    // This check comes before the lookup because the array access below has no bounds test of its
    // own.
    if (!FactionCampaignProgression::IsFactionStage(chapterNumber, stageNumber)) return std::nullopt;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): every faction chapter has a core chapter
    const int core = *FactionCampaignProgression::TryGetCoreChapter(chapterNumber);
    // Stages count from 1 and the tables from 0. One chapter past CoreHumanChapter, stage 3 reads
    // kNodeUv[1][2], which is {0.389, 0.400}. The order of kNodeUv must therefore follow the core
    // chapter numbers.
    return kNodeUv[core - FactionCampaignProgression::CoreHumanChapter][stageNumber - 1];
}

}  // namespace qv::FactionStageMapLayout
