// A steady frame's batch draws: 500 mesh objects of 8 opaque batches each, drawn into a camera view
// and a viewport view (a depth pre-pass and a main draw per batch and view: 16,000 records), through
// RenderObject_Mesh::EmitBatchDraws (material lookup, view selection, the draw plan, keys, state and
// parameter lists), against a hand-written loop that makes the same records with the same keys,
// states and parameter lists straight into the same passes. Both start each round from an empty
// frame heap; neither allocates from the general heap. The "digest" counter of each is taken over
// every record of one more frame made after the timed ones: equal digests, the same records.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshStartUp.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/render/RenderFrameBuild.h"

#include "BenchScale.h"

namespace
{
constexpr int32_t kMeshBatchDrawsFrame = 3;
constexpr int32_t kMeshBatchDrawsBatches = 8;

int32_t ObjectCount()
{
    return static_cast<int32_t>(BenchSize(500));
}

struct MeshBatchDrawsObject
{
    RenderObject_Mesh* mpMesh = nullptr;
    QXMeshData mMeshData;
    QXMeshLOD mLOD;
    MeshObjectDrawRecord mDrawRecord;
};

struct MeshBatchDrawsBench
{
    std::vector<std::unique_ptr<MeshBatchDrawsObject>> mObjects;
    LinearHeap mHeap{0x1000000, -1, eMiscAlloc};
};

MeshBatchDrawsBench& MeshBatchDrawsWorld()
{
    static MeshBatchDrawsBench* sBench = [] {
        StartUpToMesh();
        auto* bench = new MeshBatchDrawsBench();
        for (int32_t o = 0; o < ObjectCount(); ++o)
        {
            auto object = std::make_unique<MeshBatchDrawsObject>();
            object->mpMesh = new RenderObject_Mesh(nullptr);
            QXMaterialInstance* material = object->mpMesh->mMaterialInstances.AddDefault();
            material->mFlags = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
            material->mAppliedBlendMode = 0;
            MeshInstance* instance = object->mpMesh->mMeshInstanceList.AddDefault();
            instance->mMaterialInstanceIndices.Push(0);
            MeshLODInstance* lod = instance->mLODs.AddDefault();
            for (int32_t b = 0; b < kMeshBatchDrawsBatches; ++b)
            {
                QXMeshBatch batch;
                batch.mMaterialIndex = 0;
                batch.mStartIndex = static_cast<uint32_t>(b * 36);
                batch.mNumPrimitives = 12;
                batch.mMaxVertIndex = 24;
                batch.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 0.5f);
                object->mLOD.mBatches[0].Push(batch);
                MeshTriangleSetInstance* set = lod->mTriangleSets[0].AddDefault();
                set->mFlags = 0; // steady: nothing to refresh
            }
            bench->mObjects.push_back(std::move(object));
        }
        return bench;
    }();
    return *sBench;
}

// One round's frame: a fresh graph on the emptied heap, a camera view and a viewport view, each with
// a depth pre-pass and a main pass.
struct MeshBatchDrawsFrame
{
    explicit MeshBatchDrawsFrame(LinearHeap& heap)
        : mUpdates(&heap, nullptr, kMeshBatchDrawsFrame, 0), mGraph(heap, kMeshBatchDrawsFrame, &mUpdates),
          mTargets(heap)
    {
        RenderSceneRecord* record = mGraph.AddEmptySceneRecord();
        const int32_t kinds[2] = {0, 6};
        for (int32_t v = 0; v < 2; ++v)
        {
            RenderViewParams params;
            params.mViewKind = kinds[v];
            RenderView* view = mGraph.AddView(*record, params);
            view->AddPass(RenderPassParams(0), mTargets);
            view->AddPass(RenderPassParams(5), mTargets);
            mViews[v].mpView = view;
            mViews[v].mPassWord = ~0u;
            mViews[v].mDistance = 5.0f + 3.0f * static_cast<float>(v);
        }
        mContext.mpGraph = &mGraph;
        mContext.mFrameNumber = kMeshBatchDrawsFrame;
    }
    RenderFrameUpdateList mUpdates;
    RenderFrameGraph mGraph;
    RenderFrameTargets mTargets;
    MeshViewContext mViews[2];
    RenderContext mContext;
};

