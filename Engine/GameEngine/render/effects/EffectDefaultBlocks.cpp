#include "render/effects/EffectDefaultBlocks.h"

#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/ViewUniformBlocks.h"

#include <bit>
#include <cstring>

namespace
{

constexpr int32_t kBufferCamera = 0;
constexpr int32_t kBufferScene = 1;
constexpr int32_t kBufferSceneTool = 2;
constexpr int32_t kBufferSkinning = 8;
constexpr int32_t kBufferSkinningLow = 9;
constexpr int32_t kBufferSimple = 12;
constexpr int32_t kBufferMesh = 21;
constexpr int32_t kBufferMaterialTool = 25;

enum class DefaultFill
{
    FourthComponentOne, // a float4 whose w is 1
    Identity,           // a float4x4 identity matrix
    MinusOne,           // an int meaning "no such attribute"
};

struct DefaultFillRow
{
    int32_t buffer;
    const char* member;
    DefaultFill fill;
};

// Every value that is not zero.
constexpr DefaultFillRow kDefaultFills[] = {
    {kBufferScene, "sColorPlaneColor", DefaultFill::FourthComponentOne},
    {kBufferScene, "sFogColor", DefaultFill::FourthComponentOne},
    {kBufferScene, "sAmbientHBAOColor", DefaultFill::FourthComponentOne},
    {kBufferScene, "sLineSamplingOffsets", DefaultFill::Identity},
    {kBufferSceneTool, "sDebugDiffuseMaterialOverride", DefaultFill::FourthComponentOne},
    {kBufferSceneTool, "sDebugSpecularMaterialOverride", DefaultFill::FourthComponentOne},
    {kBufferSimple, "sSimpleColor", DefaultFill::FourthComponentOne},
    {kBufferMaterialTool, "sMaterialSelectedColor_Tool", DefaultFill::FourthComponentOne},
    {kBufferMesh, "sMeshNormal0SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshNormal1SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshNormal2SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshTexCoord0SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshTexCoord1SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshColor0SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshColor1SrcOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshNormal0DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshNormal1DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshNormal2DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshTexCoord0DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshTexCoord1DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshColor0DstOffset", DefaultFill::MinusOne},
    {kBufferMesh, "sMeshColor1DstOffset", DefaultFill::MinusOne},
};

constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);

constexpr uint32_t TotalDefaultDwords()
{
    uint32_t total = 0;
    for (int32_t type = 0; type < kEffectFixedLayoutBufferCount; ++type)
        if (type != kBufferSkinningLow)
            total += kUniformBufferRows[type].size;
    return total;
}

// Every fixed-layout buffer's block in one static area (each size is a multiple of 4 dwords, so
// every block stays 16-byte aligned), filled once on first use and read-only afterwards.
class DefaultBlocks
{
public:
    DefaultBlocks()
    {
        uint32_t cursor = 0;
        for (int32_t type = 0; type < kEffectFixedLayoutBufferCount; ++type)
        {
            if (type == kBufferSkinningLow)
                continue;
            mStart[type] = cursor;
            cursor += kUniformBufferRows[type].size;
        }
        mStart[kBufferSkinningLow] = mStart[kBufferSkinning];
        for (const DefaultFillRow& row : kDefaultFills)
            Fill(row);
        // The camera block's defaults are the camera fill's own.
        float camera[kBufferCameraFloats];
        InitBufferCameraDefaults(camera);
        std::memcpy(&mWords[mStart[kBufferCamera]], camera, sizeof(camera));
    }

    const void* Get(int32_t type) const { return &mWords[mStart[type]]; }

private:
    void Fill(const DefaultFillRow& row)
    {
        const UniformMemberRow* member = FindUniformMemberRow(row.buffer, row.member);
        if (member == nullptr)
            return;
        uint32_t* words = &mWords[mStart[row.buffer] + member->offset];
        switch (row.fill)
        {
        case DefaultFill::FourthComponentOne: words[3] = kOne; break;
        case DefaultFill::Identity:
            for (uint32_t i = 0; i < 4; ++i)
                words[i * 5] = kOne;
            break;
        case DefaultFill::MinusOne: words[0] = 0xFFFFFFFFu; break;
        }
    }

    alignas(16) uint32_t mWords[TotalDefaultDwords()] = {};
    uint32_t mStart[kEffectFixedLayoutBufferCount] = {};
};

} // namespace

const void* GetEffectDefaultBlock(int32_t type)
{
    if (type < 0 || type >= kEffectFixedLayoutBufferCount)
        return nullptr;
    static const DefaultBlocks blocks;
    return blocks.Get(type);
}
