/*
 * Poses one bone at a time from a clip, and finds clips and bone parents by way of a chain of
 * skeletons. Sample works out the key and the eased fraction once and hands both to each track, so
 * that move, turn and scale stay in step. A skeleton answers from its own maps before it asks the
 * one it is like.
 */
#include "engine/rig/figure.h"

#include <algorithm>

#include "base/math.h"

namespace qv {
namespace {

// A track that is too short stays on its last value.
template <class T>
T SampleTrack(const std::map<std::string, std::vector<T>>& tracks, const std::string& bone, size_t key, float t,
              T atRest) {
    const auto found = tracks.find(bone);
    if (found == tracks.end() || found->second.empty()) return atRest;
    const std::vector<T>& values = found->second;
    const T from = values[std::min(key, values.size() - 1)];
    const T to = values[std::min(key + 1, values.size() - 1)];
    return from + (to - from) * t;
}

}  // namespace

BonePose BonePose::Between(const BonePose& from, const BonePose& to, float t) {
    return {Lerp(from.move, to.move, t), Lerp(from.turn, to.turn, t), Lerp(from.scale, to.scale, t)};
}

BonePose RigClip::Sample(const std::string& bone, float share) const {
    size_t key = 0;
    while (key + 1 < times.size() && times[key + 1] <= share) ++key;
    // With times 0, 0.5 and 1, a share of 0.75 gives key 1 and a fraction of 0.5. From the last
    // time on it is 0, which holds the last value.
    const float t = key + 1 < times.size() ? SmoothStep(0, 1, InverseLerp(times[key], times[key + 1], share)) : 0;
    return {SampleTrack(move, bone, key, t, Vec2{}), SampleTrack(turn, bone, key, t, 0.0f),
            SampleTrack(scale, bone, key, t, Vec2{1, 1})};
}

const RigClip* Skeleton::FindClip(const std::string& name) const {
    const auto alias = aliases.find(name);
    // An alias wins over a clip of the same name.
    const std::string& wanted = alias != aliases.end() ? alias->second : name;
    if (const auto found = clips.find(wanted); found != clips.end()) return &found->second;
    return like ? like->FindClip(wanted) : nullptr;
}

std::string Skeleton::ParentOf(const std::string& bone) const {
    if (const auto found = parents.find(bone); found != parents.end()) return found->second;
    return like ? like->ParentOf(bone) : "root";
}

}  // namespace qv
