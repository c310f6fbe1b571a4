// The upgrade queue's purchases: a gear level, a skill or leader-ability level, and a hero's level or star.
#pragma once

#include <map>
#include <string>

#include "core/enums.h"
#include "economy/rules/tome_upgrade.h"
#include "economy/rules/upgrade_purchases.h"
#include "economy/upgrade_transaction.h"

namespace qv {
struct OwnedHeroData;
}

namespace qv::OptimisticUpgradeCoordinator {

// Its Kind() stays the base's Coalescing, so repeated taps may be merged through TryAbsorb. Both
// projection entry points run the same Project(), which therefore has to work on the first try and
// again on a fresh canonical profile.
class GearTransaction final : public UpgradeTransaction {
public:
    GearTransaction(std::shared_ptr<PlayerProfile> profile, std::string instanceId, int intentLevels);

    bool TryAbsorb(UpgradeTransaction& next) override;
    bool TryApplyProjection() override { return Project(); }
    bool TryRebaseProjection() override { return Project(); }
    // The base answers false, so without this override a gear upgrade could never be confirmed as
    // exact.
    bool IsExactConfirmation(const TrustedUpgradeResult& result) const override;
    bool IsProjectionVisible() const override;
    void TrackConfirmed() override;
    // Goes together with GetReservedItem: the base lists no keys and answers 0 for each, which
    // would leave what the projection took unreported.
    std::vector<std::string> ReservedItemKeys() const override;
    int GetReservedItem(std::string_view itemKey) const override;
    std::optional<DurableUpgradeIntent> DurableIntent() const override;
    std::string Subject() const override;

    std::vector<TrustedMaterialSpend> MaterialRows() const;

private:
    bool Project();

    std::string _instanceId;
    // The transparent comparison lets a string_view key be looked up without building a string.
    std::map<std::string, int, std::less<>> _materials;
};

// Skills and leader abilities: levels 1 to 5, paid in gold and one tome of the hero's rarity a level.
class TomeTransaction : public UpgradeTransaction {
public:
    bool TryAbsorb(UpgradeTransaction& next) override;
    bool TryApplyProjection() override { return Project(); }
    bool TryRebaseProjection() override { return Project(); }
    bool IsExactConfirmation(const TrustedUpgradeResult& result) const override;
    // At or above, not equal: with NewLevel 3, a profile at level 4 still shows this purchase,
    // while one at 2 has lost it.
    bool IsProjectionVisible() const override { return Level() >= NewLevel; }
    std::vector<std::string> ReservedItemKeys() const override;
    int GetReservedItem(std::string_view itemKey) const override;

protected:
    TomeTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, int intentLevels);

    // What a skill and a leader ability do differently goes through these hooks; Project() is
    // private and not virtual, so a subclass cannot change the steps around them.
    virtual int Level() const = 0;
    // Buys the levels up to the target with the tome given.
    virtual UpgradePurchases::Purchase Buy(ItemCategory tome, int targetLevel) = 0;
    virtual ItemCategory FallbackTome() const = 0;
    // The argument may be the other subclass, so an override has to settle the type before it
    // compares its own fields.
    virtual bool SameSubject(const TomeTransaction& other) const = 0;
    virtual void BuildOwnRequest() = 0;

    std::string _heroId;
    ItemCategory _tome = ItemCategory::SkillTomeUncommon;
    std::string _tomeKey;

private:
    bool Project();
};

class SkillTransaction final : public TomeTransaction {
public:
    SkillTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                     ItemCategory fallbackTome, int intentLevels);
    void TrackConfirmed() override;
    std::optional<DurableUpgradeIntent> DurableIntent() const override;
    std::string Subject() const override;

private:
    int Level() const override;
    UpgradePurchases::Purchase Buy(ItemCategory tome, int targetLevel) override;
    ItemCategory FallbackTome() const override { return _fallbackTome; }
    bool SameSubject(const TomeTransaction& other) const override;
    void BuildOwnRequest() override;

    int _skillIndex;
    ItemCategory _fallbackTome;
};

class LeaderTransaction final : public TomeTransaction {
public:
    LeaderTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, Rarity fallbackRarity,
                      int intentLevels);
    void TrackConfirmed() override;
    std::optional<DurableUpgradeIntent> DurableIntent() const override;
    std::string Subject() const override;

private:
    int Level() const override;
    UpgradePurchases::Purchase Buy(ItemCategory tome, int targetLevel) override;
    ItemCategory FallbackTome() const override;
    bool SameSubject(const TomeTransaction& other) const override;
    void BuildOwnRequest() override;

    // A rarity and not a tome, unlike the skill's fallback, so FallbackTome() has to derive the
    // tome from it.
    Rarity _fallbackRarity;
};

// Keeps a HeroProgressionRequest of its own beside the base's Request, so RequestId,
// AdoptRequestId and ValidateAsync are overridden together. TryAbsorb stays at the base's false,
// so it takes in no later purchase.
class HeroProgressionTransaction final : public UpgradeTransaction {
public:
    // `action` is "level_up", "level_max" or "star_up".
    HeroProgressionTransaction(std::shared_ptr<PlayerProfile> profile, std::string heroId, std::string_view heroName,
                               std::string action);

    UpgradeKind Kind() const override { return UpgradeKind::Hero; }
    std::string RequestId() const override { return _heroRequest.requestId; }
    bool TryApplyProjection() override { return Project(); }
    bool TryRebaseProjection() override { return Project(); }
    bool IsProjectionVisible() const override;
    void TrackConfirmed() override;
    Task<ValidationAttempt> ValidateAsync(std::shared_ptr<IBackendService> backend) override;

    // What the queue answers at once.
    HeroProgressionResult ImmediateResult() const;
    std::optional<DurableUpgradeIntent> DurableIntent() const override;
    std::string Subject() const override;
    // Must write the same request that RequestId() reads, or the id adopted after a restart would
    // not be the one reported.
    void AdoptRequestId(std::string requestId) override { _heroRequest.requestId = std::move(requestId); }
    // Levels up to this level and no further, whatever the gold allows; before the projection.
    void AuthorizeLevel(int targetLevel);

private:
    bool Project();
    bool ProjectStar(OwnedHeroData& hero);
    bool ProjectLevels(OwnedHeroData& hero);
    // The answer is of another type than the trusted upgrade's, so MatchesCommon does not apply
    // and the checks are its own.
    bool MatchesHeroResult(const HeroProgressionResult& result) const;

    std::string _heroId;
    std::string _heroName;
    std::string _action;
    HeroProgressionRequest _heroRequest;
    int _previousStars = 1;
    int _newStars = 1;
    int _shardsSpent = 0;
    // 64 bits wide, unlike GoldSpent, so a balance beyond the range of int fits.
    int64_t _goldBefore = 0;
    int _authorizedLevels = 0;
    int _authorizedHeroTarget = -1;
    bool _intentCaptured = false;
};

}  // namespace qv::OptimisticUpgradeCoordinator
