// Hears the analytics events that are tracked while it lives.
//
//     test::TrackedEvents events;
//     ...
//     EXPECT_EQ(events.Last("chest_opened")["source"], "shop");
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_tracker.h"

namespace qv::test {

class TrackedEvents : public Lifetime {
public:
    TrackedEvents();

    std::vector<std::string> Names() const;
    std::vector<Json> Named(std::string_view name) const;
    int Count(std::string_view name) const;
    // Absent when there was none.
    Json Last(std::string_view name) const;
    void Clear() { _events.clear(); }

private:
    std::vector<Json::Member> _events;
};

}  // namespace qv::test
