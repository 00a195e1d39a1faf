// The GPU preparation of one mesh instance for one frame: the level of detail, the instance's
// vertex states on first use, the compute work of the frame (line vertices with their indirect
// records, shadow-caster culling, compute skinning), the bone and local-transform matrices, the
// lightmaps, and then the draws of every batch of the level (RenderObject_MeshDraws.cpp).

#include <cstring>
#include <new>

#include "core/diag/Diagnostics.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "mesh/CPUSkinningJob.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "render/DynamicDrawData.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/materials/QXMaterialData.h"
#include "scene/Scene.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/RenderFrameBuild.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr int32_t kBufferObjectType = 3;
constexpr int32_t kBufferSkinningType = 8;
constexpr int32_t kBufferMeshType = 21;
constexpr int32_t kSkinningBufferType = 30;
constexpr int32_t kBuffer0VertexInType = 31;
constexpr int32_t kBuffer1VertexInType = 32;
constexpr int32_t kBufferVertexOutType = 33;
constexpr int32_t kBufferMeshBoundsType = 34;
constexpr int32_t kBufferIndicesType = 35;
constexpr int32_t kBufferIndirectArgsType = 36;
constexpr int32_t kBufferStartInstanceType = 37;
constexpr int32_t kPrepareLightMap0Type = 85;
constexpr int32_t kEffectApplySkinning = 109;
constexpr int32_t kEffectClearIndirectDraw = 111;
constexpr int32_t kEffectCullShadowCasters = 116;
constexpr uint32_t kMeshFlagSkinned = 0x1;
constexpr uint32_t kMeshFlagComputeSkinning = 0x20;
constexpr uint32_t kMaterialLines = 0x800;
constexpr int32_t kLineVertexKind = 13;
constexpr uint32_t kMeshWordCount = 20;

const char* NameOf(const Symbol& name)
{
    const char* text = name.AsString();
    return text != nullptr ? text : "";
}

bool ComputeAtLevel0()
{
    return RenderFeatures::GetCapability7AtLevel0();
}

// A parameter group for the types on the heap; null without memory.
EffectParameterGroup* NewGroup(LinearHeap& heap, std::initializer_list<int32_t> types)
{
    EffectParameterMask mask;
    for (int32_t type : types)
        mask.Set(type);
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup)), 8);
    if (memory == nullptr)
        return nullptr;
    auto* group = new (memory) EffectParameterGroup;
    return group->Init(heap, mask) ? group : nullptr;
}

// The buffer and byte offset of an attribute of the state, or null.
QXGFXBuffer* AttributeBuffer(const QXGFXVertexState& state, int32_t kind, uint32_t index, uint32_t* offset)
{
    const int32_t slot = state.FindAttribute(kind, index);
    if (slot < 0)
        return nullptr;
    const GFXPlatformAttributeParams& attribute = state.mAttributes[slot];
    if (offset != nullptr)
        *offset = attribute.mBufferOffset;
    return attribute.mBufferIndex < kGFXMaxVertexBuffers ? state.mpVertexBuffer[attribute.mBufferIndex] : nullptr;
}

// The position buffer of a compute-skinned mesh interleaves, per vertex: the position (3 floats, byte
// 0), four blend weights (unsigned 16-bit normalised, byte 12), four blend indices into bone palette
// 0 (unsigned bytes, byte 20), then one normal vector of four unsigned bytes per optional output
// stream (normal, tangent, second normal, in that order, from byte 24). "CS_ApplySkinning" reads
// exactly this; a mesh whose vertex state says otherwise is skinned in the vertex shader instead.
constexpr uint32_t kComputeSkinningNormalsOffset = 24;
const char* CheckComputeSkinningSource(const QXGFXVertexState& state, const QXGFXBuffer& input, uint32_t streams)
{
    constexpr uint32_t kRawResource = eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw;
    if ((input.mBufferUsage & kRawResource) != kRawResource)
        return "its position buffer cannot be read as a raw shader resource";
    struct Expected
    {
        int32_t kind;
        uint32_t index;
        int32_t format;
        uint32_t offset;
    };
    Expected expected[6] = {{eGFXPlatformAttribute_Position, 0, 3, 0},
                            {eGFXPlatformAttribute_BlendWeight, 0, 26, 12},
                            {eGFXPlatformAttribute_BlendIndices, 0, 32, 20}};
    uint32_t count = 3;
    const Expected normals[3] = {{eGFXPlatformAttribute_Normal, 0, 38, 0},
                                 {eGFXPlatformAttribute_Tangent, 0, 38, 0},
                                 {eGFXPlatformAttribute_Normal, 1, 38, 0}};
    for (int32_t bit = 3; bit <= 5; ++bit)
        if ((streams >> bit & 1u) != 0)
        {
            expected[count] = normals[bit - 3];
            expected[count].offset = kComputeSkinningNormalsOffset + 4u * (count - 3);
            ++count;
        }
    if (input.mStride != kComputeSkinningNormalsOffset + 4u * (count - 3))
        return "its position buffer's stride is not that of its streams";
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t slot = state.FindAttribute(expected[i].kind, expected[i].index);
        if (slot < 0)
            return "an attribute the skinning reads is missing";
        const GFXPlatformAttributeParams& attribute = state.mAttributes[slot];
        if (attribute.mBufferIndex >= kGFXMaxVertexBuffers || state.mpVertexBuffer[attribute.mBufferIndex] != &input ||
            attribute.mFormat != expected[i].format || attribute.mBufferOffset != expected[i].offset)
            return "an attribute the skinning reads lies elsewhere in the vertex or in another format";
    }
    return nullptr;
}
} // namespace

