// Device creation: the installed implementation (by default the memory device, made on the first
// configured adapter) behind a recorder.

#include "d3d11/DeviceChoice.h"
#include "d3d11/recording/Recorder.h"

#include <cstdio>
#include <new>

namespace
{
constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
                                                D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};

bool KnownLevel(D3D_FEATURE_LEVEL level)
{
    for (D3D_FEATURE_LEVEL known :
         {D3D_FEATURE_LEVEL_9_1, D3D_FEATURE_LEVEL_9_2, D3D_FEATURE_LEVEL_9_3, D3D_FEATURE_LEVEL_10_0,
          D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_11_1})
        if (level == known)
            return true;
    return false;
}
} // namespace

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, void* software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT levelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* grantedLevel, ID3D11DeviceContext** context)
{
    using namespace d3d11rec;
    LogCall("D3D11CreateDevice", {driverType, flags, levelCount, sdkVersion});
    if (device)
        *device = nullptr;
    if (context)
        *context = nullptr;
    if (adapter || software || sdkVersion != D3D11_SDK_VERSION ||
        (driverType != D3D_DRIVER_TYPE_HARDWARE && driverType != D3D_DRIVER_TYPE_UNKNOWN) ||
        (featureLevels == nullptr && levelCount != 0))
        return E_INVALIDARG;
    if (!featureLevels)
    {
        featureLevels = kDefaultLevels;
        levelCount = sizeof(kDefaultLevels) / sizeof(kDefaultLevels[0]);
    }
    const d3d11choice::Implementation& implementation = d3d11choice::CurrentImplementation();
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (FAILED(state.injection.createDevice))
            return state.injection.createDevice;
    }
    // Zero: no adapter to make it on.
    const D3D_FEATURE_LEVEL highestLevel = implementation.highestLevel();
    if (highestLevel == 0)
        return DXGI_ERROR_UNSUPPORTED;
    D3D_FEATURE_LEVEL granted{};
    bool found = false;
    for (UINT i = 0; i < levelCount; ++i)
    {
        if (!KnownLevel(featureLevels[i]))
            return E_INVALIDARG;
        if (!found && featureLevels[i] <= highestLevel)
        {
            granted = featureLevels[i];
            found = true;
        }
    }
    if (!found)
        return DXGI_ERROR_UNSUPPORTED;
    if (grantedLevel)
        *grantedLevel = granted;
    if (!device && !context)
        return S_FALSE;

    ID3D11Device1* inner = nullptr;
    ID3D11DeviceContext1* innerContext = nullptr;
    std::string missing;
    const HRESULT made = implementation.makeDevice(granted, &inner, &innerContext, missing);
    if (FAILED(made) || !inner || !innerContext)
    {
        if (!missing.empty())
            std::fprintf(stderr, "engine: no %s device: %s\n", implementation.name, missing.c_str());
        if (innerContext)
            innerContext->Release();
        if (inner)
            inner->Release();
        return FAILED(made) ? made : E_FAIL;
    }
    RecorderDevice* recorder = new (std::nothrow) RecorderDevice(inner, innerContext);
    if (!recorder)
    {
        innerContext->Release();
        inner->Release();
        return E_OUTOFMEMORY;
    }
    if (!recorder->HasLiveCache())
    {
        recorder->Release(); // releases the implementation's device and context with it
        return E_OUTOFMEMORY;
    }
    if (context)
        recorder->GetImmediateContext(context);
    if (device)
        *device = recorder;
    else
        recorder->Release();
    return S_OK;
}
