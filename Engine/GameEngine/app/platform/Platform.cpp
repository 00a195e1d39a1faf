#include "app/platform/Platform.h"

#include "app/Platform_PC.h"
#include "app/platform/PlatformData.h"
#include "app/platform/PlatformSettings.h"

namespace
{

Platform_PC* gPlatform = nullptr;
Platform::RequestResetFunction gRequestReset = nullptr;
Platform::IsResetRequestedFunction gIsResetRequested = nullptr;

} // namespace

namespace Platform
{

PlatformSettings& GetSettings()
{
    static PlatformSettings sSettings;
    return sSettings;
}

void Create()
{
    if (gPlatform != nullptr)
        return;
    gPlatform = new Platform_PC();
    VHPlatform::Set(gPlatform);
}

Platform_PC* Get()
{
    return gPlatform;
}

void Destroy()
{
    if (gPlatform != nullptr)
    {
        VHPlatform::Set(nullptr);
        delete gPlatform;
        gPlatform = nullptr;
    }
    ReleaseResources();
    GetPlatformData().ClearTexts();
}

void ReleaseResources()
{
    GetPlatformData().resetTexture.Clear();
    if (gPlatform != nullptr)
        gPlatform->ReleaseUserLocation();
}

void SetEngineResetHooks(RequestResetFunction requestReset, IsResetRequestedFunction isResetRequested)
{
    gRequestReset = requestReset;
    gIsResetRequested = isResetRequested;
}

void RequestEngineReset()
{
    if (gRequestReset != nullptr)
        gRequestReset();
}

bool IsEngineResetRequested()
{
    return gIsResetRequested != nullptr && gIsResetRequested();
}

} // namespace Platform
