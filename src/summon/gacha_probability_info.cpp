/*
 * Builds the odds table and the rich text made from it, one line for each row and then a note on
 * pity and shard amounts. The text takes the hard pity pull from RouletteManager, while the rates
 * and row notes are literals that must be kept in step with the roulette by hand.
 */
#include "summon/gacha_probability_info.h"

#include "base/format.h"
#include "summon/roulette_manager.h"

namespace qv::GachaProbabilityInfo {

std::vector<RarityDisclosure> GetDisclosureRows() {
    // The four rates add up to 100, and the rate for each hero is the row's rate divided by its
    // heroes: 62 / 4 = 15.50.
    return {
        {"Uncommon", 62, "4 heroes; 15.50% each at base odds", Color::Hex(0x80E580)},
        {"Rare", 28, "3 heroes; 9.33% each at base odds", Color::Hex(0x73A6FF)},
        {"Epic", 8, "1 hero; 8.00% at base odds", Color::Hex(0xCC80FF)},
        {"Legendary", 2, "5 shards; soft pity after pull 40, guaranteed shard result by pull 60", Color::Hex(0xFFB233)},
    };
}

std::string GetDisclosureText() {
    std::string text = "<b>Hero Shard Summon Probability Disclosure</b>\n"
                       "<size=22>(per Apple App Store Guideline 3.1.1)</size>\n\n";
    for (const RarityDisclosure& row : GetDisclosureRows()) {
        text += fmt::format("<color=#{}>{}</color>: {}% <size=20><i>{}</i></size>\n", row.labelColor.ToHex(), row.label,
                            Fixed(row.baseRatePercent, 1), row.note);
    }
    return text +
           fmt::format("\n<size=20><i>Rates are per independent pull. Non-Legendary shard amounts: 2 (70%), 3 (23%), "
                       "4 (5%), 5 (1.5%), 6 (0.4%), or 10 (0.1%). A Legendary result always grants 5 shards, never a "
                       "complete hero. Hard pity guarantees a Legendary shard result by pull {}; the counter resets on "
                       "a Legendary result.</i></size>\n",
                       RouletteManager::HARD_PITY_SPIN);
}

}  // namespace qv::GachaProbabilityInfo
