#pragma once

// The head every platform object record starts with: its kind, then what it counts in the GPU
// memory statistics.

#include "render/GPUMemoryRecord.h"

#include <cstdint>

struct GFXPlatformBuffer;

enum GFXPlatformObjectKind : uint32_t
{
    eGFXPlatformObject_Shader = 0,
    eGFXPlatformObject_Program = 1,
    eGFXPlatformObject_Buffer = 2,
    eGFXPlatformObject_InputLayout = 3,
};

struct GFXPlatformObject
{
    uint32_t mKind = eGFXPlatformObject_Shader;
    GPUMemoryRecord mMemory;

    // The release of a buffer record (DeletePlatformBuffer); null is ignored.
    static void ReleaseDeviceObject(GFXPlatformBuffer* buffer);
};
