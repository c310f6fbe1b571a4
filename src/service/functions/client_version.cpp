// ReportClientVersion: the game tells which build it runs, so that the version policy can be judged by real players.
// The last report of each player is kept in the shared table "client_versions", keyed by player id.

#include "base/strings.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxFieldLength = 32;

bool IsPlainField(const Json& value) {
    const std::string& text = value.AsString();
    if (!value.IsString() || text.empty() || text.size() > kMaxFieldLength) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
               c == '_' || c == '+';
    });
}

FunctionAnswer ReportClientVersion(FunctionCall& call) {
    const Json& version = call.parameter["app_version"];
    const Json& platform = call.parameter["platform"];
    const Json& installMode = call.parameter["install_mode"];
    if (!IsPlainField(version) || !IsPlainField(platform) || !IsPlainField(installMode)) {
        return FunctionAnswer::Result(
            RefusalRecord(call.parameter, "invalid_request", "Invalid client version report"));
    }
    const Json report = Json::Object({{"appVersion", version},
                                      {"platform", platform},
                                      {"installMode", installMode},
                                      {"reportedUtc", call.now.ToIso()}});
    call.store.SaveRow("client_versions", {call.playerId, report.Dump()});
    return FunctionAnswer::Result(Json::Object({{"success", true}}));
}

const FunctionRegistration registration{WithoutProfile(Read("ReportClientVersion", ReportClientVersion))};

}  // namespace

}  // namespace qv::service
