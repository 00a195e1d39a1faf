#include "render/RenderTargetIDSet.h"

RenderTargetIDSet::RenderTargetIDSet(int32_t id, int32_t mip, int32_t slice)
{
    mColor[0] = Entry{id, mip, slice};
}

int32_t RenderTargetIDSet::SetColor(int32_t id, int32_t index, int32_t mip, int32_t slice)
{
    if (index >= 0 && index < kColorTargetCount)
        mColor[index] = Entry{id, mip, slice};
    return index;
}

void RenderTargetIDSet::SetDepth(int32_t id, int32_t mip, int32_t slice)
{
    mDepth = Entry{id, mip, slice};
}
