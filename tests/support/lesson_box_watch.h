// Watches the tutorial's box frame by frame, as a player would see it: it never stands over what its step points at
// for longer than a screen takes to settle.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qv::test {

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
