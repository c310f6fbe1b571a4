/*
 * Listens to the log and turns errors into runtime_error events. HandleLog drops what is below
 * error level or lacks consent, counts known engine noise, and sends other messages once each
 * after sanitising them. The noise counts leave in a single summary, sent by a timer, a pause or
 * the quit, whichever first finds something to send and consent to send it. One static Errors
 * object holds the counts, the texts already reported and the flags that keep these steps from
 * repeating.
 */
#include "analytics/runtime_error_telemetry.h"

#include <array>
#include <numeric>
#include <set>
#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/analytics_tracker.h"
#include "analytics/low_memory_marker.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/pattern.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/async/scheduler.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv {
namespace {

// Counts distinct sanitised messages. Known noise does not use up this allowance.
constexpr int MaxEventsPerSession = 8;
constexpr int MaxMessageLength = 700;
constexpr float KnownNoiseSummaryDelaySeconds = 15;
// Lets an address that straddles the cut be recognised whole.
constexpr int kSanitizerLookahead = 512;

// Errors that are only counted, with their fields in the summary.
struct KnownNoise {
    std::string_view fingerprint;
    const char* countField;
};

// Each text is searched for inside the logged message, so it must keep the engine's exact wording.
// Correcting the doubled "the" would stop the first entry from matching.
constexpr std::array<KnownNoise, 3> kKnownNoise{{
    {"Coroutine couldn't be started because the the game object 'ScrollView' is inactive!",
     "inactive_scrollview_coroutine_count"},
    {"RenderPass: Attachment 0 was created with 1 samples but 2 samples were requested.",
     "renderpass_sample_mismatch_count"},
    {"EndRenderPass: Not inside a Renderpass", "end_renderpass_outside_count"},
}};

// The reported set holds sanitised texts, and its size is the count against the limit. Each noise
// count belongs to the known-noise entry at the same index. The scheduled flag prevents a second
// timer, and the sent flag prevents a second summary.
struct Errors {
    bool installed = false;
    std::set<std::string> reported;
    std::array<int64_t, kKnownNoise.size()> noiseCounts{};
    bool summaryScheduled = false;
    bool summarySent = false;
};

Errors& TheErrors() {
    static Errors errors;
    return errors;
}

struct Redaction {
    const char* kind;
    Pattern pattern;
    // Set for a pattern of a name and a value, where only the value is replaced: what goes between the two.
    const char* separator = nullptr;
};

// The patterns run in this order, each on the result of the one before. A whole link is replaced
// before the query pattern runs, which leaves that pattern the parameters outside links. An empty
// separator still means that only the value is replaced: the query name already ends in "=",
// whereas identity supplies its own, so "user_id: 42" becomes "user_id=" and a fingerprint.
const std::vector<Redaction>& Redactions() {
    static const std::vector<Redaction> redactions{
        {"url", Pattern(R"re((?i)\b(?:https?|ftp)://[^\s\]\[{}()"']+)re")},
        {"mailto", Pattern(R"re((?i)\bmailto:[^\s\]\[{}()"']+)re")},
        {"query", Pattern(R"re(([?&][A-Za-z0-9_.~-]{1,64}=)([^&#\s]+))re"), ""},
        {"identity",
         Pattern(R"re((?i)\b(player(?:_?id)?|playfab_?id|custom_?id|user_?id|account_?id|email))re"
                 R"re(\s*[:=]\s*("[^"]*"|'[^']*'|[^\s,;}\]]+))re"),
         "="},
        {"email", Pattern(R"re((?i)\b[A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}\b)re")},
        // Between anything but letters and digits, so that the id in "guest_7c6da85c68e4" is found too: an
        // underscore is a word character, and a word boundary never falls after one.
        {"player", Pattern(R"re((?i)(?<![A-Z0-9])[A-F0-9]{12,32}(?![A-Z0-9]))re")},
    };
    return redactions;
}

std::string SensitiveFingerprint(std::string_view kind, std::string_view value) {
    // The kind is hashed along with the value, so one value found as an email and as an identity
    // gives two different inputs.
    return fmt::format("<{}:{}>", kind,
                       AnalyticsTracker::HashSensitiveTelemetryId(fmt::format("runtime-error:{}:{}", kind, value)));
}

// The log carries no stack traces, so that field is always empty.
void TrackRuntimeError(std::string_view logType, std::string_view message, const EventBody& details = {}) {
    EventBody body{{"log_type", logType}, {"message", message}, {"stack_trace", ""}};
    body.Merge(details).Merge({{"scene", Scenes::ActiveName()},
                               {"frame", Time::FrameCount()},
                               {"system_memory_mb", Device::Facts().memoryMb},
                               {"graphics_memory_mb", Device::Facts().graphicsMemoryMb}});
    AnalyticsTracker::Track("runtime_error", std::move(body));
}

// Returning early leaves the sent flag unset, so a later pause or quit can still send. Counts of
// 3, 0 and 2 give three fields and a total of 5; noise after the summary is counted but not sent.
void SendKnownNoiseSummary() {
    Errors& errors = TheErrors();
    const int64_t total = std::accumulate(errors.noiseCounts.begin(), errors.noiseCounts.end(), int64_t{0});
    if (errors.summarySent || total == 0 || !AnalyticsConsent::IsOptedIn()) return;
    errors.summarySent = true;
    EventBody counts{{"known_noise_summary", true}};
    for (size_t i = 0; i < kKnownNoise.size(); ++i) counts.Set(kKnownNoise[i].countField, errors.noiseCounts[i]);
    counts.Set("known_noise_total", total);
    TrackRuntimeError("KnownEngineNoiseSummary", "known_engine_noise_summary", counts);
}

// The first matching entry takes the message, so it is counted once.
bool CountAsKnownNoise(std::string_view message) {
    for (size_t i = 0; i < kKnownNoise.size(); ++i) {
        if (!ContainsText(message, kKnownNoise[i].fingerprint)) continue;
        ++TheErrors().noiseCounts[i];
        // Only the first noise message starts the timer. Those that arrive during the delay just
        // raise the counts.
        if (!std::exchange(TheErrors().summaryScheduled, true)) {
            Scheduler::After(Seconds(KnownNoiseSummaryDelaySeconds), kForever, &SendKnownNoiseSummary);
        }
        return true;
    }
    return false;
}

void HandleLog(LogLevel level, const std::string& message) {
    // Errors logged by the analytics code are skipped, since reporting them could produce more of
    // the same.
    if (level < LogLevel::Error || !AnalyticsConsent::IsOptedIn() || message.starts_with("[Analytics]")) return;
    // Noise is tested before the limit, so it is still counted once the allowance is used up.
    if (CountAsKnownNoise(message) || Count(TheErrors().reported) >= MaxEventsPerSession) return;
    const std::string safe = RuntimeErrorTelemetry::SanitizeForTelemetry(message, MaxMessageLength);
    // Inserted before tracking, so the same error logged again while the event is being sent stops
    // here. Messages that differ only beyond the cut count as one.
    if (!TheErrors().reported.insert(safe).second) return;
    TrackRuntimeError(level == LogLevel::Exception ? "Exception" : "Error", safe);
}

}  // namespace

void RuntimeErrorTelemetry::Install() {
    if (std::exchange(TheErrors().installed, true)) return;
    // The listener goes before the program's static objects do, whose destructors may still log.
    static const int listener = Log::AddListener(&HandleLog);
    Application::LowMemory().Subscribe(kForever, &HandleLowMemory);
    // A mobile system may kill a paused app without a quit event, so the summary does not wait for
    // the timer.
    Application::PauseChanged().Subscribe(kForever, [](bool paused) {
        if (paused) SendKnownNoiseSummary();
    });
    Application::Quitting().Subscribe(kForever, [] {
        SendKnownNoiseSummary();
        Log::RemoveListener(listener);
    });
}

// With a limit of 700, up to 1212 units are searched, which also bounds the work on a huge
// message. The second cut is needed because replacements change the length and can pull later text
// forward.
std::string RuntimeErrorTelemetry::SanitizeForTelemetry(std::string_view text, int maxLength) {
    if (maxLength < 1) return "";
    std::string safe = Utf16Prefix(text, maxLength + kSanitizerLookahead);
    for (const Redaction& redaction : Redactions()) {
        safe = redaction.pattern.ReplaceEach(safe, [&](const std::vector<std::string>& groups) {
            // Group 0 is the whole match. Patterns with a separator have the name in group 1 and
            // the value in group 2.
            if (!redaction.separator) return SensitiveFingerprint(redaction.kind, groups[0]);
            return groups[1] + redaction.separator + SensitiveFingerprint(redaction.kind, groups[2]);
        });
    }
    return Utf16Prefix(safe, maxLength);
}

}  // namespace qv