void RenderObject_Mesh::PrepareGPU(const RenderContext& context, const Symbol&, MeshInstance& instance,
                                   MeshObjectDrawRecord& drawRecord, MeshViewContext* pViews, int32_t viewCount,
                                   SkeletonInstance* pSkeleton, const MeshLODProjection& projection)
{
    if (!instance.mbVisible || context.mpGraph == nullptr)
        return;
    D3DMesh* mesh = instance.mhD3DMesh.IsLoaded() ? instance.mhD3DMesh.GetObject() : nullptr;
    if (mesh == nullptr || mesh->mMeshData.mLODs.GetSize() == 0)
        return;
    QXMeshData& meshData = mesh->mMeshData;
    const int32_t lodIndex = ChooseMeshLOD(meshData, projection, mLODScale, GetGlobalLODScale(), mLODBias);
    if (lodIndex < 0)
        return;
    const QXMeshLOD& lod = meshData.mLODs[lodIndex];
    RenderFrameUpdateList* updates = context.mpGraph->GetUpdateList();
    if (instance.mVertexStates.GetSize() == 0)
        CreateVertexStates(instance, updates, meshData);
    // Mesh data that names records it does not have draws nothing of that level, told once.
    if (lodIndex >= instance.mLODs.GetSize() ||
        lod.mVertexStateIndex >= static_cast<uint32_t>(instance.mVertexStates.GetSize()) ||
        !instance.mVertexStates[static_cast<int32_t>(lod.mVertexStateIndex)].mpVertexState)
    {
        if (!mbReportedBadMeshData)
            EngineLog(LogLevel::Ordinary, "Render",
                      "mesh \"%s\": level %d names a vertex state or level record it lacks; not drawn",
                      NameOf(instance.mhD3DMesh.GetObjectName()), lodIndex);
        mbReportedBadMeshData = true;
        return;
    }
    MeshLODInstance& lodInstance = instance.mLODs[lodIndex];
    MeshVertexStateInstance& vertexState = instance.mVertexStates[static_cast<int32_t>(lod.mVertexStateIndex)];
    QXGFXVertexState& state = *vertexState.mpVertexState;
    const bool skinned = (meshData.mFlags.mFlags & kMeshFlagSkinned) != 0;
    const bool cpuSkinned = skinned && pSkeleton != nullptr && meshData.mpCPUSkinningData;
    LinearHeap& heap = context.mpGraph->GetHeap();

    // The scratch records: the thread's temporary buffer, else the frame heap.
    if (viewCount < 0)
        viewCount = 0;
    const uint32_t mark = ThreadTempGetMark();
    const size_t scratchBytes = sizeof(MeshViewScratch) * static_cast<size_t>(viewCount > 0 ? viewCount : 1);
    void* scratchMemory = ThreadTempAlloc(scratchBytes, alignof(MeshViewScratch));
    if (scratchMemory == nullptr)
        scratchMemory = heap.Alloc(static_cast<int32_t>(scratchBytes), alignof(MeshViewScratch));
    if (scratchMemory == nullptr)
        return;
    auto* scratch = static_cast<MeshViewScratch*>(scratchMemory);
    for (int32_t v = 0; v < viewCount; ++v)
        new (&scratch[v]) MeshViewScratch;
    instance.mbLinesPrepared = false;

    const int32_t batchCount0 = lod.mBatches[0].GetSize();
    GFXTransientFrameLists* pools = updates != nullptr ? GetTransientFrameLists(*updates) : nullptr;

    // ---- line vertices ----
    const bool sceneLines = mpScene != nullptr && mpScene->IsNPRLinesActive() &&
                            RenderFeatures::GetQualityLevel() == 0 &&
                            RenderFeatures::IsEnabled(eRenderFeature_NPRLines) && ComputeAtLevel0();
    if ((instance.mMaterialFlags & kMaterialLines) != 0 && sceneLines && pools != nullptr && batchCount0 > 0)
    {
        const float sceneFalloff = mpScene->mNPRLinesAlphaFalloff;
        const float lineDistance =
            sceneFalloff + (mNPRLineAlphaFalloff - sceneFalloff) * mNPRLineAlphaFalloffBiasOverride;
        QXGFXBuffer* position = instance.mpSkinningOutputBuffer
                                    ? static_cast<QXGFXBuffer*>(instance.mpSkinningOutputBuffer.Get())
                                    : AttributeBuffer(state, eGFXPlatformAttribute_Position, 0, nullptr);
        QXGFXBuffer* lineSource = nullptr;
        const int32_t lineSources[4][2] = {{6, 0}, {6, 1}, {5, 0}, {5, 1}};
        for (const auto& s : lineSources)
            if (lineSource == nullptr)
                lineSource = AttributeBuffer(state, s[0], static_cast<uint32_t>(s[1]), nullptr);
        FrameDynamicDraws* lineVertices = nullptr;
        if (position != nullptr && lineSource != nullptr)
            for (int32_t v = 0; v < viewCount; ++v)
            {
                RenderView* view = pViews[v].mpView;
                const int32_t kind = view != nullptr ? view->mParams.mViewKind : -1;
                if ((kind != 0 && kind != 5 && kind != 6) ||
                    pViews[v].mDistance - meshData.mBoundingSphere.mRadius > lineDistance)
                    continue;
                TransientBufferRequest request;
                request.mBufferFormat = 8;
                request.mMode = 2;
                request.mBufferUsage = 0x50;
                request.mCount = 5u * static_cast<uint32_t>(batchCount0);
                TransientBufferResult indirect;
                if (!AcquireTransientBuffer(*pools, *updates, request, indirect) || indirect.mpBuffer == nullptr)
                    continue;
                MeshViewScratch& s = scratch[v];
                s.mpIndirectArgs = indirect.mpBuffer;
                s.mpLineGroups = static_cast<EffectParameterGroup**>(
                    heap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup*) * batchCount0), 8));
                s.mpLineVertices = static_cast<QXGFXVertexState**>(
                    heap.Alloc(static_cast<int32_t>(sizeof(QXGFXVertexState*) * batchCount0), 8));
                if (s.mpLineGroups == nullptr || s.mpLineVertices == nullptr)
                {
                    s.mpIndirectArgs = nullptr;
                    continue;
                }
                for (int32_t b = 0; b < batchCount0; ++b)
                {
                    s.mpLineGroups[b] = nullptr;
                    s.mpLineVertices[b] = nullptr;
                    const QXMeshBatch& batch = lod.mBatches[0][b];
                    QXMaterialInstance* material = FindBatchMaterialInstance(instance, batch.mMaterialIndex);
                    const int32_t multiplier =
                        material != nullptr ? GetMeshLineVertexMultiplier(material->mFlags, material->mMaterialPasses)
                                            : 18;
                    DynamicDrawRequest vertices;
                    vertices.mpDescs =
                        reinterpret_cast<const GFXPlatformVertexAttributeDesc*>(lodInstance.mLineVertexLayout);
                    vertices.mDescCount = static_cast<uint32_t>(lodInstance.mLineVertexAttributeCount);
                    vertices.mLayoutKey = static_cast<int32_t>(lodInstance.mLineVertexAttributeHash);
                    vertices.mVertexCount = static_cast<uint32_t>(multiplier) * batch.mNumPrimitives;
                    vertices.mGPUWritten = 1;
                    vertices.mMemoryCategory = static_cast<uint32_t>(kLineVertexKind);
                    DynamicDrawResult allocated;
                    if (lineVertices == nullptr && DynamicDrawData::Exists())
                        lineVertices = heap.New<FrameDynamicDraws>(8);
                    if (vertices.mDescCount == 0 || lineVertices == nullptr ||
                        !DynamicDrawData::Allocate(lineVertices->mList, *updates, vertices, allocated))
                        continue;
                    s.mpLineVertices[b] = allocated.mpVertexState;
                    EffectParameterGroup* group =
                        NewGroup(heap, {kBufferMeshType, kBuffer0VertexInType, kBuffer1VertexInType,
                                        kBufferVertexOutType, kBufferIndicesType, kBufferIndirectArgsType});
                    if (group == nullptr)
                        continue;
                    group->SetResourceBuffer(kBufferIndicesType, state.mpIndexBuffer[0]);
                    group->SetResourceBuffer(kBufferVertexOutType, allocated.mpVertexBuffer);
                    group->SetResourceBuffer(kBufferIndirectArgsType, s.mpIndirectArgs);
                    group->SetResourceBuffer(kBuffer0VertexInType, position);
                    group->SetResourceBuffer(kBuffer1VertexInType, lineSource);
                    if (auto* words =
                            static_cast<uint32_t*>(group->AllocateUniformBuffer(*updates, kBufferMeshType, 0)))
                    {
                        std::memset(words, 0, kMeshWordCount * sizeof(uint32_t));
                        words[0] = position->mCount;
                        words[2] = static_cast<uint32_t>(instance.mSkinnedStreamCount);
                        words[3] = position->mStride;
                        words[4] = allocated.mVertexStride;
                        words[5] = lineSource->mStride;
                        const int32_t offsets[7][2] = {{1, 0}, {2, 0}, {1, 1}, {6, 0}, {6, 1}, {5, 0}, {5, 1}};
                        for (int32_t o = 0; o < 7; ++o)
                        {
                            uint32_t offset = 0;
                            if (AttributeBuffer(state, offsets[o][0], static_cast<uint32_t>(offsets[o][1]), &offset) !=
                                nullptr)
                                words[6 + o] = offset;
                            words[13 + o] = static_cast<uint32_t>(instance.mLineParams[o]);
                        }
                    }
                    group->MarkResourcesUsed(*updates);
                    s.mpLineGroups[b] = group;
                }
                instance.mbLinesPrepared = true;

                // The indirect records start empty each frame: one clear per view with a compute pass.
                QXEffectProgram* clear = QXEffectCache::GetProgram(updates, static_cast<int32_t>(context.mFrameNumber),
                                                                   kEffectClearIndirectDraw, 0, 0, -1);
                EffectParameterGroup* clearGroup = NewGroup(heap, {kBufferIndirectArgsType});
                if (clear == nullptr || clearGroup == nullptr)
                    continue;
                clearGroup->SetResourceBuffer(kBufferIndirectArgsType, s.mpIndirectArgs);
                DrawParameters clearParameters;
                clearParameters.AddGroup2(heap, clearGroup);
                for (int32_t w = 0; w < viewCount; ++w)
                    if (pViews[w].mpView != nullptr && (pViews[w].mpView->mPassTypeBits[0] & 0x4000) != 0)
                        if (DispatchCall* dispatch = pViews[w].mpView->AddDispatchInPass3(clearParameters))
                        {
                            dispatch->mpProgramSet = clear;
                            dispatch->mThreadCounts[0] = static_cast<uint32_t>(batchCount0);
                        }
            }
    }

    // ---- shadow views: start instances for every batch of the shadow set, culled on the GPU
    // where the device computes ----
    const int32_t batchCount1 = lod.mBatches[1].GetSize();
    auto* batchBounds = static_cast<QXGFXBuffer*>(lodInstance.mBatchBuffers[1].Get());
    const bool cullShadows =
        RenderFeatures::IsEnabled(eRenderFeature_ComputeCullShadows) && ComputeAtLevel0() && batchBounds != nullptr;
    if (pools != nullptr && batchCount1 > 0)
        for (int32_t v = 0; v < viewCount; ++v)
        {
            RenderView* view = pViews[v].mpView;
            const int32_t kind = view != nullptr ? view->mParams.mViewKind : -1;
            if (kind != 2 && kind != 4)
                continue;
            TransientBufferRequest request;
            request.mBufferFormat = 8;
            request.mMode = cullShadows ? 2 : 1;
            request.mBufferUsage = cullShadows ? 24 : 8;
            request.mCount = static_cast<uint32_t>(batchCount1);
            TransientBufferResult start;
            if (!AcquireTransientBuffer(*pools, *updates, request, start) || start.mpBuffer == nullptr)
                continue;
            if (start.mpData != nullptr)
                std::memset(start.mpData, 0, sizeof(uint32_t) * static_cast<size_t>(batchCount1));
            MeshViewScratch& s = scratch[v];
            s.mpStartInstances = start.mpBuffer;
            if (EffectParameterGroup* group = NewGroup(heap, {kBufferStartInstanceType}))
            {
                group->SetResourceBuffer(kBufferStartInstanceType, start.mpBuffer);
                s.mpStartInstanceGroup = group;
            }
            if (!cullShadows)
                continue;
            TransientBufferRequest indirectRequest;
            indirectRequest.mBufferFormat = 8;
            indirectRequest.mMode = 2;
            indirectRequest.mBufferUsage = 0x50;
            indirectRequest.mCount = 5u * static_cast<uint32_t>(batchCount1);
            TransientBufferResult indirect;
            if (!AcquireTransientBuffer(*pools, *updates, indirectRequest, indirect) || indirect.mpBuffer == nullptr)
                continue;
            QXEffectProgram* program = QXEffectCache::GetProgram(updates, static_cast<int32_t>(context.mFrameNumber),
                                                                 kEffectCullShadowCasters, 0, 0, -1);
            EffectParameterGroup* group = NewGroup(
                heap, {kBufferObjectType, kBufferMeshBoundsType, kBufferIndirectArgsType, kBufferStartInstanceType});
            if (program == nullptr || group == nullptr)
                continue;
            if (mpObjectUniformBuffer)
                group->SetBuffer(kBufferObjectType, static_cast<QXEffectParameterBuffer*>(mpObjectUniformBuffer.Get()),
                                 0);
            group->SetResourceBuffer(kBufferMeshBoundsType, batchBounds);
            group->SetResourceBuffer(kBufferIndirectArgsType, indirect.mpBuffer);
            group->SetResourceBuffer(kBufferStartInstanceType, start.mpBuffer);
            group->MarkResourcesUsed(*updates);
            // The light environment's parameters first, the culling group newest.
            DrawParameters parameters;
            if (context.mpLightFrameData != nullptr)
                parameters.Merge(heap, context.mpLightFrameData->mParameters);
            parameters.AddGroup2(heap, group);
            if (DispatchCall* dispatch = view->AddDispatchInPass3(parameters))
            {
                dispatch->mpProgramSet = program;
                dispatch->mThreadCounts[0] = static_cast<uint32_t>(batchCount1);
                s.mpShadowIndirectArgs = indirect.mpBuffer;
            }
        }

    // ---- the vertex state, skinning and local transforms ----
    state.Prepare(updates);
    const int32_t paletteCount = instance.mBonePaletteInstances.GetSize();
    EffectParameterGroup** skinningGroups = nullptr;
    if (skinned)
    {
        if (cpuSkinned)
        {
            if (updates != nullptr)
                StartCPUSkinning(*updates, instance, vertexState, pSkeleton);
        }
        else if (paletteCount > 0)
        {
            skinningGroups = static_cast<EffectParameterGroup**>(
                heap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup*) * paletteCount), 8));
            if (skinningGroups != nullptr)
            {
                for (int32_t i = 0; i < paletteCount; ++i)
                    skinningGroups[i] = nullptr;
                DispatchSkinning(context, instance, skinningGroups, pSkeleton);
            }
        }
        for (int32_t v = 0; v < viewCount; ++v)
            scratch[v].mpSkinningGroups = skinningGroups;
    }
    UploadLocalTransforms(context, meshData, scratch, pViews, viewCount);

    // ---- lightmaps ----
    EffectParameterGroup* lightmapGroup = nullptr;
    if (mbProgramsLightmapped && instance.mbHasLightmap)
    {
        const int32_t count = mQualityLevel != 0 ? 3 : 2;
        QXTexture* textures[3] = {};
        bool any = false;
        for (int32_t i = 0; i < count; ++i)
        {
            textures[i] =
                instance.mhLightmapTextures[i].IsLoaded() ? instance.mhLightmapTextures[i].GetObject() : nullptr;
            any = any || textures[i] != nullptr;
        }
        if (any && (lightmapGroup = NewGroup(heap, {kPrepareLightMap0Type, kPrepareLightMap0Type + 1,
                                                    kPrepareLightMap0Type + 2})) != nullptr)
        {
            // A table of no defaults, never written: not cleared on the stack for each object.
            static constexpr DefaultTextureBinding defaults[kDefaultTextureTableSize] = {};
            lightmapGroup->SetDefaultTextures(defaults);
            for (int32_t i = 0; i < count; ++i)
                if (textures[i] != nullptr)
                {
                    lightmapGroup->SetTexture(kPrepareLightMap0Type + i, textures[i], QXTextureViewParams{});
                    textures[i]->RequestResident();
                }
        }
    }

    // ---- the batches ----
    // The level of detail's arguments once; each batch sets only its own.
    MeshBatchDrawArgs args;
    args.mpInstance = &instance;
    args.mpLODInstance = &lodInstance;
    args.mpLOD = &lod;
    args.mpMeshData = &meshData;
    args.mpLightmapGroup = lightmapGroup;
    args.mpDrawRecord = &drawRecord;
    args.mpSkinningGroups = skinningGroups;
    args.mSkinningGroupCount = skinningGroups != nullptr ? paletteCount : 0;
    args.mpScratch = scratch;
    args.mpViews = pViews;
    args.mViewCount = viewCount;
    args.mpSkeleton = pSkeleton;
    for (int32_t setIndex = 0; setIndex < 2; ++setIndex)
    {
        const DCArray<QXMeshBatch>& batches = lod.mBatches[setIndex];
        DCArray<MeshTriangleSetInstance>& sets = lodInstance.mTriangleSets[setIndex];
        args.mSetIndex = setIndex;
        for (int32_t j = 0; j < batches.GetSize() && j < sets.GetSize(); ++j)
        {
            args.mBatchIndex = j;
            args.mpBatch = &batches[j];
            args.mpTriangleSet = &sets[j];
            args.mOrder = j + 2;
            EmitBatchDraws(context, args);
        }
    }
    ThreadTempSetMark(mark);
}

