#include "particles/ParticleDrawBlocks.h"

#include <algorithm>
#include <cstring>

#include "core/math/Matrix4.h"
#include "render/ParticleSprite.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"

namespace
{
constexpr int32_t kParticleObjectBlockType = 3;  // "BufferObject"
constexpr int32_t kParticleSimpleBlockType = 12; // "BufferSimple"
constexpr int32_t kParticleSheetTextureType = 43;
} // namespace

void FillParticleSheetBlock(float (&block)[kParticleSimpleBlockFloats], const ParticleSprite* pSprite)
{
    std::fill(std::begin(block), std::end(block), 0.0f);
    for (uint32_t i = 0; i < 4; ++i)
        block[i] = 1.0f;
    block[8] = 1.0f;  // texture transform m00
    block[11] = 1.0f; // m11
    const bool cells = pSprite != nullptr && pSprite->mTextureX >= 1 && pSprite->mTextureY >= 1;
    const float columns = cells ? static_cast<float>(pSprite->mTextureX) : 1.0f;
    const float rows = cells ? static_cast<float>(pSprite->mTextureY) : 1.0f;
    block[kParticleSheetGridWord] = columns;
    block[kParticleSheetGridWord + 1] = rows;
    block[kParticleSheetGridWord + 2] = 1.0f / columns;
    block[kParticleSheetGridWord + 3] = 1.0f / rows;
}

bool BindParticleDrawParameters(DrawCall& draw, RenderFrameUpdateList& updates, const ParticleSprite* pSprite,
                                const Matrix4& particleToWorld)
{
    QXTexture* texture = pSprite != nullptr ? pSprite->mhTexture[0].GetObject() : nullptr;
    EffectParameterMask mask;
    mask.Set(kParticleObjectBlockType);
    mask.Set(kParticleSimpleBlockType);
    if (texture != nullptr)
        mask.Set(kParticleSheetTextureType);
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(draw.mParameters, updates, blocks, mask);
    if (group == nullptr || blocks[kParticleObjectBlockType] == nullptr || blocks[kParticleSimpleBlockType] == nullptr)
        return false;
    FillBufferObject(static_cast<float*>(blocks[kParticleObjectBlockType]), particleToWorld, ObjectRenderValues{});
    float simple[kParticleSimpleBlockFloats];
    FillParticleSheetBlock(simple, pSprite);
    std::memcpy(blocks[kParticleSimpleBlockType], simple, sizeof(simple));
    if (texture != nullptr)
    {
        group->SetTexture(kParticleSheetTextureType, texture, QXTextureViewParams());
        updates.UpdateTexture(texture, 2, 0.0f);
    }
    return true;
}
