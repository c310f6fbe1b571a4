/*
 * Keeps a squad on a profile of its own and sets how far its heroes have grown. Recruit adds
 * heroes, Invest overwrites their growth and Power rates the result; AtPower tries investments
 * with the last two until the rating fits. Copies of a Squad share one profile, so investing in
 * one changes the other.
 */
#include "balance/squad.h"

#include "app/game_services.h"
#include "backend/offline/local_mock_backend.h"
#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_talent_system.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/title_config.h"
#include "economy/skill_upgrade_manager.h"

namespace qv::balance {
namespace {

using Hard = HardCampaignBalance;

// From a new hero to the end of the hard tier.
std::vector<Investment> AdvisedPath() {
    // Starts with one default investment, a new hero, so that AtPower has a step to fall back on
    // when no advised one fits.
    std::vector<Investment> path(1);
    for (const bool hardTier : {false, true}) {
        for (int chapter = 1; chapter <= Hard::ChapterCount; ++chapter) {
            for (int stage = 1; stage <= Hard::StagesPerChapter; ++stage) {
                path.push_back(Investment::Advised(chapter, stage, hardTier));
            }
        }
    }
    return path;
}

}  // namespace

Investment Investment::Advised(int chapter, int stage, bool hardTier) {
    if (hardTier) {
        return {Hard::RecommendedHeroLevel(chapter, stage), HeroData::MAX_STARS, SkillUpgradeManager::MAX_SKILL_LEVEL,
                Hard::RecommendedGearLevel(chapter, stage), true};
    }
    // In the normal tier, talents come only with the very last stage.
    return {PowerModel::GetRecommendedHeroLevel(chapter, stage), PowerModel::GetRecommendedStarLevel(chapter, stage),
            PowerModel::GetRecommendedSkillLevel(chapter, stage), PowerModel::GetRecommendedGearLevel(chapter, stage),
            chapter == Hard::ChapterCount && stage == Hard::StagesPerChapter};
}

Squad::Squad(const Lineup& lineup) : _profile(std::make_shared<PlayerProfile>()) {
    for (const std::string& heroId : lineup) Recruit(heroId);
    SignIn();
}

Squad Squad::AtPower(Lineup lineup, int power) {
    // For a power of 1000, new heroes rated 1100 lose their last member, while 1040 passes. The
    // leader is never dropped.
    constexpr float kTolerance = 1.05f;
    while (Count(lineup) > 1 && Squad(lineup).Power() > kTolerance * power) lineup.pop_back();

    Squad squad(lineup);
    // Leaves the squad at whatever was tried last, hence the final Invest below.
    const auto powerWith = [&](const Investment& investment) {
        squad.Invest(investment);
        return squad.Power();
    };
    static const std::vector<Investment> path = AdvisedPath();
    // A binary search, which needs power not to fall along the path. With steps rated 100, 180,
    // 260 and 340 and a power of 300, it takes 260.
    Investment chosen = *std::prev(std::partition_point(
        path.begin() + 1, path.end(), [&](const Investment& step) { return powerWith(step) <= power; }));
    // A star or a skill level is a long stride; hero levels make up the rest.
    for (int miss = std::abs(powerWith(chosen) - power); chosen.level < HeroData::kMaxLevel; ++chosen.level) {
        Investment next = chosen;
        ++next.level;
        const int nextMiss = std::abs(powerWith(next) - power);
        // Stops at the level that misses least, even if slightly above: for 300, ratings of 260,
        // 285, 310 and 335 miss by 40, 15, 10 and 35, so 310 stays.
        if (nextMiss >= std::exchange(miss, nextMiss)) break;
    }
    squad.Invest(chosen);
    return squad;
}

void Squad::Recruit(const std::string& heroId) {
    // ApplyTo looks up each hero's skills without a check, so an unknown id must not get into the
    // profile.
    if (!HeroDatabase::GetById(heroId)) throw std::invalid_argument("There is no hero " + heroId);
    _profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
    StarterGearGranter::GrantStarterGearAndRelic(*_profile, heroId);
}

// Sets values rather than adding to them, so a smaller investment can follow a larger one.
void Investment::ApplyTo(PlayerProfile& profile) const {
    int heroesLeft = Count(profile.ownedHeroes);
    // Shares out whole stars, the earlier heroes getting the extra: an average of 2.3 for three
    // heroes makes 7, given as 3, 2 and 2.
    int starsLeft = RoundToInt(stars * heroesLeft);
    profile.heroTalentLevels.clear();
    for (OwnedHeroData& hero : profile.ownedHeroes) {
        hero.level = level;
        hero.stars = CeilToInt(static_cast<float>(starsLeft) / heroesLeft--);
        starsLeft -= hero.stars;
        for (int skill = 0; skill < Count(HeroDatabase::GetById(hero.heroId)->skills); ++skill) {
            profile.SetSkillLevel(hero.heroId, skill, skillLevel);
        }
        if (!talents) continue;
        for (const HeroTalentNodeDefinition& node : HeroTalentSystem::Definitions()) {
            HeroTalentSystem::SetRank(profile, hero.heroId, node.tree, node.nodeIndex, HeroTalentSystem::MaxRank);
        }
    }
    for (OwnedGearData& piece : profile.ownedGear) piece.level = gearLevel;
}

void Squad::Invest(const Investment& investment) { investment.ApplyTo(*_profile); }

void Squad::SignIn() const {
    GameServices::EnsureInstance("GameServices")
        .AdoptAccount(std::make_shared<LocalMockBackend>(), _profile, std::make_shared<TitleConfig>());
}

std::vector<OwnedHero> Squad::Heroes() const { return HeroDatabase::ResolveOwnedHeroes(*_profile); }

int Squad::Power() const { return PowerModel::ComputePartyCP(Heroes(), _profile.get()); }

}  // namespace qv::balance