// A digest of every record of the frame (pass, key, state words, ranges, program), so that the
// counters show the loops making the same records.
double RecordDigestOf(const MeshBatchDrawsFrame& frame)
{
    uint64_t digest = 0;
    for (const MeshViewContext& view : frame.mViews)
        for (int32_t type : {0, 5})
            for (const DrawCall* d = view.mpView->GetPass(type)->mRecords.mpDraws; d != nullptr; d = d->mpNext)
            {
                uint64_t h = d->mSortKey ^ (uint64_t{d->mRenderState.mData[0]} << 1) ^
                             (uint64_t{d->mRenderState.mData[1]} << 21) ^ (uint64_t{d->mRenderState.mData[2]} << 41) ^
                             (uint64_t{d->mFirst} << 7) ^ (uint64_t{d->mCount} << 29) ^
                             (uint64_t{d->mMinVertex} << 13) ^ (uint64_t{d->mMaxVertex} << 37) ^
                             reinterpret_cast<uintptr_t>(d->mpProgramSet) ^ static_cast<uint64_t>(type);
                h *= 0x9E3779B97F4A7C15ull;
                digest += h ^ (h >> 29);
            }
    return static_cast<double>(digest & 0xFFFFFFFFFFFFull);
}

uint32_t DrawCountOf(const MeshBatchDrawsFrame& frame)
{
    uint32_t count = 0;
    for (const MeshViewContext& view : frame.mViews)
        for (int32_t type : {0, 5})
            count += view.mpView->GetPass(type)->mRecords.mDrawCount;
    return count;
}

void BM_MeshBatchDraws_Engine(benchmark::State& state)
{
    MeshBatchDrawsBench& b = MeshBatchDrawsWorld();
    uint32_t draws = 0;
    double digest = 0.0;
    // The timed rounds, then one more outside the timing whose records the digest reads.
    for (bool last = false; !last && (state.KeepRunning() || (last = true));)
    {
        b.mHeap.Reset();
        MeshBatchDrawsFrame frame(b.mHeap);
        for (const auto& object : b.mObjects)
        {
            MeshInstance& instance = object->mpMesh->mMeshInstanceList[0];
            MeshLODInstance& lod = instance.mLODs[0];
            for (int32_t j = 0; j < kMeshBatchDrawsBatches; ++j)
            {
                MeshBatchDrawArgs args;
                args.mpInstance = &instance;
                args.mpLODInstance = &lod;
                args.mpLOD = &object->mLOD;
                args.mpMeshData = &object->mMeshData;
                args.mBatchIndex = j;
                args.mpBatch = &object->mLOD.mBatches[0][j];
                args.mpTriangleSet = &lod.mTriangleSets[0][j];
                args.mpDrawRecord = &object->mDrawRecord;
                args.mpViews = frame.mViews;
                args.mViewCount = 2;
                args.mOrder = j + 2;
                object->mpMesh->EmitBatchDraws(frame.mContext, args);
            }
        }
        draws = DrawCountOf(frame);
        benchmark::DoNotOptimize(draws);
        if (last)
            digest = RecordDigestOf(frame);
    }
    state.counters["draws"] = draws;
    state.counters["digest"] = digest;
}

