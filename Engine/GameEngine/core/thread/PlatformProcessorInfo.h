#pragma once

#include "core/text/String.h"

#include <cstdint>

// What the platform reports of the machine's processors; callers initialise it with these defaults.
struct PlatformProcessorInfo
{
    int32_t processorCount = 1;
    int32_t configuredCount = -1; // a configured processor count when above 0
    int32_t firstProcessor = 0;   // number of the first processor engine threads are numbered from
    String deviceType;
    String model;
    String computerName;
};

// Fills the record as the PC platform does: processorCount is the number of logical processors
// the operating system reports, deviceType and model are "PC", computerName is the machine's name.
// configuredCount and firstProcessor are left as they were.
void GetPCDeviceInfo(PlatformProcessorInfo& info);
