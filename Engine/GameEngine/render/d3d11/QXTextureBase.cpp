#include "render/d3d11/QXTextureBase.h"

#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"

#include <algorithm>
#include <cstdint>

QXTextureBase::~QXTextureBase()
{
    GPUMemoryStats::Remove(mGPUMemory);
}

void QXTextureBase::SetAccountedBytes(uint64_t bytes)
{
    if (GetPlatformContext() == nullptr)
        return;
    GPUMemoryStats::SetRecordBytes(GetGPUMemoryStats(), mGPUMemory,
                                   static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
}

void QXTextureBase::AddAccountedBytes(int64_t delta)
{
    const int64_t bytes = static_cast<int64_t>(mGPUMemory.mSize) + delta;
    SetAccountedBytes(bytes > 0 ? static_cast<uint64_t>(bytes) : 0);
}

void AccountTextureMemory(QXTextureBase& texture, uint32_t category)
{
    if (GetPlatformContext() == nullptr)
    {
        // Nothing is counted without a context; the category waits for the first bytes.
        if (texture.mGPUMemory.mSize == 0)
            texture.mGPUMemory.mCategory = category;
        return;
    }
    GPUMemoryStats::SetRecordCategory(GetGPUMemoryStats(), texture.mGPUMemory, category);
}