void RenderObject_Mesh::CreateVertexStates(MeshInstance& instance, RenderFrameUpdateList* pUpdateList,
                                           QXMeshData& meshData)
{
    const int32_t count = meshData.mVertexStates.GetSize();
    instance.mVertexStates.Truncate(0);
    for (int32_t i = 0; i < count; ++i)
    {
        MeshVertexStateInstance* slot = instance.mVertexStates.AddDefault();
        if (slot == nullptr)
            return;
        QXGFXVertexState* source = meshData.mVertexStates[i].Get();
        if (source == nullptr)
            continue;
        Ptr<QXGFXVertexState> state(QXGFXVertexState::CreateDerived(source));
        if (!state)
            continue;
        // The CPU skinning writes its positions (and normals) into a buffer of the first state.
        if (meshData.mpCPUSkinningData && i == 0)
            CreateCPUSkinningVertexState(instance.mCPUSkinning, *state, meshData.mVertexCount,
                                         *meshData.mpCPUSkinningData);
        const bool computeFlag = (meshData.mFlags.mFlags & kMeshFlagComputeSkinning) != 0;
        if (!meshData.mpCPUSkinningData && computeFlag && ComputeAtLevel0() && !instance.mpSkinningOutputBuffer)
        {
            QXGFXBuffer* input = AttributeBuffer(*state, eGFXPlatformAttribute_Position, 0, nullptr);
            const char* unfit = input != nullptr
                                    ? CheckComputeSkinningSource(*state, *input, meshData.mVertexStreams.mWords[0])
                                    : "it has no position buffer";
            if (unfit != nullptr)
            {
                if (!mbReportedBadMeshData)
                    EngineLog(LogLevel::Ordinary, "Render", "mesh \"%s\": not skinned in a compute program: %s",
                              NameOf(instance.mhD3DMesh.GetObjectName()), unfit);
                mbReportedBadMeshData = true;
            }
            else
            {
                GFXPlatformVertexAttributeDesc descs[4] = {{3, 6, 7}};
                uint32_t descCount = 1;
                const uint32_t streams = meshData.mVertexStreams.mWords[0];
                const uint32_t optional[3][3] = {{37, 1, 0}, {37, 2, 0}, {37, 1, 1}};
                for (int32_t bit = 3; bit <= 5; ++bit)
                    if ((streams >> bit & 1u) != 0)
                    {
                        const uint32_t* d = optional[bit - 3];
                        descs[descCount++] = {d[0], d[1], d[2]};
                    }
                // Written by the GPU only; drawn from, and bound raw to the skinning's unordered access.
                QXGFXBuffer* output = state->AddVertexBuffer(input->mCount, descs, descCount, 1, false);
                if (output != nullptr)
                {
                    output->mBufferUsage |=
                        eGFXBufferUsage_ShaderResource | eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw;
                    instance.mpSkinningSourceBuffer = input;
                    instance.mpSkinningOutputBuffer = output;
                    instance.mSkinnedStreamCount = static_cast<int32_t>(descCount) - 1;
                    SetMeshBufferDebugName(output, "%.40s CS Skinning Out", NameOf(mName));
                    if (pUpdateList != nullptr)
                        pUpdateList->AddBufferDependency(output);
                }
            }
        }
        // Shaders that read a second normal read the first.
        if (!computeFlag)
            state->CopyAttribute(eGFXPlatformAttribute_Normal, 0, eGFXPlatformAttribute_Normal, 1);
        slot->mpVertexState = state;
    }
}

