#include "base/log.h"

#include <cxxabi.h>
#include <utf8proc.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace qv {
namespace {

struct State {
    LogLevel minimum = LogLevel::Info;
    LogLevel console = LogLevel::Warning;
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    bool notifying = false;
    std::atomic<bool> stamped = false;
};

thread_local std::string threadLabel;
thread_local int quietInfo = 0;

bool Dropped(const State& log, LogLevel level) {
    return level < log.minimum || (level == LogLevel::Info && quietInfo > 0);
}

std::recursive_mutex& TheMutex() {
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

// "2026-03-01T12:00:00.250Z [label] ", or nothing when lines are not stamped.
std::string Stamp(const State& log) {
    if (!log.stamped) return "";
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string stamp = fmt::format("{}.{:03}Z ", text, ms % 1000);
    if (!threadLabel.empty()) stamp += "[" + threadLabel + "] ";
    return stamp;
}

// Never destroyed, so that logging still works while the process ends.
State& TheLog() {
    static State& state = *new State;
    return state;
}

// The bytes of the character that starts `text` (1 for a byte that is no part of one), and whether it is a C1 control
// (U+0080 to U+009F): in UTF-8, or as a lone byte of that range, which a terminal of eight-bit characters reads as one.
struct Character {
    size_t length = 1;
    bool c1 = false;
};

Character CharacterAt(std::string_view text) {
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                     static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    if (length <= 0) codePoint = static_cast<unsigned char>(text[0]);
    return {length > 0 ? static_cast<size_t>(length) : 1, codePoint >= 0x80 && codePoint <= 0x9f};
}

void AppendEscape(std::string& line, char c) {
    if (c == '\n') {
        line += "\\n";
    } else if (c == '\r') {
        line += "\\r";
    } else if (c == '\t') {
        line += "\\t";
    } else {
        line += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    }
}

}  // namespace

std::string OneLogLine(std::string_view message) {
    std::string line;
    line.reserve(message.size());
    for (size_t at = 0; at < message.size(); ++at) {
        const auto byte = static_cast<unsigned char>(message[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            line += message[at];
        } else if (byte < 0x80) {
            AppendEscape(line, message[at]);
        } else {
            // A terminal reads U+009B as the start of a command, as it reads ESC [.
            const Character c = CharacterAt(message.substr(at));
            for (size_t i = 0; i < c.length; ++i) {
                if (c.c1) {
                    AppendEscape(line, message[at + i]);
                } else {
                    line += message[at + i];
                }
            }
            at += c.length - 1;
        }
    }
    return line;
}

void Log::Exception(const std::exception& fault) {
    Write(LogLevel::Exception, fmt::format("{}: {}", ExceptionTypeName(fault), fault.what()));
}

void Log::Write(LogLevel level, const std::string& message) {
    // The game logs from one thread; the service from many.
    std::lock_guard lock(TheMutex());
    State& log = TheLog();
    if (Dropped(log, level)) return;
    if (level >= log.console) {
        constexpr const char* kLabels[] = {"info", "warning", "error", "error"};
        std::fprintf(stderr, "%s%s: %s\n", Stamp(log).c_str(), kLabels[static_cast<int>(level)],
                     OneLogLine(message).c_str());
    }
    if (log.notifying) return;
    log.notifying = true;
    for (const auto& entry : std::map(log.listeners)) RunGuarded([&] { entry.second(level, message); });
    log.notifying = false;
}

void Log::Record(std::string_view kind, const std::string& line) {
    std::string text = Stamp(TheLog());
    text.append(kind).append(": ").append(OneLogLine(line)).append("\n");
    // One write of the whole line, so that the lines of many threads never mix, and no lock while the disk takes it.
    for (size_t written = 0; written < text.size();) {
        const ssize_t wrote = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        written += static_cast<size_t>(wrote);
    }
}

void Log::SetStamped(bool stamped) { TheLog().stamped = stamped; }

Log::Label::Label(std::string label) : _previous(std::exchange(threadLabel, std::move(label))) {}
Log::Label::~Label() { threadLabel = std::move(_previous); }

Log::QuietInfo::QuietInfo() { ++quietInfo; }
Log::QuietInfo::~QuietInfo() { --quietInfo; }

void Log::WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args) {
    if (!Dropped(TheLog(), level)) Write(level, fmt::vformat(format, args));
}

void Log::SetMinimumLevel(LogLevel level) { TheLog().minimum = level; }
void Log::SetConsoleLevel(LogLevel level) { TheLog().console = level; }

int Log::AddListener(Listener listener) {
    TheLog().listeners[TheLog().nextId] = std::move(listener);
    return TheLog().nextId++;
}

void Log::RemoveListener(int id) { TheLog().listeners.erase(id); }

std::string ExceptionTypeName(const std::exception& fault) {
    char* readable = abi::__cxa_demangle(typeid(fault).name(), nullptr, nullptr, nullptr);
    const std::string name = readable ? readable : typeid(fault).name();
    std::free(readable);
    return name.substr(name.rfind(':') + 1);
}

}  // namespace qv
