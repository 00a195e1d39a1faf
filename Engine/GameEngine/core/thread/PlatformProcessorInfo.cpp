#include "core/thread/PlatformProcessorInfo.h"

#include "os/SystemInfo.h"

void GetPCDeviceInfo(PlatformProcessorInfo& info)
{
    info.processorCount = os::GetLogicalProcessorCount();
    info.deviceType = String("PC");
    info.model = String("PC");
    char name[1024];
    os::GetComputerName(name, sizeof(name));
    info.computerName = String(name);
}