void RenderObject_Mesh::DispatchSkinning(const RenderContext& context, MeshInstance& instance,
                                         EffectParameterGroup** pSkinningGroups, SkeletonInstance* pSkeleton)
{
    const int32_t paletteCount = instance.mBonePaletteInstances.GetSize();
    if (paletteCount == 0 || context.mpGraph == nullptr)
        return;
    RenderFrameUpdateList* updates = context.mpGraph->GetUpdateList();
    LinearHeap& heap = context.mpGraph->GetHeap();
    const Matrix4* matrices = pSkeleton != nullptr ? pSkeleton->GetSkinningMatrices() : nullptr;
    const int32_t matrixCount = matrices != nullptr ? pSkeleton->GetJointCount() : 0;

    auto fillBoneBuffer = [&](MeshBonePaletteInstance& palette) -> QXGFXBuffer* {
        auto* buffer = static_cast<QXGFXBuffer*>(palette.mpBoneBuffer.Get());
        const int32_t entries = palette.mBoneIndices.GetSize();
        if (buffer == nullptr || updates == nullptr || entries == 0)
            return nullptr;
        auto* rows =
            static_cast<float*>(updates->UpdateBufferContents(buffer, buffer, 3u * static_cast<uint32_t>(entries)));
        if (rows == nullptr)
            return nullptr;
        PackBoneMatrices(rows, matrices, static_cast<uint32_t>(matrixCount),
                         entries > 0 ? &palette.mBoneIndices[0] : nullptr, static_cast<uint32_t>(entries));
        return buffer;
    };

    if (instance.mpSkinningOutputBuffer && ComputeAtLevel0() && context.mpGlobalComputePass != nullptr)
    {
        QXGFXBuffer* bones = fillBoneBuffer(instance.mBonePaletteInstances[0]);
        auto* input = static_cast<QXGFXBuffer*>(instance.mpSkinningSourceBuffer.Get());
        auto* output = static_cast<QXGFXBuffer*>(instance.mpSkinningOutputBuffer.Get());
        QXEffectProgram* program = QXEffectCache::GetProgram(updates, static_cast<int32_t>(context.mFrameNumber),
                                                             kEffectApplySkinning, 0, 0, -1);
        EffectParameterGroup* group = NewGroup(heap, {kBufferObjectType, kBufferMeshType, kBuffer0VertexInType,
                                                      kBufferVertexOutType, kSkinningBufferType});
        if (bones == nullptr || input == nullptr || program == nullptr || group == nullptr || updates == nullptr)
            return;
        if (mpObjectUniformBuffer)
            group->SetBuffer(kBufferObjectType, static_cast<QXEffectParameterBuffer*>(mpObjectUniformBuffer.Get()), 0);
        group->SetResourceBuffer(kBuffer0VertexInType, input);
        group->SetResourceBuffer(kBufferVertexOutType, output);
        group->SetResourceBuffer(kSkinningBufferType, bones);
        if (auto* words = static_cast<uint32_t*>(group->AllocateUniformBuffer(*updates, kBufferMeshType, 0)))
        {
            std::memset(words, 0, kMeshWordCount * sizeof(uint32_t));
            words[0] = words[1] = output->mCount;
            words[2] = static_cast<uint32_t>(instance.mSkinnedStreamCount);
            words[3] = input->mStride;
            words[4] = output->mStride;
        }
        DispatchCall* dispatch = context.mpGlobalComputePass->NewDispatch();
        if (dispatch == nullptr)
            return;
        dispatch->mParameters.AddGroup2(heap, group);
        dispatch->mpProgramSet = program;
        dispatch->mThreadCounts[0] = input->mCount;
        input->SetLastUsedFrame(context.mFrameNumber);
        output->SetLastUsedFrame(context.mFrameNumber);
        return;
    }

    for (int32_t i = 0; i < paletteCount; ++i)
    {
        MeshBonePaletteInstance& palette = instance.mBonePaletteInstances[i];
        if (QXGFXBuffer* bones = fillBoneBuffer(palette))
        {
            if (EffectParameterGroup* group = NewGroup(heap, {kSkinningBufferType}))
            {
                group->SetResourceBuffer(kSkinningBufferType, bones);
                pSkinningGroups[i] = group;
            }
            continue;
        }
        const int32_t entries = palette.mBoneIndices.GetSize();
        EffectParameterGroup* group = NewGroup(heap, {kBufferSkinningType});
        if (group == nullptr || updates == nullptr || entries == 0)
            continue;
        if (auto* rows = static_cast<float*>(
                group->AllocateUniformBuffer(*updates, kBufferSkinningType, 12u * static_cast<uint32_t>(entries))))
            PackBoneMatrices(rows, matrices, static_cast<uint32_t>(matrixCount),
                             entries > 0 ? &palette.mBoneIndices[0] : nullptr, static_cast<uint32_t>(entries));
        pSkinningGroups[i] = group;
    }
}

