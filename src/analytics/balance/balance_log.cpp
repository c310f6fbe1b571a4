#include "analytics/balance/balance_log.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "platform/data_folder.h"

namespace qv::BalanceLog {

Value::Value(std::string_view text) : _json("\"") {
    for (const char byte : ToValidUtf8(text)) {
        if (byte == '\\' || byte == '"') _json += '\\';
        _json += static_cast<unsigned char>(byte) < ' ' ? ' ' : byte;
    }
    _json += '"';
}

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

void AppendLine(const Value& line) {
    const std::string path = GetPath();
    if (path.empty()) return;
    std::error_code reportedByTheWrite;
    std::filesystem::create_directories(DataFolder::Path(), reportedByTheWrite);
    std::ofstream file(path, std::ios::app | std::ios::binary);
    file << line.Text() + '\n';
    file.close();
    if (file) {
        Log::Info("[BalanceTelemetry] battle record written -> {}", path);
    } else {
        Log::Warning("[BalanceTelemetry] write failed: {}", std::strerror(errno));
    }
}

}  // namespace qv::BalanceLog
