// How the device decides about economy requests that the server has not confirmed: what an answer proves, how long to
// wait before the next attempt, and when to stop trying. Pure rules, shared by the journal and the claim outbox.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::EconomyRequestRules {

inline constexpr int MaxAutomaticRetryCount = 8;
inline constexpr int MaxAutomaticRetryDelaySeconds = 900;
inline constexpr int MaxAutomaticPendingAgeDays = 7;

// A hash that every platform computes alike: 17, then times 31 plus each UTF-16 code unit, wrapping at 32 bits.
int32_t StableHash(std::string_view text);
// 5 s after the first failure, three times as long after each further one up to 900 s, less up to a fifth by a
// jitter that depends on the key alone, so that every retry of one request waits the same.
int RetryDelaySeconds(int retryCount, std::string_view key);
// Eight failed attempts are enough.
bool RetryBudgetExhausted(int retryCount);

// The answer proves that the server changed nothing.
bool IsDefinitiveNoChange(std::string_view errorCode, std::string_view errorMessage);
// The answer leaves open whether the server changed anything.
bool IsAmbiguous(std::string_view errorCode, std::string_view errorMessage);

// A failure that the device made itself, so that nothing is known about what the server did: a time-out, no answer,
// a broken connection, an interrupted call or an account that changed meanwhile. Such a failure is always retried
// and never remembered as a refusal.
bool IsClientMadeFailure(std::string_view errorCode);
// A refusal that holds only until the player's state moves on (a locked tier, a missing pass, too few stars): it is
// remembered until the next trusted profile, never for good.
bool IsPassingRefusal(std::string_view errorCode);

// The claim outbox: the wait after the n-th failed dispatch (2, 4, 8, 16, 16 s), and how many failures pause it.
inline constexpr int ClaimAttemptsBeforeIdle = 6;
inline constexpr int ClaimAttemptsBeforeGiveUp = 24;
inline constexpr int ClaimDispatchSpacingMs = 4000;
int ClaimRetryDelayMs(int attempts);
// What is still missing to the spacing of one family's dispatches; `elapsedMs` may be infinite (never dispatched).
int ClaimPacingWaitMs(double elapsedMs);

}  // namespace qv::EconomyRequestRules