void RenderObject_Mesh::SetupBonePalettes(MeshInstance& instance, const Handle<Skeleton>& hSkeleton)
{
    if (hSkeleton == instance.mhBoneMapSkeleton)
        return;
    Skeleton* skeleton = hSkeleton.IsLoaded() ? hSkeleton.GetObject() : nullptr;
    D3DMesh* mesh = instance.mhD3DMesh.IsLoaded() ? instance.mhD3DMesh.GetObject() : nullptr;
    if (skeleton == nullptr || mesh == nullptr)
        return;
    const QXMeshData& meshData = mesh->mMeshData;
    auto jointOf = [skeleton](const Symbol& name) {
        for (int32_t e = 0; e < skeleton->GetEntryCount(); ++e)
            if (skeleton->GetEntry(e).mJointName == name)
                return e;
        return -1;
    };
    auto fill = [&](DCArray<int32_t>& map, const DCArray<QXMeshBonePaletteEntry>& palette) {
        map.Truncate(0);
        for (int32_t e = 0; e < palette.GetSize(); ++e)
            map.Push(jointOf(palette[e].mBoneName));
    };
    if (meshData.mpCPUSkinningData)
    {
        if (meshData.mBonePalettes.GetSize() > 0)
            fill(instance.mCPUSkinning.mBoneMap, meshData.mBonePalettes[0]);
        else
            instance.mCPUSkinning.mBoneMap.Truncate(0);
    }
    else
    {
        instance.mBonePaletteInstances.Truncate(0);
        for (int32_t p = 0; p < meshData.mBonePalettes.GetSize(); ++p)
        {
            MeshBonePaletteInstance* palette = instance.mBonePaletteInstances.AddDefault();
            if (palette == nullptr)
                break;
            const DCArray<QXMeshBonePaletteEntry>& entries = meshData.mBonePalettes[p];
            if (RenderDevice::HasCapability(3) && entries.GetSize() > 0)
            {
                palette->mpBoneBuffer = CreateGFXBuffer(8, 3u * static_cast<uint32_t>(entries.GetSize()), 4, 2);
                SetMeshBufferDebugName(palette->mpBoneBuffer.Get(), "%s BoneBuffer", NameOf(mName));
            }
            fill(palette->mBoneIndices, entries);
        }
    }
    instance.mhBoneMapSkeleton = hSkeleton;
}

