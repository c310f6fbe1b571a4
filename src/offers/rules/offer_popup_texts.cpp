/*
 * Builds the popup's strings and sizes from the arguments alone and keeps no state. The buy
 * button's text is settled in stages: BuyButtonLabel first rules out an expired welcome offer,
 * then passes a selectable hero to SelectableLabel, and otherwise shows a disabled prompt from
 * BaseText. With claimOnly set, neither of the last two paths shows a price.
 */
#include "offers/rules/offer_popup_texts.h"

#include <algorithm>
#include <cctype>

namespace qv::OfferPopupTexts {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    // std::toupper is defined only for EOF and values that fit an unsigned char, so the lambda
    // takes one; a plain char could be negative.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

bool Is(std::string_view hero, std::string_view name) { return Upper(hero) == Upper(name); }

std::string WithPrice(const std::string& text, const BuyState& state) {
    return state.claimOnly ? text : text + "  •  " + state.price;
}

std::string ClaimLabel(const BuyState& state) {
    const std::string hero = Upper(state.selectedHero);
    // With ascension set and 90 shards of Divov this gives "CLAIM 90 DIVOV SHARDS"; an unlock, or
    // the fixed hero, is claimed by name alone.
    if (state.legacySelector && (state.ascension || state.shardReward))
        return "CLAIM " + std::to_string(state.shardAmount) + " " + hero + " SHARDS";
    return "CLAIM " + hero;
}

std::string SelectableLabel(const BuyState& state) {
    const std::string hero = Upper(state.selectedHero);
    // Claims are settled first because each branch below adds a price.
    if (state.claimOnly) return ClaimLabel(state);
    if (!state.legacySelector) return "GET " + StarHyphenText(state.targetStars) + " VAELITH  •  " + state.price;
    if (state.ascension) return "BUY  •  " + state.price;
    if (state.shardReward) return "GET 30 " + hero + " SHARDS  •  " + state.price;
    return "UNLOCK " + hero + "  •  " + state.price;
}

std::string BaseText(const BuyState& state) {
    if (!state.legacySelector) return "VAELITH ALREADY " + StarText(state.targetStars);
    if (state.ascension) return state.hasSelectableChoice ? "SELECT A HERO" : "NO ELIGIBLE HERO";
    return state.hasUnownedChoice ? "SELECT A HERO" : "SELECT HERO SHARDS";
}

}  // namespace

std::string StarText(int stars) { return std::to_string(stars) + " STARS"; }

std::string StarHyphenText(int stars) { return std::to_string(stars) + "-STAR"; }

std::string ChoiceRole(std::string_view hero) {
    if (Is(hero, "Divov")) return "DPS";
    if (Is(hero, "Ruvo")) return "HEALER";
    if (Is(hero, "Ruvavir")) return "TANK";
    if (Is(hero, "Vaelith")) return "EPIC TANK";
    return "RARE HERO";
}

std::string ChoiceBenefit(std::string_view hero, int targetStars) {
    if (Is(hero, "Divov")) return "DIVOV  -  Fast strikes, Defense Down and an all-enemy ultimate";
    if (Is(hero, "Ruvo")) return "RUVO  -  Team Attack Up, healing and Defense Up";
    if (Is(hero, "Ruvavir")) return "RUVAVIR  -  AoE control, Taunt and frontline sustain";
    if (Is(hero, "Vaelith"))
        return "VAELITH  •  " + StarHyphenText(targetStars) + " Epic Tank with Taunt and team shields";
    return Upper(hero) + "  -  Rare hero unlock";
}

BuyLabel BuyButtonLabel(const BuyState& state) {
    // The ascension popup does not expire here, and a claim stays open after the window has
    // closed.
    if (!state.ascension && !state.claimOnly && state.expired) return {"OFFER EXPIRED", false};
    // A selected hero that may not be chosen falls through to the disabled prompt.
    if (!state.selectedHero.empty() && state.selectable) return {SelectableLabel(state), true};
    return {WithPrice(BaseText(state), state), false};
}

float RewardCellWidth(int entries) { return entries <= 4 ? 230.0f : entries == 5 ? 210.0f : 172.0f; }

// 36 per star, 3 between neighbours and 28 of margin: three stars need 108 + 28 + 6 = 142.
float StarPlateWidth(int stars) { return stars * 36.0f + 28 + (stars - 1) * 3.0f; }

}  // namespace qv::OfferPopupTexts
