#include "engine/host/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "engine/host/window.h"

namespace qv {
namespace {

constexpr int kUsageError = 2;

}  // namespace

CommandLine::CommandLine(std::string program, const std::string& version, const std::string& description)
    : _parser(std::make_unique<CLI::App>(description, program)) {
    _parser->set_version_flag("--version", program + " " + version);
}

CommandLine::~CommandLine() = default;

void CommandLine::AddOption(const std::string& name, const std::string& form, const std::string& help, Reader read) {
    const auto take = [=](const CLI::results_t& values) {
        if (read(values.back())) return true;
        throw CLI::ValidationError(fmt::format("{} takes {}, not \"{}\"", name, form, values.back()));
    };
    _parser->add_option(name, take, help)->type_name(form);
}

void CommandLine::AddFlag(const std::string& name, const std::string& help, bool& value) {
    _parser->add_flag_callback(name, [&value] { value = true; }, help);
}

void CommandLine::AddDataFolder(const std::string& help, std::string& folder) {
    AddOption("--data-dir", "DIR", help, [&folder](const std::string& value) {
        folder = value;
        return !value.empty();
    });
}

void CommandLine::AddSize(const std::string& help, WindowSize& size) {
    AddOption("--size", "WxH", help + ", from 320x180 to 8192x8192", [&size](const std::string& value) {
        const std::optional<WindowSize> parsed = WindowSize::Parse(value);
        size = parsed.value_or(size);
        return parsed.has_value();
    });
}

void CommandLine::SetFooter(std::string text) { _parser->footer(std::move(text)); }

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
    try {
        _parser->parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::Success& request) {
        return _parser->exit(request);
    } catch (const CLI::ParseError& mistake) {
        Fail(fmt::format("{} (see --help)", mistake.what()));
        return kUsageError;
    }
}

int CommandLine::Fail(const std::string& message) const {
    std::fflush(stdout);
    fmt::print(stderr, "{}: {}\n", _parser->get_name(), message);
    return EXIT_FAILURE;
}

}  // namespace qv
