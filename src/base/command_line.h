// A program's options, with --help and --version.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace qv {

class CommandLine {
public:
    // Takes an option's value; false when it is malformed.
    using Reader = std::function<bool(const std::string&)>;

    CommandLine(std::string program, const std::string& version, const std::string& description);
    ~CommandLine();

    void AddOption(const std::string& name, const std::string& form, const std::string& help, Reader read);
    void AddFlag(const std::string& name, const std::string& help, bool& value);
    // An option that takes one value or more, each given to `read` in turn: `--name A B` or `--name A --name B`.
    void AddList(const std::string& name, const std::string& form, const std::string& help, Reader read);
    void AddDataFolder(const std::string& help, std::string& folder);
    void SetFooter(std::string text);

    // The exit status when the program should end here: after --help, --version or a mistake.
    std::optional<int> Parse(int argc, const char* const* argv);
    // Prints "program: message" on the error stream, and gives the exit status of a failure.
    int Fail(const std::string& message) const;
    // The same for a mistake in the command line itself, with the status of a usage error (as Parse gives).
    int FailUsage(const std::string& message) const;

private:
    std::unique_ptr<CLI::App> _parser;
};

}  // namespace qv