void RenderObject_Mesh::UploadLocalTransforms(const RenderContext& context, const QXMeshData& meshData,
                                              MeshViewScratch* pScratch, MeshViewContext* pViews, int32_t viewCount)
{
    const int32_t paletteCount = meshData.mLocalTransformPalettes.GetSize();
    if (paletteCount == 0 || context.mpGraph == nullptr || pScratch == nullptr)
        return;
    RenderFrameUpdateList* updates = context.mpGraph->GetUpdateList();
    LinearHeap& heap = context.mpGraph->GetHeap();
    if (updates == nullptr)
        return;

    // Palette space: the object's scale, rotation and translation, out of the world matrix, and
    // the combined axis scale taken back out.
    Matrix4 uniform;
    uniform.FromUniformScale(mObjectScale);
    Matrix4 rotationTranslation;
    rotationTranslation.FromScaleRotationTranslation(Vector3(1.0f, 1.0f, 1.0f), mTransform.mRot, mTransform.mTrans);
    const Vector3 inverse = GetMeshInverseAxisScale(mScale);
    Matrix4 inverseAxis;
    inverseAxis.FromScale(inverse.x, inverse.y, inverse.z);
    const Matrix4 toPalette = uniform * rotationTranslation * mInverseWorldMatrix * inverseAxis;

    const uint32_t facingFlags = meshData.mFlags.mFlags & 0xE;
    for (int32_t v = 0; v < viewCount; ++v)
    {
        auto** groups = static_cast<EffectParameterGroup**>(
            heap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup*) * paletteCount), 8));
        pScratch[v].mpLocalTransformGroups = groups;
        if (groups == nullptr)
            continue;
        // The camera-facing matrices of this view, from its camera's world matrix.
        Matrix4 facing[3];
        const RenderView* view = pViews != nullptr ? pViews[v].mpView : nullptr;
        const bool hasCamera = facingFlags != 0 && view != nullptr && view->mParams.mpCamera != nullptr;
        if (hasCamera)
        {
            Matrix4 cameraWorld;
            Matrix4::GetInverse(view->mParams.mpCamera->mView, cameraWorld);
            BuildMeshCameraFacing(cameraWorld, mTransform.mRot, mAxisScale, facing);
        }
        for (int32_t p = 0; p < paletteCount; ++p)
        {
            groups[p] = nullptr;
            const DCArray<QXMeshLocalTransformEntry>& palette = meshData.mLocalTransformPalettes[p];
            const int32_t entries = palette.GetSize();
            EffectParameterGroup* group = NewGroup(heap, {kBufferSkinningType});
            if (group == nullptr || entries == 0)
                continue;
            auto* rows = static_cast<float*>(
                group->AllocateUniformBuffer(*updates, kBufferSkinningType, 12u * static_cast<uint32_t>(entries)));
            if (rows == nullptr)
                continue;
            for (int32_t e = 0; e < entries; ++e)
            {
                const QXMeshLocalTransformEntry& entry = palette[e];
                const int32_t type = entry.mCameraFacingType;
                // Types 1 to 3 need the facing their mesh flag (2, 4, 8) asks for.
                Matrix4 local;
                if (hasCamera && type >= 1 && type <= 3 && (facingFlags & (2u << (type - 1))) != 0)
                {
                    local = facing[type - 1];
                    const Vector3 offset = RotateVector(entry.mTransform.mTrans, mTransform.mRot);
                    local.m[3][0] = offset.x;
                    local.m[3][1] = offset.y;
                    local.m[3][2] = offset.z;
                }
                else
                    local.FromScaleRotationTranslation(Vector3(1.0f, 1.0f, 1.0f), entry.mTransform.mRot,
                                                       entry.mTransform.mTrans);
                PackBoneMatrix(rows + 12 * e, 0, local * toPalette);
            }
            groups[p] = group;
        }
    }
}

