/*
 * Wraps a CLI11 parser so that options hand their text to callbacks while Parse runs. A callback
 * that refuses a value raises a validation error, which Parse turns into a one-line message and a
 * usage status. Options therefore have to be added before Parse, and whatever their callbacks
 * write to must still exist then.
 */
#include "base/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

namespace qv {
namespace {

constexpr int kUsageError = 2;

}  // namespace

CommandLine::CommandLine(std::string program, const std::string& version, const std::string& description)
    : _parser(std::make_unique<CLI::App>(description, program)) {
    _parser->set_version_flag("--version", program + " " + version);
}

// Defined here because the header only declares CLI::App, and the unique_ptr needs the whole type
// to delete it.
CommandLine::~CommandLine() = default;

void CommandLine::AddOption(const std::string& name, const std::string& form, const std::string& help, Reader read) {
    // Captures by copy, since this runs during Parse, when the arguments of AddOption are gone.
    const auto take = [=](const CLI::results_t& values) {
        if (read(values.back())) return true;
        throw CLI::ValidationError(fmt::format("{} takes {}, not \"{}\"", name, form, values.back()));
    };
    _parser->add_option(name, take, help)->type_name(form);
}

void CommandLine::AddList(const std::string& name, const std::string& form, const std::string& help, Reader read) {
    const auto take = [=](const CLI::results_t& values) {
        for (const std::string& value : values) {
            // Values before the refused one have already been given to the reader.
            if (!read(value)) throw CLI::ValidationError(fmt::format("{} takes {}, not \"{}\"", name, form, value));
        }
        return true;
    };
    // At least one value is required, and extra arguments are allowed so that several can follow a
    // single name.
    _parser->add_option(name, take, help)
        ->type_name(form)
        ->expected(1, CLI::detail::expected_max_vector_size)
        ->allow_extra_args(true);
}

void CommandLine::AddFlag(const std::string& name, const std::string& help, bool& value) {
    // Holds a reference, and leaves the variable as it was when the flag is absent.
    _parser->add_flag_callback(name, [&value] { value = true; }, help);
}

void CommandLine::AddDataFolder(const std::string& help, std::string& folder) {
    AddOption("--data-dir", "DIR", help, [&folder](const std::string& value) {
        // Stored before the check, so an empty value is refused but has already replaced the old
        // folder.
        folder = value;
        return !value.empty();
    });
}

void CommandLine::SetFooter(std::string text) { _parser->footer(std::move(text)); }

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
    try {
        _parser->parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::Success& request) {
        // Help and version requests arrive as exceptions too. Success derives from ParseError, so
        // it must be caught first or it would be reported as a mistake.
        return _parser->exit(request);
    } catch (const CLI::ParseError& mistake) {
        Fail(fmt::format("{} (see --help)", mistake.what()));
        return kUsageError;
    }
}

int CommandLine::Fail(const std::string& message) const {
    // Pushes out earlier normal output first, so that it comes before the message when both
    // streams share a terminal.
    std::fflush(stdout);
    // Written without throwing: an error stream that cannot take it (a full disk, /dev/full) loses the line, and the
    // status still tells.
    const std::string line = fmt::format("{}: {}\n", _parser->get_name(), message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return EXIT_FAILURE;
}

int CommandLine::FailUsage(const std::string& message) const {
    Fail(message);
    return kUsageError;
}

}  // namespace qv
