// Watches the tutorial's box frame by frame, as a player would see it: it never stands over what its step points at
// for longer than a screen takes to settle.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/ui/widget.h"
#include "gtest/gtest.h"

namespace qv::test {

// As a player sees it: the lesson is shown, its ring stands round the middle of `control`, nothing is drawn over that
// middle, and the box with its portrait leaves the control clear.
testing::AssertionResult LessonStandsOn(const Widget& control);
// The box with its portrait leaves `control`, which is shown, clear.
testing::AssertionResult LessonBoxLeavesClear(const Widget& control);
// The lesson waits out of sight, or there is none.
bool LessonIsOutOfSight();

class LessonBoxWatch {
public:
    // After every frame.
    void Look();
    // The message of each step whose box covered its target, once each.
    const std::vector<std::string>& Faults() const { return _faults; }

private:
    std::string _coveringMessage;
    double _coveringSince = 0;
    std::set<std::string> _reported;
    std::vector<std::string> _faults;
};

}  // namespace qv::test
