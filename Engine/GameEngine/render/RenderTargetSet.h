#pragma once

#include <cstdint>

class QXTexture;

// The output surfaces bound together: four colour targets and one depth target, each a mip level
// and slice of a texture it does not own, and the size of the largest bound level.
class RenderTargetSet
{
public:
    static constexpr int32_t kColorTargetCount = 4;

    struct Entry
    {
        QXTexture* mpTexture = nullptr;
        int32_t mMip = 0;
        int32_t mSlice = 0;
    };

    // Empty with size 0; with a texture, colour target 0 and the size of that mip level.
    explicit RenderTargetSet(QXTexture* texture = nullptr, int32_t mip = 0, int32_t slice = 0);
    ~RenderTargetSet();

    // An index outside 0-3 changes nothing. A texture raises the size to its mip level's size
    // where that is larger; the size never shrinks.
    void SetColorTarget(int32_t index, QXTexture* texture, int32_t mip, int32_t slice);
    void SetDepthTarget(QXTexture* texture, int32_t mip, int32_t slice);

    Entry mColor[kColorTargetCount];
    Entry mDepth;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

private:
    void GrowTo(const QXTexture* texture, int32_t mip);
};
