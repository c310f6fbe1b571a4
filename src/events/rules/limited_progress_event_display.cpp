/*
 * Writes durations and amounts as short text, places a score on a track, and condenses rewards
 * into a comparable string. The track spaces its nodes evenly however uneven their thresholds are,
 * so the fill is worked out piece by piece between neighbouring nodes.
 */
#include "events/rules/limited_progress_event_display.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "base/math.h"

namespace qv::LimitedProgressEventDisplay {
namespace {

constexpr int kMostNodes = 7;
constexpr float kFirstNode = 0.036f;
constexpr float kLastNode = 0.964f;

}  // namespace

// Shows two units and cuts off the rest: 90,061,000 ms is 90,061 s and reads "1D 1H".
std::string FormatDuration(int64_t milliseconds) {
    const int64_t seconds = std::max<int64_t>(0, milliseconds) / 1000;
    if (seconds >= 86400) return fmt::format("{}D {}H", seconds / 86400, seconds / 3600 % 24);
    if (seconds >= 3600) return fmt::format("{}H {}M", seconds / 3600, seconds / 60 % 60);
    return fmt::format("{}M {}S", seconds / 60, seconds % 60);
}

std::string FormatCompactNumber(int64_t value) { return ShortAmount(value); }

float CalculateTrackFill(int score, int goal, const std::vector<LimitedProgressEventMilestone>& milestones) {
    if (score <= 0) return 0;
    const auto ratio = [](float a, float b) { return Clamp(a / b, 0.0f, 1.0f); };
    if (milestones.empty()) return ratio(static_cast<float>(score), static_cast<float>(std::max(1, goal)));
    if (milestones.size() == 1) {
        return ratio(static_cast<float>(score), static_cast<float>(std::max(1, milestones[0].requiredScore)));
    }
    // Nodes past the seventh are ignored, so the seventh then counts as the last.
    const int count = std::min<int>(kMostNodes, static_cast<int>(milestones.size()));
    const int first = std::max(1, milestones[0].requiredScore);
    if (score < first) return kFirstNode * ratio(static_cast<float>(score), static_cast<float>(first));
    const float span = kLastNode - kFirstNode;
    for (int i = 1; i < count; ++i) {
        const int lo = std::max(0, milestones[i - 1].requiredScore);
        // At least one point above `lo`, so that equal or falling thresholds never make the
        // divisor zero.
        const int hi = std::max(lo + 1, milestones[i].requiredScore);
        if (score >= hi) continue;
        const float a = kFirstNode + span * static_cast<float>(i - 1) / static_cast<float>(count - 1);
        const float b = kFirstNode + span * static_cast<float>(i) / static_cast<float>(count - 1);
        // With seven nodes and thresholds 150 and 400 first, a score of 275 is halfway from 0.036
        // to about 0.191 and fills about 0.113.
        return a + (b - a) * ratio(static_cast<float>(score - lo), static_cast<float>(hi - lo));
    }
    const int last = std::max(1, milestones[count - 1].requiredScore);
    // Past the last node, the final 0.036 of the bar covers the way to the goal. A goal at or
    // below the last threshold leaves no such way, and returning here also keeps the divisor below
    // above zero.
    if (last >= goal) return 1;
    const float t = static_cast<float>(score - last) / static_cast<float>(goal - last);
    if (t < 0) return kLastNode;
    return t > 1 ? 1 : kLastNode + kFirstNode * t;
}

// A single grant of 25,000 gold reads "Gold|Gold|25000|Gold"; no rewards give an empty string.
std::string RewardSignature(const std::vector<StarRewardGrant>& rewards) {
    std::string signature;
    for (size_t i = 0; i < std::min<size_t>(3, rewards.size()); ++i) {
        const StarRewardGrant& reward = rewards[i];
        if (i > 0) signature += ";";
        signature += fmt::format("{}|{}|{}|{}", reward.type, reward.id, reward.amount, reward.displayName);
    }
    return signature;
}

}  // namespace qv::LimitedProgressEventDisplay
