// The squads that the benchmark fights with: real heroes in starter gear, on an account of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/definitions/owned_hero.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::balance {

// Hero ids, the leader first.
using Lineup = std::vector<std::string>;

// What has been put into each hero of a squad.
struct Investment {
    int level = 1;
    float stars = 1;  // an average
    int skillLevel = 1;
    int gearLevel = 0;
    bool talents = false;

    // What the game advises for a stage of the story.
    static Investment Advised(int chapter, int stage, bool hardTier = false);

    // Into every hero of the profile and the gear they wear.
    void ApplyTo(PlayerProfile& profile) const;
};

class Squad {
public:
    // The starter gear is rolled from the game's generator.
    explicit Squad(const Lineup& lineup);
    // Grown along the path that the game advises until it has about this power. Where even new heroes are too strong,
    // the last ones stay at home.
    static Squad AtPower(Lineup lineup, int power);

    void Recruit(const std::string& heroId);
    void Invest(const Investment& investment);
    // Battles read gear, skill levels and talents from the current player.
    void SignIn() const;

    PlayerProfile& Profile() const { return *_profile; }
    std::vector<OwnedHero> Heroes() const;
    int Power() const;

private:
    std::shared_ptr<PlayerProfile> _profile;
};

}  // namespace qv::balance