void RenderObject_Mesh::ResolvePrograms(int32_t effectQuality, bool lightmapped)
{
    mProgramPassMask = 0;
    for (int32_t m = 0; m < mMeshInstanceList.GetSize(); ++m)
    {
        MeshInstance& instance = mMeshInstanceList[m];
        D3DMesh* mesh = instance.mhD3DMesh.IsLoaded() ? instance.mhD3DMesh.GetObject() : nullptr;
        if (mesh == nullptr)
            continue;
        const QXMeshData& meshData = mesh->mMeshData;
        uint32_t passMask = 0;
        bool ok = true;
        for (int32_t l = 0; l < meshData.mLODs.GetSize() && l < instance.mLODs.GetSize() && ok; ++l)
            for (int32_t s = 0; s < 2 && ok; ++s)
            {
                const DCArray<QXMeshBatch>& batches = meshData.mLODs[l].mBatches[s];
                DCArray<MeshTriangleSetInstance>& sets = instance.mLODs[l].mTriangleSets[s];
                for (int32_t b = 0; b < batches.GetSize() && b < sets.GetSize() && ok; ++b)
                    ok = ResolveTriangleSetPrograms(instance, sets[b], meshData, batches[b],
                                                    FindBatchMaterialInstance(instance, batches[b].mMaterialIndex),
                                                    effectQuality, lightmapped, passMask);
            }
        mProgramPassMask |= passMask;
    }
    mbProgramsLightmapped = lightmapped;
    ClearRenderDirty(32);
}

