// One line of a driver script, read argument by argument. A malformed line throws DriverError.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

// A command could not be carried out; the message is for the script's author.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptLine {
public:
    // Keeps a view of `text`.
    explicit ScriptLine(std::string_view text) : _rest(text) {}

    // Only blanks or a comment are left.
    bool AtEnd();
    // Up to the next blank, or what stands in double quotes, where \" is a quote and \\ a backslash. `what` names the
    // argument in the error.
    std::string Word(std::string_view what);
    double Number(std::string_view what);
    // A number that is not negative.
    double Amount(std::string_view what);
    // Everything that is left, as it stands, less a closing comment.
    std::string Rest(std::string_view what);
    void ExpectEnd();

private:
    std::string_view _rest;
};

}  // namespace qv