void BM_MeshBatchDraws_HandLoop(benchmark::State& state)
{
    MeshBatchDrawsBench& b = MeshBatchDrawsWorld();
    // Opaque main draws set the stencil up at the quality levels that have it (all but 0 and 3).
    const int32_t quality = RenderFeatures::GetQualityLevel();
    const bool stencilSetUp = quality != 0 && quality != 3;
    uint32_t draws = 0;
    double digest = 0.0;
    // The timed rounds, then one more outside the timing whose records the digest reads.
    for (bool last = false; !last && (state.KeepRunning() || (last = true));)
    {
        b.mHeap.Reset();
        MeshBatchDrawsFrame frame(b.mHeap);
        for (const auto& object : b.mObjects)
        {
            RenderObject_Mesh& mesh = *object->mpMesh;
            MeshInstance& instance = mesh.mMeshInstanceList[0];
            MeshLODInstance& lod = instance.mLODs[0];
            const QXMaterialInstance& material = mesh.mMaterialInstances[0];
            const uint64_t geometry = GetMeshGeometrySortId(instance.mhD3DMesh.GetObjectName().GetCRC(), 0);
            for (int32_t j = 0; j < kMeshBatchDrawsBatches; ++j)
            {
                const QXMeshBatch& batch = object->mLOD.mBatches[0][j];
                MeshTriangleSetInstance& set = lod.mTriangleSets[0][j];
                DrawCall draw;
                draw.mRenderState = set.mRenderState;
                draw.SetVertexRange(static_cast<uint16_t>(batch.mMinVertIndex),
                                    static_cast<uint16_t>(batch.mMaxVertIndex));
                draw.SetPrimitiveRange(4, batch.mStartIndex, static_cast<uint16_t>(batch.mNumPrimitives), 1);
                for (MeshViewContext& context : frame.mViews)
                {
                    RenderView& view = *context.mpView;
                    DrawParameters parameters;
                    if (set.mParameters.mpBlock != nullptr)
                        parameters.AddGroupCopy(*view.mpHeap, set.mParameters);
                    if (material.mParameters.mpBlock != nullptr)
                        parameters.AddGroupCopy(*view.mpHeap, material.mParameters);
                    parameters.Merge(*view.mpHeap, object->mDrawRecord.mObjectParameters);
                    const uint32_t flags =
                        (context.mFlags | set.mDrawFlags) & object->mDrawRecord.mDrawMask & material.mFeatureMask;

                    DrawCall* prePass = view.AddDraw(0, draw);
                    prePass->mSortKey = MakeProgramSortKeyFlags(false, mesh.mRenderLayer, false, context.mDistance, 0);
                    prePass->mParameters = parameters;
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_DepthClip, view.mParams.mOptionB);
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_Stencil, 1);
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_StencilPassOp, eRSStencil_Replace);
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_StencilRef, 0);
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_StencilWriteMask, 0x3F);
                    QXRenderStateBlock::SetField(prePass->mRenderState, eRSField_DepthWrite, 1);

                    DrawCall* main = view.AddDraw(5, draw);
                    main->mSortKey = MakeProgramSortKey(0, 0, 1000.0f, 0, geometry);
                    main->mParameters = parameters;
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_DepthClip, view.mParams.mOptionB);
                    if (stencilSetUp)
                    {
                        QXRenderStateBlock::SetField(main->mRenderState, eRSField_StencilFunc, eRSCompare_Always);
                        QXRenderStateBlock::SetField(main->mRenderState, eRSField_Stencil, 1);
                        QXRenderStateBlock::SetField(main->mRenderState, eRSField_StencilPassOp, eRSStencil_Replace);
                        QXRenderStateBlock::SetField(main->mRenderState, eRSField_StencilRef, 0);
                        QXRenderStateBlock::SetField(main->mRenderState, eRSField_StencilWriteMask, 0x3F);
                    }
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_DepthWrite, 0);
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_DepthFunc, eRSCompare_Equal);
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_AlphaTest, 0);
                    benchmark::DoNotOptimize(flags & ~kMeshDrawFlagAlphaTest);
                }
            }
        }
        draws = DrawCountOf(frame);
        benchmark::DoNotOptimize(draws);
        if (last)
            digest = RecordDigestOf(frame);
    }
    state.counters["draws"] = draws;
    state.counters["digest"] = digest;
}

