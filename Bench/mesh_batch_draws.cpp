// A steady frame's batch draws: 500 mesh objects of 8 opaque batches each, drawn into a camera view
// and a viewport view (a depth pre-pass and a main draw per batch and view: 16,000 records), through
// RenderObject_Mesh::EmitBatchDraws (material lookup, view selection, the draw plan, keys, state and
// parameter lists), against a hand-written loop that makes the same records with the same keys,
// states and parameter lists straight into the same passes. Both start each round from an empty
// frame heap; neither allocates from the general heap.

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
    for (auto _ : state)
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
    }
    state.counters["draws"] = draws;
}

void BM_MeshBatchDraws_HandLoop(benchmark::State& state)
{
    MeshBatchDrawsBench& b = MeshBatchDrawsWorld();
    uint32_t draws = 0;
    for (auto _ : state)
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
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_DepthWrite, 0);
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_DepthFunc, eRSCompare_Equal);
                    QXRenderStateBlock::SetField(main->mRenderState, eRSField_AlphaTest, 0);
                    benchmark::DoNotOptimize(flags & ~kMeshDrawFlagAlphaTest);
                }
            }
        }
        draws = DrawCountOf(frame);
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draws"] = draws;
}
} // namespace

// bench goal: MeshBatchDraws HandLoop <= 2
BENCHMARK(BM_MeshBatchDraws_Engine);
BENCHMARK(BM_MeshBatchDraws_HandLoop);
