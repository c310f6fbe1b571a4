/*
 * Decides whether the player may join a raid and which heroes are locked, from time windows kept
 * in the ledger. Normalize drops or repairs entries, EligibilityAt answers from the window, and
 * Reserve checks that answer before it binds the player and locks a party. The methods change the
 * object only, so the caller has to save it. Times are UTC ticks passed in, and an entry is over
 * at its expiry tick.
 */
#include "raid/local_raid_ledger.h"

#include <stdexcept>

#include "base/date_time.h"
#include "raid/rules/raid_records.h"

namespace qv {

namespace {

// The expiry is exclusive: a lock that expires at 500 still holds at 499 and is gone at 500.
bool KeepLock(const LocalRaidHeroLock& lock, int64_t now) {
    return !lock.heroName.empty() && !lock.ticket.empty() && lock.lockedUtcTicks >= 1 && now < lock.expiresUtcTicks;
}

// Keeps one lock per hero, the one that runs longest: locks ending at 500 and 800 leave the one
// ending at 800.
std::vector<LocalRaidHeroLock> WithoutDuplicates(const std::vector<LocalRaidHeroLock>& locks) {
    std::vector<LocalRaidHeroLock> kept;
    for (const LocalRaidHeroLock& lock : locks) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.heroName == lock.heroName; });
        if (same == kept.end()) {
            kept.push_back(lock);
        } else if (lock.expiresUtcTicks > same->expiresUtcTicks) {
            *same = lock;
        }
    }
    return kept;
}

}  // namespace

// The return value tells Load whether the ledger needs saving.
bool LocalRaidPlayerLedger::Normalize(int64_t now) {
    bool changed = version != 1;
    version = 1;
    std::vector<LocalRaidHeroLock> live;
    for (const LocalRaidHeroLock& lock : heroLocks) {
        if (KeepLock(lock, now)) live.push_back(lock);
    }
    live = WithoutDuplicates(live);
    // Comparing sizes is enough, since dropping or merging locks always makes the list shorter.
    changed |= live.size() != heroLocks.size();
    heroLocks = std::move(live);
    if (participationWindow) {
        LocalRaidParticipationWindow& window = *participationWindow;
        // Tested by subtraction before adding, because signed overflow is undefined in C++. A
        // start too close to the largest tick makes the window invalid.
        const bool overflows = window.firstUsedUtcTicks > DateTime::kMaxTicks - RAID_PARTICIPATION_CADENCE_TICKS;
        const int64_t expiry = overflows ? 0 : window.firstUsedUtcTicks + RAID_PARTICIPATION_CADENCE_TICKS;
        if (window.guildId.empty() || window.cycleId < 1 || window.firstUsedUtcTicks < 1 || overflows ||
            now >= expiry) {
            participationWindow.reset();
            return true;
        }
        // The expiry is worked out from the first use, so a differing stored value is replaced and
        // cannot lengthen or shorten the window.
        changed |= window.policyVersion != 1 || window.expiresUtcTicks != expiry;
        window.policyVersion = 1;
        window.expiresUtcTicks = expiry;
    }
    return changed;
}

// A player without a live window is free to join; one with a live window may fight only in the
// raid it names. A window bound to the raid started at tick 500 bars the raid started at 900 until
// it expires. A next eligible time of 0 means there is no wait.
LocalRaidParticipationEligibility LocalRaidPlayerLedger::EligibilityAt(const RaidMetaRecord* raid, int64_t now) const {
    const bool live = participationWindow && now < participationWindow->expiresUtcTicks;
    LocalRaidParticipationEligibility result;
    result.boundToCurrentCycle = raid && raid->startedAtUtcTicks > 0 && live &&
                                 participationWindow->guildId == LOCAL_GUILD_ID &&
                                 participationWindow->cycleId == raid->startedAtUtcTicks;
    result.eligible = !live || result.boundToCurrentCycle;
    result.nextEligibleUtcTicks = live ? participationWindow->expiresUtcTicks : 0;
    return result;
}

void LocalRaidPlayerLedger::Reserve(const RaidMetaRecord& raid, const std::vector<std::string>& party,
                                    const std::string& ticket, int64_t now) {
    if (party.empty() || ticket.empty()) throw std::logic_error("Local raid reservation inputs are invalid.");
    if (!EligibilityAt(&raid, now).eligible)
        throw std::logic_error("Local raid participation cadence changed during reservation.");
    // A window still running is kept, so further attempts in the same raid do not push its end
    // back.
    if (!participationWindow || now >= participationWindow->expiresUtcTicks)
        participationWindow = LocalRaidParticipationWindow{1, LOCAL_GUILD_ID, raid.startedAtUtcTicks, now,
                                                           now + RAID_PARTICIPATION_CADENCE_TICKS};
    // Hero locks count from this reservation, so parties sent at different times are released at
    // different times.
    for (const std::string& hero : party)
        heroLocks.push_back({hero, ticket, LOCAL_GUILD_ID, raid.startedAtUtcTicks, now, now + HERO_LOCK_WINDOW_TICKS});
}

}  // namespace qv
