/*
 * Spells values as JSON text and appends one finished line per record to a file in the data
 * folder. A Value holds its text already encoded, so objects and arrays just join what their parts
 * hold. AppendLine opens, writes and closes the file on each call and only logs a failure, so its
 * caller is not told.
 */
#include "analytics/balance/balance_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "platform/data_folder.h"

namespace qv::BalanceLog {

Value::Value(std::string_view text) : _json("\"") {
    // Runs byte by byte. The unsigned cast keeps the bytes of non-ASCII characters, negative where
    // char is signed, from being taken for control characters and blanked. A line feed becomes a
    // blank, which keeps the record on one line.
    for (const char byte : ToValidUtf8(text)) {
        if (byte == '\\' || byte == '"') _json += '\\';
        _json += static_cast<unsigned char>(byte) < ' ' ? ' ' : byte;
    }
    _json += '"';
}

// JSON has no spelling for NaN or infinity.
Value::Value(float number) : _json(std::isfinite(number) ? Decimal(number, 4) : "0") {}

Value Value::Object(const std::vector<Field>& fields) {
    std::vector<std::string> members;
    for (const auto& [key, value] : fields) {
        if (!value._json.empty()) members.push_back(fmt::format("\"{}\":{}", key, value._json));
    }
    Value object;
    object._json = "{" + Join(members, ",") + "}";
    return object;
}

Value Value::Array(const std::vector<Value>& items) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const Value& item : items) texts.push_back(item._json);
    Value array;
    array._json = "[" + Join(texts, ",") + "]";
    return array;
}

std::string GetPath() {
    const std::filesystem::path folder = DataFolder::Path();
    return folder.empty() ? "" : (folder / "balance_telemetry.jsonl").string();
}

namespace {

// Writes all of the text or, when the disk refuses part of it, takes back what it wrote, so that the file only ever
// holds whole lines.
bool AppendWhole(int file, const std::string& text) {
    struct stat before{};
    if (fstat(file, &before) != 0) return false;
    for (size_t written = 0; written < text.size();) {
        // write may take only part of the text, so the loop goes on from there.
        const ssize_t step = write(file, text.data() + written, text.size() - written);
        if (step <= 0) {
            const int fault = errno;
            if (ftruncate(file, before.st_size) != 0) Log::Warning("[BalanceTelemetry] a half line is left");
            errno = fault;
            return false;
        }
        written += static_cast<size_t>(step);
    }
    return true;
}

}  // namespace

void AppendLine(const Value& line) {
    const std::string path = GetPath();
    if (path.empty()) return;
    std::error_code reportedByTheWrite;
    // True only when a folder was created, so the rights of an existing one are left alone.
    if (std::filesystem::create_directories(DataFolder::Path(), reportedByTheWrite)) {
        std::filesystem::permissions(DataFolder::Path(), std::filesystem::perms::owner_all, reportedByTheWrite);
    }
    // The owner's only, and never through a link that would lead out of the data folder.
    const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool written = file >= 0 && AppendWhole(file, line.Text() + '\n');
    // Read before close, which may change it.
    const int fault = errno;
    if (file >= 0) close(file);
    if (written) {
        Log::Info("[BalanceTelemetry] battle record written -> {}", path);
    } else {
        Log::Warning("[BalanceTelemetry] write failed: {}", std::strerror(fault));
    }
}

}  // namespace qv::BalanceLog
