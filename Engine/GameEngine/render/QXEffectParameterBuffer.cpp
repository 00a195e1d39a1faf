#include "render/QXEffectParameterBuffer.h"

#include "core/memory/MainHeap.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"

QXEffectParameterBuffer::~QXEffectParameterBuffer()
{
    DeletePlatformBuffer(mpPlatformBuffer);
    mpPlatformBuffer = nullptr;
    MainHeap::Free(mpCPUCopy);
    mpCPUCopy = nullptr;
}

void QXEffectParameterBuffer::SetSize(uint32_t words, uint32_t usage)
{
    mSize = words;
    mUsage = usage;
}

void QXEffectParameterBuffer::SetParameterType(int32_t type, uint32_t usage)
{
    const EffectParameterDesc* desc = GetEffectParameterDesc(type);
    SetSize(desc != nullptr ? desc->mSize : 0, usage);
}

void QXEffectParameterBuffer::SetParameterLayout(const EffectParameterLayout& layout, uint32_t usage)
{
    SetSize(layout.totalSize, usage);
}
