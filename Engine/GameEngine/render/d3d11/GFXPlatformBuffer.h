#pragma once

// The platform record of a GPU buffer and the description it is made from. A buffer may hold up to
// three copies of its contents side by side, written in turn, each guarded by the frame fence at
// which it was last written.

#include "render/d3d11/GFXPlatformObject.h"

#include <cstdint>

struct ID3D11Buffer;
struct ID3D11ShaderResourceView;
struct ID3D11UnorderedAccessView;

// Bind flags of a buffer (its `mBufferUsage`).
enum GFXBufferUsage : uint32_t
{
    eGFXBufferUsage_Vertex = 1,
    eGFXBufferUsage_Index = 2,
    eGFXBufferUsage_Uniform = 4,
    eGFXBufferUsage_ShaderResource = 8,
    eGFXBufferUsage_UnorderedAccess = 16,
    eGFXBufferUsage_Raw = 32,
    eGFXBufferUsage_IndirectArguments = 64,
};

constexpr uint32_t kGFXPlatformBufferMaxCopies = 3;

// What a platform buffer is made from, in this order.
struct GFXPlatformBufferDesc
{
    uint32_t mMemoryCategory = 0; // 0: derived from the usage (GetBufferMemoryCategory)
    uint32_t mResourceUsage = 0;
    uint32_t mBufferFormat = 0;
    uint32_t mBufferUsage = 0;
    uint32_t mStride = 0;
    const void* mpInitialData = nullptr;
    uint32_t mSize = 0;
};

struct GFXPlatformBuffer
{
    GFXPlatformObject mObject{eGFXPlatformObject_Buffer, {}};
    ID3D11Buffer* mpBuffer = nullptr;
    ID3D11ShaderResourceView* mpShaderResourceView[kGFXPlatformBufferMaxCopies] = {};
    ID3D11UnorderedAccessView* mpUnorderedAccessView[kGFXPlatformBufferMaxCopies] = {};
    uint32_t mResourceUsage = 0;
    uint32_t mD3DUsage = 0;
    uint32_t mCopyFence[kGFXPlatformBufferMaxCopies] = {};
    uint32_t mLastWriteFence = 0;
    uint32_t mBytesPerCopy = 0;
    uint32_t mCopyIndex = 0;
    uint32_t mCopyCount = 1;
};
