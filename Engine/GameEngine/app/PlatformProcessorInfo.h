#pragma once

#include "core/String.h"

#include <cstdint>

// What the platform tells about the machine. Callers initialise it as below and let
// VHPlatform::GetDeviceInfo fill in what the platform knows.
struct PlatformProcessorInfo
{
    int32_t processorCount = 1;
    int32_t configuredCount = -1; // a configured worker-group count; -1 when none
    int32_t firstProcessor = 0;   // number of the first processor engine threads are placed on
    String deviceType;
    String model;
    String computerName;
};
