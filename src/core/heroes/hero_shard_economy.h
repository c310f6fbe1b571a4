// Where the shards of which hero may come from. Heroes go by display name here, and a pick that finds none is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "core/enums.h"

namespace qv {

struct HeroData;

class HeroShardEconomy {
public:
    static constexpr const char* DEDADEV = "Dedadev";
    static constexpr const char* CASSIAN = "Cassian";
    static constexpr const char* DIZA = "Diza";
    static constexpr const char* AERYN = "Aeryn";
    static constexpr const char* GARRIK = "Garrik";
    static constexpr const char* RUVO = "Ruvo";
    static constexpr const char* RUVAVIR = "Ruvavir";
    static constexpr const char* SERAPHINE = "Seraphine";
    static constexpr const char* DUZOROR = "Duzoror";
    static constexpr const char* DIVOV = "Divov";
    static constexpr const char* VAELITH = "Vaelith";
    static constexpr const char* YSOLDE = "Ysolde";
    static constexpr const char* MORGRIM = "Morgrim";
    static constexpr const char* SKARN = "Skarn";
    static constexpr const char* KRAGG = "Kragg";
    static constexpr const char* VESPERA = "Vespera";
    static constexpr const char* TORVALD = "Torvald";
    static constexpr const char* RUNA = "Runa";
    static constexpr const char* CORVIN = "Corvin";
    static constexpr const char* ZURE = "Zure";
    static constexpr const char* SEREN = "Seren";

    struct WeightedHero {
        std::string heroName;
        int weight = 0;
    };

    // These four ignore case.
    static bool IsReferralExclusive(std::string_view heroName);
    static bool IsReleaseGated(std::string_view heroName);
    static bool IsFactionCampaignExclusive(std::string_view heroName);
    // True for a hero that no chest, summon, sweep or random pick may give.
    static bool IsGenericAcquisitionExcluded(std::string_view heroName);

    static std::vector<WeightedHero> GetStageDistribution(int chapter);
    static std::string PickFromChapter(int chapter);
    static std::vector<const HeroData*> GetExpectedHeroesForChapter(int chapter, int minWeight = 0);
    static float GetBossStageShardChance(int chapter);

    static Rarity RelicCategoryToHeroRarity(ItemCategory category);
    static float GetBossTierHeroDropChance(int tier);
    static const std::vector<std::string>& GetRelicBossHeroPool(std::string_view bossId);
    static std::string GetRandomRelicBossHero(std::string_view bossId);

    static std::string GetRandomHeroOfRarity(Rarity rarity);
    // The highest story chapter in which the current player has cleared a stage; at least 1.
    static int GetPlayerProgressionChapter();
};

}  // namespace qv
