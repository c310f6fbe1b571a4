/*
 * Keeps a copy of each event's name and body in the order they were tracked, and answers questions
 * by scanning that list. Count and Last both go through Named, so they match names exactly as it
 * does.
 */
#include "support/tracked_events.h"

namespace qv::test {

TrackedEvents::TrackedEvents() {
    // The handler writes to this object, so the subscription is bound to its lifetime.
    AnalyticsTracker::OnEvent().Subscribe(
        this, [this](const std::string& name, const EventBody& body) { _events.push_back({name, body}); });
}

std::vector<std::string> TrackedEvents::Names() const {
    std::vector<std::string> names;
    for (const auto& event : _events) names.push_back(event.key);
    return names;
}

std::vector<Json> TrackedEvents::Named(std::string_view name) const {
    std::vector<Json> bodies;
    for (const auto& event : _events) {
        if (event.key == name) bodies.push_back(event.value);
    }
    return bodies;
}

int TrackedEvents::Count(std::string_view name) const { return static_cast<int>(Named(name).size()); }

Json TrackedEvents::Last(std::string_view name) const {
    const std::vector<Json> bodies = Named(name);
    return bodies.empty() ? Json() : bodies.back();
}

}  // namespace qv::test
