// Chooses at start-up between the standard profile (60 frames a second) and the one for weak phones (30). The frame
// rate is the only thing that the two change: the renderer has no costly features to switch off.
#pragma once

namespace qv::AppPerformanceConfig {

void Configure();

bool ShouldUseLowEndProfile();
// A value of 0 or less is unknown, and never low.
bool IsLowEndHardware(int memoryMb, int graphicsMemoryMb, int processorCount, bool olderMobileOs);
bool IsOlderMobileOs();

}  // namespace qv::AppPerformanceConfig
