/*
 * The frame rate turns on the API level here: with 3072 MB both times, level 28 gets 30 frames and
 * level 29 gets 60, whatever the case of "api".
 */
#include <gtest/gtest.h>

#include "app/app_performance_config.h"
#include "engine/scene/application.h"
#include "platform/device.h"

namespace qv {
namespace {

TEST(PerformanceProfile, AWeakPhoneRunsAtThirtyFrames) {
    Device::Facts() = {
        .platform = RuntimePlatform::Android, .operatingSystem = "Android OS 9 / api-28", .memoryMb = 3072};
    AppPerformanceConfig::Configure();
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    Device::Facts().operatingSystem = "Android OS 10 / API-29";
    AppPerformanceConfig::Configure();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
}

}  // namespace
}  // namespace qv
