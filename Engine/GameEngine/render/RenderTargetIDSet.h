#pragma once

#include <cstdint>

// A render-target set named by render-target ids instead of textures: four colour entries and one
// depth entry, id -1 meaning none.
class RenderTargetIDSet
{
public:
    static constexpr int32_t kColorTargetCount = 4;
    static constexpr int32_t kNoTarget = -1;

    struct Entry
    {
        int32_t mID = kNoTarget;
        int32_t mMip = 0;
        int32_t mSlice = 0;
    };

    // Every entry empty, then colour entry 0 = {id, mip, slice}.
    explicit RenderTargetIDSet(int32_t id = kNoTarget, int32_t mip = 0, int32_t slice = 0);

    // Answers index; an index outside 0-3 changes nothing.
    int32_t SetColor(int32_t id, int32_t index, int32_t mip, int32_t slice);
    void SetDepth(int32_t id, int32_t mip, int32_t slice);

    Entry mColor[kColorTargetCount];
    Entry mDepth;
};
