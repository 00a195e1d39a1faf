#include "app/Platform_PC.h"

#include "core/thread/PlatformProcessorInfo.h"

void Platform_PC::GetDeviceInfo(PlatformProcessorInfo& info)
{
    GetPCDeviceInfo(info);
}

void Platform_PC::Install()
{
    static Platform_PC sPlatform;
    VHPlatform::Set(&sPlatform);
}
