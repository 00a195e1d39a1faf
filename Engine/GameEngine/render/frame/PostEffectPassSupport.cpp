#include "render/frame/PostEffectPassSupport.h"

#include "render/EffectParameterBufferCache.h"
#include "render/RenderFrameGraph.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"

#include <cstring>

namespace
{
constexpr uint8_t kPostEffectQuadPrimitive = 5; // triangle strip
constexpr uint16_t kPostEffectQuadTriangles = 2;
constexpr uint16_t kPostEffectQuadVertices = 4;
} // namespace

int32_t GetViewEffectQuality(const RenderView& view)
{
    if (view.mpSceneRecord != nullptr && view.mpSceneRecord->mpScene != nullptr)
        return EffectQualityFromLevel(view.mpSceneRecord->mQualityLevel);
    return GetEffectQuality();
}

bool GetPostEffectProgram(const RenderView& view, int32_t effectType, uint64_t staticKey, uint32_t dynamicKey,
                          PostEffectProgramInfo& out)
{
    out = PostEffectProgramInfo{};
    const EffectTypeDesc* type = GetEffectTypeDesc(effectType);
    if (type == nullptr)
        return false;
    RenderFrameUpdateList* updates = nullptr;
    if (view.mpSceneRecord != nullptr && view.mpSceneRecord->mpGraph != nullptr)
        updates = view.mpSceneRecord->mpGraph->GetUpdateList();
    QXEffectProgram* program = QXEffectCache::GetProgram(updates, static_cast<int32_t>(view.mFrameNumber), effectType,
                                                         staticKey, dynamicKey, GetViewEffectQuality(view));
    int32_t passCount = 0;
    if (program == nullptr || !QXEffectCache::EnsureProgramReady(program, &out.mUsed, &passCount))
        return false;
    out.mpProgram = program;
    out.mPassCount = passCount;
    out.mbCompute = type->mCategory == kEffectCategoryCompute;
    if (out.mbCompute && passCount > 0)
        QXEffectCache::GetPassInfo(program, 0, nullptr, out.mGroupSize);
    return true;
}

int32_t FindEffectTypeNamed(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
    {
        const char* typeName = GetEffectTypeName(type);
        if (typeName != nullptr && std::strcmp(typeName, name) == 0)
            return type;
    }
    return -1;
}

void SetPostEffectQuadDraw(DrawCall& draw, uint32_t frameNumber)
{
    if (SetDrawFullScreenQuad(draw, frameNumber))
        return;
    // Without the shared quad (no device) the draw keeps its range and no geometry: never issued.
    draw.SetPrimitiveRange(kPostEffectQuadPrimitive, 0, kPostEffectQuadTriangles, 0);
    draw.SetVertexRange(0, kPostEffectQuadVertices);
}

void PostEffectBindingTable::BindTarget(int32_t type, int32_t targetId, uint32_t mipSlice, bool writable)
{
    if (type < kEffectFirstTextureType || type >= kEffectParameterTypeCount)
        return;
    DefaultTextureBinding& entry = mEntries[type - kEffectFirstTextureType];
    entry.mBinding = writable ? eEffectBinding_RenderTargetAcquire : eEffectBinding_RenderTarget;
    entry.mViewParams = mipSlice;
    entry.mValue = static_cast<uint64_t>(static_cast<uint32_t>(targetId));
}

bool PostEffectBindingTable::IsBound(int32_t type) const
{
    return type >= kEffectFirstTextureType && type < kEffectParameterTypeCount &&
           mEntries[type - kEffectFirstTextureType].mBinding != 0;
}

bool AddPostEffectBindings(DrawParameters& parameters, LinearHeap& heap, const PostEffectBindingTable& table)
{
    EffectParameterMask mask;
    AddDefaultTextureTypes(table.mEntries, mask);
    bool empty = true;
    for (uint32_t word : mask.mWords)
        empty = empty && word == 0;
    if (empty)
        return true;
    EffectParameterGroup* group = parameters.AddGroup(heap, mask);
    if (group == nullptr)
        return false;
    group->SetDefaultTextures(table.mEntries);
    return true;
}
