/*
 * Picks the frame rate by counting signs of weak hardware. Configure asks ShouldUseLowEndProfile,
 * where two stored overrides come first and the hardware test applies to mobile devices alone. The
 * system version is read out of its descriptive text, and a fact that is unknown does not count
 * against the device.
 */
#include "app/app_performance_config.h"

#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv::AppPerformanceConfig {
namespace {

constexpr const char* StandardQualityName = "Mobile";
constexpr const char* ForceLowEndKey = "QV_ForceLowEnd";
constexpr const char* ForceHighEndKey = "QV_ForceHighEnd";
constexpr int CriticalRamMb = 2048;
constexpr int LowRamMb = 3072;
constexpr int LowGpuMb = 512;
constexpr int LowCpuCores = 4;

bool IsKnownAndAtMost(int value, int limit) { return value > 0 && value <= limit; }

std::optional<int> TryExtractFirstNumber(std::string_view text) {
    constexpr std::string_view kDigits = "0123456789";
    // With no digit, find_first_of gives npos; the min turns that into the full length, which
    // leaves an empty text instead of removing too much.
    text.remove_prefix(std::min(text.find_first_of(kDigits), text.size()));
    return ParseInt(text.substr(0, text.find_first_not_of(kDigits)));
}

std::optional<int> TryExtractNumberAfter(std::string_view text, std::string_view marker) {
    const std::string upper = ToUpper(text);
    const size_t at = upper.find(ToUpper(marker));
    // The search starts at the marker, so "Android 13 / API-33" gives 33 and not 13.
    return at == std::string::npos ? std::nullopt : TryExtractFirstNumber(upper.substr(at));
}

std::string DescribeHardware() {
    const DeviceFacts& device = Device::Facts();
    return fmt::format("RAM={}MB, GPU={}MB, CPU cores={}, OS={}", device.memoryMb, device.graphicsMemoryMb,
                       device.processorCount, device.operatingSystem);
}

}  // namespace

void Configure() {
    const bool lowEnd = ShouldUseLowEndProfile();
    Application::SetTargetFrameRate(lowEnd ? 30 : 60);
    Log::Info("[AppPerformanceConfig] {} profile enabled. {}", lowEnd ? "Low-end" : StandardQualityName,
              DescribeHardware());
}

bool ShouldUseLowEndProfile() {
    // Tested first, so it wins when both keys are set.
    if (Prefs::GetBool(ForceHighEndKey)) return false;
    if (Prefs::GetBool(ForceLowEndKey)) return true;
    const DeviceFacts& device = Device::Facts();
    return device.IsMobile() &&
           IsLowEndHardware(device.memoryMb, device.graphicsMemoryMb, device.processorCount, IsOlderMobileOs());
}

bool IsLowEndHardware(int memoryMb, int graphicsMemoryMb, int processorCount, bool olderMobileOs) {
    // Each test adds 0 or 1. A phone with 3072 MB and 4 cores has two signals and is low-end; the
    // memory alone would be one, which is not enough. At 2048 MB or less, memory decides by
    // itself.
    const int signals = IsKnownAndAtMost(memoryMb, LowRamMb) + IsKnownAndAtMost(graphicsMemoryMb, LowGpuMb) +
                        IsKnownAndAtMost(processorCount, LowCpuCores) + olderMobileOs;
    return IsKnownAndAtMost(memoryMb, CriticalRamMb) || signals >= 2;
}

bool IsOlderMobileOs() {
    const DeviceFacts& device = Device::Facts();
    if (!device.IsMobile()) return false;
    const bool android = device.platform == RuntimePlatform::Android;
    const std::optional<int> version =
        android ? TryExtractNumberAfter(device.operatingSystem, "API") : TryExtractFirstNumber(device.operatingSystem);
    // A version that cannot be read counts as not older. "iOS 15.8" gives 15, which is below 16
    // and so older.
    return version && *version < (android ? 29 : 16);
}

}  // namespace qv::AppPerformanceConfig
