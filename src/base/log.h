// The log, and the one way to run foreign code without letting its fault escape.
#pragma once

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// Exception is an error that nobody handled and the frame loop caught.
enum class LogLevel { Info, Warning, Error, Exception };

class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        WriteFormatted(LogLevel::Info, format, fmt::make_format_args(args...));
    }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        WriteFormatted(LogLevel::Warning, format, fmt::make_format_args(args...));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        WriteFormatted(LogLevel::Error, format, fmt::make_format_args(args...));
    }
    static void Exception(const std::exception& fault);
    static void Write(LogLevel level, const std::string& message);
    // A line of a record that the operator keeps, such as a service's access log: printed on the standard error
    // stream whatever the levels (with the stamp, when lines are stamped), and never passed to the listeners.
    static void Record(std::string_view kind, const std::string& line);

    // Printed lines begin with the UTC time to the millisecond and the label of the thread, when it has one.
    static void SetStamped(bool stamped);
    // While it lives, the lines that its thread logs carry this label, such as the id of the call being served.
    class Label {
    public:
        explicit Label(std::string label);
        ~Label();
        Label(const Label&) = delete;

    private:
        std::string _previous;
    };

    // While it lives, the Info lines that its thread logs are dropped, unformatted; warnings and errors pass. The
    // service plays fights again with one, since what a fight tells of itself (its speeds, a leader's bonus, a
    // boss's phase) is chatter in a service's log, written a few times by every result.
    class QuietInfo {
    public:
        QuietInfo();
        ~QuietInfo();
        QuietInfo(const QuietInfo&) = delete;
    };

    // Lines below this level are dropped altogether.
    static void SetMinimumLevel(LogLevel level);
    // Lines below this level reach the listeners but not the standard error stream. Warning unless set.
    static void SetConsoleLevel(LogLevel level);
    // A line that a listener logs is printed but not passed to the listeners again.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

private:
    static void WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args);
};

// The message as one printed line: a line break, a tab or another control character in it (a database's error often
// has them) is written as an escape ("\\n"), so that one event is always one line for whoever reads the stream, and
// no text that a stranger sent moves a terminal's cursor or colours: a C1 control (U+009B, in UTF-8 or as a lone
// byte) is written as the escapes of its bytes ("\\xc2\\x9b"), as C0 ones are.
std::string OneLogLine(std::string_view message);

// The exception's class name without its namespace, such as "runtime_error".
std::string ExceptionTypeName(const std::exception& fault);

// Runs the action; an exception is logged as unhandled. False when it threw.
template <class Action>
bool RunGuarded(Action&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& fault) {
        Log::Exception(fault);
        return false;
    }
}

// Runs the action; an exception is logged as a warning, `prefix` followed by its message. False when it threw.
template <class Action>
bool RunOrWarn(std::string_view prefix, Action&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& fault) {
        Log::Warning("{}{}", prefix, fault.what());
        return false;
    }
}

}  // namespace qv