bool RenderObject_Mesh::ResolveTriangleSetPrograms(MeshInstance& instance, TriangleSetInstance& set,
                                                   const QXMeshData& meshData, const QXMeshBatch& batch,
                                                   QXMaterialInstance* pMaterial, int32_t effectQuality,
                                                   bool lightmapped, uint32_t& passMask)
{
    for (const QXEffectProgram*& program : set.mPassPrograms)
        program = nullptr;
    if (pMaterial == nullptr || pMaterial->mpMaterialData == nullptr)
        return true;
    uint32_t bits = 0;
    meshData.GetBatchFeatureBits(bits, batch);
    StaticFeatureSet key = bits;
    if (lightmapped && (meshData.mVertexStreams.mWords[0] & 0x40) != 0 && instance.mbHasLightmap)
        key |= 0x10;
    key = EffectFeatureKey::Resolve(key, effectQuality);
    set.mBatchData0 = static_cast<uint32_t>(key);
    set.mBatchData1 = static_cast<uint32_t>(key >> 32);

    const int32_t variant = RenderFeatures::GetQualityLevel() == 0 ? 0 : 1;
    const QXMaterialCompiledData& compiled = pMaterial->mpMaterialData->mCompiled[variant];
    const int32_t blendClass = GetMeshBlendModeClass(pMaterial->mAppliedBlendMode);
    QXEffectCache* cache = QXEffectCache::Get();
    bool ok = true;
    for (int32_t i = 0; i < compiled.mPasses.GetSize(); ++i)
    {
        const QXMaterialPassData& pass = compiled.mPasses[i];
        const int32_t p = pass.mPassType;
        if (p < 0 || p >= MeshTriangleSetInstance::kPassCount || pass.mBlendMode != blendClass)
            continue;
        if (p == eMeshSlot_ShadowCaster && (pMaterial->mFlags & QXMaterialInstance::kFlagCastsShadows) == 0)
            continue;
        const int32_t effectType = GetMeshPassEffectType(p);
        QXEffectVariantSet* variantSet =
            effectType >= 0 ? QXEffectCache::LookupVariantSet(effectType, key, pass.mMaterialCrc, effectQuality)
                            : nullptr;
        QXEffectProgram* program =
            cache != nullptr && variantSet != nullptr ? cache->FindProgramInSet(variantSet, 0, false) : nullptr;
        set.mPassPrograms[p] = program;
        passMask |= 1u << p;
        ok = ok && program != nullptr;
    }
    return ok;
}
