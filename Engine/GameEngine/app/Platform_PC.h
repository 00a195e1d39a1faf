#pragma once

#include "core/thread/VHPlatform.h"

// The PC platform: logical processor count, "PC" for device type and model, the machine's name.
class Platform_PC : public VHPlatform
{
public:
    void GetDeviceInfo(PlatformProcessorInfo& info) override;

    // The one PC platform object, installed as the platform of the run.
    static void Install();
};