// RequiredFloor: what every batch must decide before its records exist, written out as one bare
// loop over the same objects, each decision read from the same fields as the engine reads them
// and taken inline, each record written straight into its pass: the material through the
// instance's material map (both indices checked) and its visible and set-up bits; the batch's
// light-environment mask; the derived switches (translucent, two-sided, toon outline, shadow,
// glow, alpha depth write, Z3D alpha, linear-depth alpha) and the sort layer; the skip bit of each
// view (the set's pass rule, the light mask, the batch sphere when the view culls); the three
// refresh bits; the template; then per view the pass flags, the pre-pass, main depth write and
// main-pass switches, the draw flags, the parameters, the render-texture and skinning checks,
// and each of the twelve draws' conditions in their order, with the state fields, key and program
// slot of the draws taken.
void BM_MeshBatchDraws_RequiredFloor(benchmark::State& state)
{
    MeshBatchDrawsBench& b = MeshBatchDrawsWorld();
    using RS = QXRenderStateBlock;
    const int32_t quality = RenderFeatures::GetQualityLevel();
    const bool capability7 = RenderDevice::HasCapability(7);
    const uint32_t rule = GetMeshBatchSetRule(0);
    uint32_t draws = 0;
    double digest = 0.0;
    uint32_t pending = 0;
    // The timed rounds, then one more outside the timing whose records the digest reads.
    for (bool last = false; !last && (state.KeepRunning() || (last = true));)
    {
        b.mHeap.Reset();
        MeshBatchDrawsFrame frame(b.mHeap);
        for (const auto& object : b.mObjects)
        {
            RenderObject_Mesh& mesh = *object->mpMesh;
            MeshInstance& instance = mesh.mMeshInstanceList[0];
            MeshLODInstance& lod = instance.mLODs[0];
            const QXMeshData& meshData = object->mMeshData;
            const MeshObjectDrawRecord& record = object->mDrawRecord;
            const uint64_t geometry = GetMeshGeometrySortId(instance.mhD3DMesh.GetObjectName().GetCRC(), 0);
            for (int32_t j = 0; j < kMeshBatchDrawsBatches; ++j)
            {
                const QXMeshBatch& batch = object->mLOD.mBatches[0][j];
                MeshTriangleSetInstance& set = lod.mTriangleSets[0][j];
                const int32_t mapIndex = batch.mMaterialIndex;
                if (mapIndex < 0 || mapIndex >= instance.mMaterialInstanceIndices.GetSize())
                    continue;
                const int32_t materialIndex = instance.mMaterialInstanceIndices[mapIndex];
                if (materialIndex < 0 || materialIndex >= mesh.mMaterialInstances.GetSize())
                    continue;
                const QXMaterialInstance& material = mesh.mMaterialInstances[materialIndex];
                if ((material.mFlags & 0x1001u) != 0x1001u)
                    continue;
                const int32_t group = material.mLightEnvGroup == RenderObject_Mesh::kLightEnvGroupDefault
                                          ? mesh.mEnvLightGroup.mVal
                                          : material.mLightEnvGroup;
                uint32_t lightMask = mesh.mEnvLightShadowCastGroups.mFlags.mFlags;
                if (group != RenderObject_Mesh::kLightEnvGroupNone)
                    lightMask |= 1u << (group < 0 ? 0
                                                  : (group > RenderObject_Mesh::kLightEnvGroupAmbient
                                                         ? RenderObject_Mesh::kLightEnvGroupAmbient
                                                         : group));
                const int32_t blend = material.mAppliedBlendMode;
                const bool translucent = (blend != 0 && blend != 3) || mesh.mbConstantAlpha || mesh.mbForceAsAlpha;
                const bool twoSided = (material.mFlags & 0x80u) != 0 || (batch.mBatchUsage.mFlags & 0x4) != 0;
                const bool toon = mesh.mbRenderToonOutline && set.mPassPrograms[eMeshSlot_ToonOutline] != nullptr;
                const bool shadow =
                    (material.mFlags & 0x10u) != 0 && set.mPassPrograms[eMeshSlot_ShadowCaster] != nullptr;
                const bool glow = (material.mFlags & 0x40u) != 0 || material.mMaterialChannels.Test(9);
                const float alpha = mesh.mAlphaMultiply * mesh.mAlphaStreamValue;
                const bool alphaDepth =
                    (mesh.mbConstantAlpha && mesh.mbZ3DAlpha && mesh.mbZWrite && (alpha == 0.0f || alpha == 1.0f)) ||
                    (mesh.mbForceAsAlpha ? mesh.mbZWrite : mesh.mbZWriteAlpha);
                const bool z3d = mesh.mbZ3DAlpha && translucent && !alphaDepth;
                const bool linearDepth =
                    mesh.mbForceWriteLinearDepth && translucent && set.mPassPrograms[eMeshSlot_LinearDepth] != nullptr;
                const int32_t layer = translucent                                                    ? 2
                                      : (blend == 1 || (blend >= 5 && blend <= 9))                   ? 2
                                      : ((blend >= 2 && blend <= 4) || (blend >= 10 && blend <= 14)) ? 1
                                                                                                     : 0;
                const bool cull = (meshData.mFlags.mFlags & 0x1) == 0 && mesh.mbCulling;
                uint32_t skipped = 0;
                for (int32_t v = 0; v < 2; ++v)
                {
                    const MeshViewContext& context = frame.mViews[v];
                    if ((context.mPassWord & rule) == 0 ||
                        (context.mViewWord != 0 && (context.mViewWord & lightMask) == 0) ||
                        (cull && context.mbCulled != 0 &&
                         IsMeshSphereOutsidePlanes(context.mPlanes, batch.mBoundingSphere.mCenter,
                                                   batch.mBoundingSphere.mRadius, mesh.mMaxScale)))
                        skipped |= 1u << v;
                }
                if (skipped == 3u)
                    continue;
                if ((set.mFlags & (0x2u | 0x4u | 0x10u)) != 0)
                    ++pending; // a steady frame refreshes nothing

                DrawCall draw;
                draw.mRenderState = set.mRenderState;
                draw.SetVertexRange(static_cast<uint16_t>(batch.mMinVertIndex),
                                    static_cast<uint16_t>(batch.mMaxVertIndex));
                if (batch.mNumPrimitives != 0)
                    draw.SetPrimitiveRange(4, batch.mStartIndex, static_cast<uint16_t>(batch.mNumPrimitives), 1);
                const bool maskWrite = mesh.mMaskWrite.mVal != kMeshMaskNone;
                const bool maskTest = mesh.mMaskTest.mVal != kMeshMaskNone;
                const uint32_t stencilWord =
                    mesh.mMaskWrite.mVal == kMeshMaskSet || (!maskWrite && mesh.mMaskTest.mVal == kMeshMaskSet) ? 0x40u
                                                                                                                : 0u;
                const int32_t mainPass = mesh.mbAfterPostEffects ? 7 : (translucent ? 6 : 5);
                for (int32_t v = 0; v < 2; ++v)
                {
                    if ((skipped >> v & 1u) != 0)
                        continue;
                    MeshViewContext& context = frame.mViews[v];
                    RenderView& view = *context.mpView;
                    const uint32_t passFlags = view.mPassTypeBits[0] & rule;
                    const bool prePass = (passFlags & 1u) != 0 && mesh.mbZWrite && !translucent &&
                                         !mesh.mbAfterPostEffects && !mesh.mbRecieveShadowsDecal;
                    const bool mainDepthWrite =
                        (!prePass && mesh.mbZWrite && !translucent) || (translucent && alphaDepth);
                    const bool mainPresent = (passFlags >> mainPass & 1u) != 0;
                    const uint32_t flags = (context.mFlags | set.mDrawFlags) & record.mDrawMask & material.mFeatureMask;
                    DrawParameters parameters;
                    if (set.mParameters.mpBlock != nullptr)
                        parameters.AddGroupCopy(*view.mpHeap, set.mParameters);
                    if (material.mParameters.mpBlock != nullptr)
                        parameters.AddGroupCopy(*view.mpHeap, material.mParameters);
                    parameters.Merge(*view.mpHeap, record.mObjectParameters);
                    if (context.mbCameraFacing != 0 && context.mpViewParameters != nullptr)
                        parameters.AddGroup2(*view.mpHeap, context.mpViewParameters);
                    if (view.mParams.mViewKind == 0 && material.mpRenderTexture != nullptr &&
                        material.mFirstFlaggedTexture >= 0)
                        ++pending;
                    if ((set.mBatchData0 & 0x2u) != 0)
                        ++pending;
                    auto add = [&](int32_t pass, uint64_t key) {
                        DrawCall* added = view.AddDraw(pass, draw);
                        added->mSortKey = key;
                        added->mParameters = parameters;
                        QXRenderStateBlock::SetField(added->mRenderState, eRSField_DepthClip, view.mParams.mOptionB);
                        return added;
                    };
                    if (prePass)
                    {
                        const int32_t slot = record.mbBrush != 0 || record.mbLinearDepth == 0 ? eMeshSlot_PrePassNormals
                                                                                              : eMeshSlot_DepthMask;
                        DrawCall* a =
                            add(0, MakeProgramSortKeyFlags(false, mesh.mRenderLayer, maskWrite, context.mDistance, 0));
                        RS::SetField(a->mRenderState, eRSField_Stencil, 1);
                        RS::SetField(a->mRenderState, eRSField_StencilPassOp, eRSStencil_Replace);
                        RS::SetField(a->mRenderState, eRSField_StencilRef, stencilWord);
                        RS::SetField(a->mRenderState, eRSField_StencilWriteMask, maskWrite ? 0x7F : 0x3F);
                        RS::SetField(a->mRenderState, eRSField_DepthWrite, 1);
                        benchmark::DoNotOptimize(set.mPassPrograms[slot]);
                    }
                    else
                    {
                        if (mainPresent && translucent && z3d) // (not taken in this frame)
                            ++pending;
                        if (maskWrite && (passFlags & 0x3u) != 0)
                            ++pending;
                    }
                    if (mainPresent && (mainDepthWrite || mesh.mbColorWrite))
                    {
                        const bool stencilSetUp = !translucent && quality != 0 && quality != 3;
                        const int32_t priority = stencilSetUp && (maskWrite || maskTest) ? mesh.mRenderLayer : 0;
                        const float depth = mainDepthWrite
                                                ? batch.mBoundingSphere.mRadius * mesh.mMaxScale + context.mDistance
                                                : 1000.0f;
                        DrawCall* g = add(
                            mainPass, translucent ? MakeDrawSortKey(layer, mesh.mRenderLayer, j + 2, context.mDistance)
                                                  : MakeProgramSortKey(layer, priority, depth, 0, geometry));
                        if (stencilSetUp)
                        {
                            RS::SetField(g->mRenderState, eRSField_StencilFunc,
                                         maskTest && !maskWrite ? eRSCompare_Equal : eRSCompare_Always);
                            RS::SetField(g->mRenderState, eRSField_Stencil, 1);
                            RS::SetField(g->mRenderState, eRSField_StencilPassOp, eRSStencil_Replace);
                            RS::SetField(g->mRenderState, eRSField_StencilRef, stencilWord);
                            RS::SetField(g->mRenderState, eRSField_StencilWriteMask, 0x3F);
                        }
                        RS::SetField(g->mRenderState, eRSField_DepthWrite, mainDepthWrite ? 1 : 0);
                        uint32_t mainFlags = flags;
                        if (prePass)
                        {
                            RS::SetField(g->mRenderState, eRSField_DepthFunc, eRSCompare_Equal);
                            RS::SetField(g->mRenderState, eRSField_AlphaTest, 0);
                            mainFlags &= ~kMeshDrawFlagAlphaTest;
                        }
                        if (!mesh.mbColorWrite)
                            RS::SetField(g->mRenderState, eRSField_ColorWriteMask, 0);
                        benchmark::DoNotOptimize(mainFlags);
                        benchmark::DoNotOptimize(set.mPassPrograms[eMeshSlot_Main]);
                    }
                    // The rarer draws' conditions, none of which holds in this frame.
                    if ((passFlags & 0x1000u) != 0 && shadow)
                        ++pending;
                    if ((passFlags & 0x2000u) != 0 && linearDepth)
                        ++pending;
                    if (mesh.mbColorWrite && mainPresent && toon)
                        ++pending;
                    if (mesh.mbColorWrite && glow && (passFlags & 0x400u) != 0)
                        ++pending;
                    if (mesh.mbColorWrite && view.mParams.mViewKind == 0 && set.mPassPrograms[eMeshSlot_ExtraPass])
                        ++pending;
                    benchmark::DoNotOptimize(capability7);
                    benchmark::DoNotOptimize(twoSided);
                }
            }
        }
        draws = DrawCountOf(frame);
        benchmark::DoNotOptimize(draws);
        if (last)
            digest = RecordDigestOf(frame);
    }
    benchmark::DoNotOptimize(pending);
    state.counters["draws"] = draws;
    state.counters["digest"] = digest;
}
} // namespace

// bench goal: MeshBatchDraws HandLoop <= 2
// bench goal: MeshBatchDraws RequiredFloor (floor)
BENCHMARK(BM_MeshBatchDraws_Engine);
BENCHMARK(BM_MeshBatchDraws_HandLoop);
BENCHMARK(BM_MeshBatchDraws_RequiredFloor);
