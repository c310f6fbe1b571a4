#include "service/functions/new_profile.h"

#include "analytics/retention_experiment_registry.h"
#include "economy/rules/player_level_data.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {

PlayerProfile NewServerProfile(const std::string& playerId, DateTime now) {
    PlayerProfile profile;
    profile.playerId = playerId;
    profile.displayName = "Hero";
    profile.lastLoginUtc = now;
    profile.xpCurveVersion = PlayerLevelData::CurrentCurveVersion;
    profile.gearDataVersion = kServerGearDataVersion;
    profile.talentDataVersion = kServerTalentDataVersion;
    profile.lastEnergyRegenUtc = now.ToIso();
    // The early flow is the game's own first hour, which the offline game always plays; online every new player is
    // given it, so that the first chapter goes the same way on both.
    profile.retentionExperiments.push_back({.experimentId = RetentionExperimentRegistry::EarlyFlowExperimentId,
                                            .featureKey = "early_flow_v1",
                                            .variant = RetentionExperimentRegistry::TreatmentVariant,
                                            .assignmentId = NewOpaqueId(),
                                            .assignedAtUtc = now.ToIso()});
    return profile;
}

}  // namespace qv::service
