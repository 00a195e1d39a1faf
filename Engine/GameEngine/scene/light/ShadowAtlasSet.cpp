#include "scene/light/ShadowAtlasSet.h"

#include <new>

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameTargets.h"

ShadowAtlasSet::ShadowAtlasSet(LinearHeap& heap, const RenderTargetDesc& desc, int32_t minimumSize, int32_t maxAtlases,
                               int32_t gutter)
    : mHeap(heap), mDesc(desc), mMinimumSize(minimumSize), mMaxAtlases(maxAtlases < 0 ? 0 : maxAtlases),
      mGutter(gutter < 0      ? 0
              : gutter > 4096 ? 4096
                              : gutter)
{
}

ShadowAtlasSet::FreeRect* ShadowAtlasSet::NewRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    FreeRect* rect = mpPool;
    if (rect != nullptr)
        mpPool = rect->mpNext;
    else
    {
        void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(FreeRect)), 8);
        if (memory == nullptr)
            return nullptr;
        rect = new (memory) FreeRect();
    }
    rect->mpNext = nullptr;
    rect->mX = x;
    rect->mY = y;
    rect->mWidth = width;
    rect->mHeight = height;
    return rect;
}

void ShadowAtlasSet::Append(Atlas& atlas, FreeRect* rect)
{
    rect->mpNext = nullptr;
    if (atlas.mpLastFree != nullptr)
        atlas.mpLastFree->mpNext = rect;
    else
        atlas.mpFirstFree = rect;
    atlas.mpLastFree = rect;
}

bool ShadowAtlasSet::Fit(Atlas& atlas, int32_t width, int32_t height, ShadowRect& out)
{
    const int64_t W = static_cast<int64_t>(width) + 2 * mGutter;
    const int64_t H = static_cast<int64_t>(height) + 2 * mGutter;
    FreeRect* previous = nullptr;
    for (FreeRect* rect = atlas.mpFirstFree; rect != nullptr; previous = rect, rect = rect->mpNext)
    {
        if (W > rect->mWidth || H > rect->mHeight)
            continue;
        const int32_t w = static_cast<int32_t>(W);
        const int32_t h = static_cast<int32_t>(H);
        // Both pieces first, so that a heap without room leaves the list as it was.
        const bool rightShort = rect->mWidth - w < rect->mHeight - h;
        FreeRect* right = NewRect(rect->mX + w, rect->mY, rect->mWidth - w, rightShort ? h : rect->mHeight);
        FreeRect* bottom = NewRect(rect->mX, rect->mY + h, rightShort ? rect->mWidth : w, rect->mHeight - h);
        if (right == nullptr || bottom == nullptr)
            return false;
        const int32_t x = rect->mX;
        const int32_t y = rect->mY;
        // Unlink the used rectangle and give its node back to the pool.
        if (previous != nullptr)
            previous->mpNext = rect->mpNext;
        else
            atlas.mpFirstFree = rect->mpNext;
        if (atlas.mpLastFree == rect)
            atlas.mpLastFree = previous;
        rect->mpNext = mpPool;
        mpPool = rect;
        Append(atlas, right);
        Append(atlas, bottom);

        out.mTarget = atlas.mTarget;
        out.mU = static_cast<float>(x + mGutter) / static_cast<float>(atlas.mWidth);
        out.mV = static_cast<float>(y + mGutter) / static_cast<float>(atlas.mHeight);
        out.mWidth = static_cast<float>(width) / static_cast<float>(atlas.mWidth);
        out.mHeight = static_cast<float>(height) / static_cast<float>(atlas.mHeight);
        return true;
    }
    return false;
}

ShadowRect ShadowAtlasSet::Allocate(RenderFrameTargets& targets, int32_t width, int32_t height, uint32_t key)
{
    ShadowRect result;
    result.mU = 0.0f;
    result.mV = 0.0f;
    const int64_t limit = 1 << 16;
    if (width <= 0 || height <= 0 || width > limit || height > limit)
        return result;
    for (Atlas* atlas = mpFirst; atlas != nullptr; atlas = atlas->mpNext)
        if (atlas->mKey == key && Fit(*atlas, width, height, result))
            return result;
    if (mMaxAtlases != 0 && mAtlasCount >= mMaxAtlases)
        return result;

    void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(Atlas)), 8);
    if (memory == nullptr)
        return result;
    Atlas* atlas = new (memory) Atlas();
    atlas->mKey = key;
    atlas->mWidth = width + 2 * mGutter > mMinimumSize ? width + 2 * mGutter : mMinimumSize;
    atlas->mHeight = height + 2 * mGutter > mMinimumSize ? height + 2 * mGutter : mMinimumSize;
    RenderTargetDesc desc = mDesc;
    desc.mWidth = atlas->mWidth;
    desc.mHeight = atlas->mHeight;
    FreeRect* whole = NewRect(0, 0, atlas->mWidth, atlas->mHeight);
    if (whole == nullptr)
        return result;
    atlas->mTarget = targets.AddTarget(desc);
    if (atlas->mTarget < 0)
        return result;
    Append(*atlas, whole);
    if (mpLast != nullptr)
        mpLast->mpNext = atlas;
    else
        mpFirst = atlas;
    mpLast = atlas;
    ++mAtlasCount;
    Fit(*atlas, width, height, result);
    return result;
}
