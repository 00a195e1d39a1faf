#include "app/VHPlatform.h"

#include "app/PlatformProcessorInfo.h"
#include "os/SystemInfo.h"

VHPlatform* VHPlatform::Get()
{
    static Platform_PC sPlatform;
    return &sPlatform;
}

void Platform_PC::GetDeviceInfo(PlatformProcessorInfo& info)
{
    info.processorCount = os::GetLogicalProcessorCount();
    info.deviceType = "PC";
    info.model = "PC";
    char name[1024] = {};
    os::GetComputerName(name, sizeof(name));
    info.computerName = name;
}
