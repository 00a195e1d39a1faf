#include "render/RenderTargetSet.h"

#include "core/math/GetMipSize.h"
#include "render/QXTexture.h"

RenderTargetSet::RenderTargetSet(QXTexture* texture, int32_t mip, int32_t slice)
{
    if (texture != nullptr)
        SetColorTarget(0, texture, mip, slice);
}

RenderTargetSet::~RenderTargetSet()
{
    for (Entry& entry : mColor)
        entry.mpTexture = nullptr;
    mDepth.mpTexture = nullptr;
}

void RenderTargetSet::GrowTo(const QXTexture* texture, int32_t mip)
{
    if (texture == nullptr)
        return;
    int32_t width = 0;
    int32_t height = 0;
    GetMipSize(static_cast<int32_t>(texture->mWidth), static_cast<int32_t>(texture->mHeight), mip, width, height);
    if (width > mWidth)
        mWidth = width;
    if (height > mHeight)
        mHeight = height;
}

void RenderTargetSet::SetColorTarget(int32_t index, QXTexture* texture, int32_t mip, int32_t slice)
{
    if (index < 0 || index >= kColorTargetCount)
        return;
    mColor[index] = Entry{texture, mip, slice};
    GrowTo(texture, mip);
}

void RenderTargetSet::SetDepthTarget(QXTexture* texture, int32_t mip, int32_t slice)
{
    mDepth = Entry{texture, mip, slice};
    GrowTo(texture, mip);
}
