#pragma once

// Shadow maps packed into shared frame-local atlases, one set per frame and shadow format. An
// atlas serves one kind of shadow (its key); each keeps the free rectangles left by a guillotine
// split, first fit in the order they were made. Everything lives on the frame heap and dies with
// it; the nodes of used rectangles go back to the set's pool for the next split. Main thread.

#include <cstdint>

#include "render/RenderTargetDesc.h"

class LinearHeap;
class RenderFrameTargets;

// Where a shadow map landed: the target (-1 when none could be had) and its rectangle in fractions
// of the target (0, 0, 1, 1 for a whole target).
struct ShadowRect
{
    int32_t mTarget = -1;
    float mU = 0.0f;
    float mV = 0.0f;
    float mWidth = 1.0f;
    float mHeight = 1.0f;
};

class ShadowAtlasSet
{
public:
    struct FreeRect
    {
        FreeRect* mpNext = nullptr;
        int32_t mX = 0;
        int32_t mY = 0;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
    };
    struct Atlas
    {
        Atlas* mpNext = nullptr;
        int32_t mTarget = -1;
        uint32_t mKey = 0;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        FreeRect* mpFirstFree = nullptr;
        FreeRect* mpLastFree = nullptr;
    };

    // maxAtlases 0: no limit. gutter: texels kept free around every map.
    ShadowAtlasSet(LinearHeap& heap, const RenderTargetDesc& desc, int32_t minimumSize, int32_t maxAtlases,
                   int32_t gutter);
    ShadowAtlasSet(const ShadowAtlasSet&) = delete;
    ShadowAtlasSet& operator=(const ShadowAtlasSet&) = delete;

    // A rectangle of width x height texels (plus the gutter on every side) in the first atlas of
    // the key that fits it, else in a new atlas of max(minimum size, width + 2 gutter) x
    // max(minimum size, height + 2 gutter). The failure rectangle (-1, 0, 0, 1, 1) when the set
    // already holds its largest number of atlases, the size is not positive, or the frame has no
    // room.
    ShadowRect Allocate(RenderFrameTargets& targets, int32_t width, int32_t height, uint32_t key);

    const Atlas* GetFirstAtlas() const { return mpFirst; }
    int32_t GetAtlasCount() const { return mAtlasCount; }

private:
    bool Fit(Atlas& atlas, int32_t width, int32_t height, ShadowRect& out);
    FreeRect* NewRect(int32_t x, int32_t y, int32_t width, int32_t height);
    static void Append(Atlas& atlas, FreeRect* rect);

    LinearHeap& mHeap;
    RenderTargetDesc mDesc;
    Atlas* mpFirst = nullptr;
    Atlas* mpLast = nullptr;
    FreeRect* mpPool = nullptr;
    int32_t mAtlasCount = 0;
    int32_t mMinimumSize = 0;
    int32_t mMaxAtlases = 0;
    int32_t mGutter = 0;
};
