// The GPU preparation of a mesh instance against a loaded mesh: the level drawn, what stops it
// (hidden instance, a level that names a vertex state the mesh lacks), the bone palettes a skeleton
// gives and the bone matrices written for them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "mesh/CPUSkinning.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "meta/MetaClassDescription.h"
#include "render/D3DMesh.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/materials/QXMaterialData.h"
#include "resources/ObjCacheMgr.h"
#include "scene/render/RenderFrameBuild.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
struct DeletePreparedMesh
{
    void operator()(RenderObject_Mesh* mesh) const { delete mesh; }
};

class MeshGPUPrepareTest : public ::testing::Test
{
protected:
    static constexpr int32_t kFrame = 11;

    void SetUp() override
    {
        mObject.reset(new RenderObject_Mesh(nullptr));
        ASSERT_NE(mObject, nullptr);
        QXMaterialInstance* material = mObject->mMaterialInstances.AddDefault();
        material->mFlags = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
        material->mAppliedBlendMode = 0;

        mMesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        ASSERT_NE(mMesh, nullptr);
        mCached.push_back(ObjCacheMgr::Get()->AddObject(
            ResourceAddress(Symbol((std::string("gpu_prepare_") + Name() + ".d3dmesh").c_str())), mMesh,
            GetMetaClassDescription<D3DMesh>()));
        QXMeshData& data = mMesh->mMeshData;
        data.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        Ptr<QXGFXVertexState> state(new QXGFXVertexState);
        data.mVertexStates.Push(state);
        // Two levels: the second from 100 pixels down; each batch starts at its level's index.
        for (int32_t l = 0; l < 2; ++l)
        {
            QXMeshLOD lod;
            lod.mPixelSize = l == 0 ? 0.0f : 100.0f;
            lod.mNumPrimitives = 8;
            QXMeshBatch batch;
            batch.mMaterialIndex = 0;
            batch.mNumPrimitives = 8;
            batch.mStartIndex = 100u * static_cast<uint32_t>(l + 1);
            lod.mBatches[0].Push(batch);
            data.mLODs.Push(lod);
        }

        MeshInstance instance;
        instance.mhD3DMesh = Handle<D3DMesh>(mCached.back().GetHandleObjectInfo());
        instance.mMaterialInstanceIndices.Push(0);
        for (int32_t l = 0; l < 2; ++l)
        {
            MeshLODInstance* lod = instance.mLODs.AddDefault();
            lod->mTriangleSets[0].AddDefault();
        }
        mObject->mMeshInstanceList.Push(instance);

        mRecord = mGraph.AddEmptySceneRecord();
        RenderViewParams params;
        mView = mGraph.AddView(*mRecord, params);
        mView->AddPass(RenderPassParams(5), mTargets);
        mContext.mpGraph = &mGraph;
        mContext.mFrameNumber = kFrame;
        mViewContext.mpView = mView;
        mViewContext.mPassWord = ~0u;
        mViewContext.mDistance = 10.0f;
    }
    void TearDown() override
    {
        mObject.reset();
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
    }

    static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    MeshInstance& Instance() { return mObject->mMeshInstanceList[0]; }

    // The start indices of the main pass's draws, newest first.
    std::vector<uint32_t> MainDraws() const
    {
        std::vector<uint32_t> starts;
        for (const DrawCall* draw = mView->GetPass(5)->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
            starts.push_back(draw->mFirst);
        return starts;
    }

    void Prepare(float distance)
    {
        MeshLODProjection projection;
        projection.mInverseDistance = 1.0f / distance;
        projection.mProjectionScale = 1.0f / std::tan(0.5f);
        projection.mScreenSize = 720.0f;
        mObject->PrepareGPU(mContext, Symbol(), Instance(), mDrawRecord, &mViewContext, 1, nullptr, projection);
    }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    RenderFrameUpdateList mUpdates{&mHeap, nullptr, kFrame, 0};
    RenderFrameGraph mGraph{mHeap, kFrame, &mUpdates};
    RenderFrameTargets mTargets{mHeap};
    RenderSceneRecord* mRecord = nullptr;
    RenderView* mView = nullptr;
    RenderContext mContext;
    MeshViewContext mViewContext;
    MeshObjectDrawRecord mDrawRecord;
    std::unique_ptr<RenderObject_Mesh, DeletePreparedMesh> mObject;
    D3DMesh* mMesh = nullptr;
    std::vector<HandleBase> mCached;
};

TEST_F(MeshGPUPrepareTest, DrawsTheLevelItsProjectedSizeChooses)
{
    // 132 pixels at ten units: the first level; at fifty units the second.
    Prepare(10.0f);
    EXPECT_EQ(MainDraws(), std::vector<uint32_t>({100u}));
    EXPECT_EQ(Instance().mVertexStates.GetSize(), 1);
    EXPECT_TRUE(Instance().mVertexStates[0].mpVertexState);
    Prepare(50.0f);
    EXPECT_EQ(MainDraws(), std::vector<uint32_t>({200u, 100u}));
    // A broken bounding sphere draws the finest level.
    mMesh->mMeshData.mBoundingSphere.mRadius = std::numeric_limits<float>::quiet_NaN();
    Prepare(50.0f);
    EXPECT_EQ(MainDraws(), std::vector<uint32_t>({100u, 200u, 100u}));
}

TEST_F(MeshGPUPrepareTest, HiddenInstancesAndMissingVertexStatesDrawNothing)
{
    Instance().mbVisible = false;
    Prepare(10.0f);
    EXPECT_TRUE(MainDraws().empty());

    Instance().mbVisible = true;
    mMesh->mMeshData.mLODs[0].mVertexStateIndex = 4;
    Prepare(10.0f);
    Prepare(10.0f);
    EXPECT_TRUE(MainDraws().empty());
    EXPECT_TRUE(mObject->mbReportedBadMeshData);
    // The other level still draws.
    Prepare(50.0f);
    EXPECT_EQ(MainDraws(), std::vector<uint32_t>({200u}));
}

TEST_F(MeshGPUPrepareTest, BonePalettesMapEntriesToJointsOnceASkeleton)
{
    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton, {{"root", -1, Vector3(0, 0, 0)}, {"top", 0, Vector3(0, 0.5f, 0)}});
    mCached.push_back(
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol((std::string("gpu_prepare_") + Name() + ".skl").c_str())),
                                      skeleton, GetMetaClassDescription<Skeleton>()));
    const Handle<Skeleton> hSkeleton(mCached.back().GetHandleObjectInfo());

    QXMeshData& data = mMesh->mMeshData;
    const char* names[2][3] = {{"top", "missing", "root"}, {"root", nullptr, nullptr}};
    for (auto& palette : names)
    {
        DCArray<QXMeshBonePaletteEntry>* entries = data.mBonePalettes.AddDefault();
        for (const char* name : palette)
            if (name != nullptr)
            {
                QXMeshBonePaletteEntry entry;
                entry.mBoneName = Symbol(name);
                entries->Push(entry);
            }
    }
    mObject->SetupBonePalettes(Instance(), hSkeleton);
    ASSERT_EQ(Instance().mBonePaletteInstances.GetSize(), 2);
    const MeshBonePaletteInstance& first = Instance().mBonePaletteInstances[0];
    ASSERT_EQ(first.mBoneIndices.GetSize(), 3);
    EXPECT_EQ(first.mBoneIndices[0], 1);
    EXPECT_EQ(first.mBoneIndices[1], -1);
    EXPECT_EQ(first.mBoneIndices[2], 0);
    ASSERT_EQ(Instance().mBonePaletteInstances[1].mBoneIndices.GetSize(), 1);
    EXPECT_EQ(Instance().mBonePaletteInstances[1].mBoneIndices[0], 0);
    // The device keeps bone buffers: three rows of four floats per entry.
    ASSERT_TRUE(first.mpBoneBuffer);
    EXPECT_EQ(static_cast<QXGFXBuffer*>(first.mpBoneBuffer.Get())->mCount, 9u);
    EXPECT_EQ(Instance().mhBoneMapSkeleton, hSkeleton);

    // The same skeleton again rebuilds nothing.
    Instance().mBonePaletteInstances[0].mBoneIndices[0] = 7;
    mObject->SetupBonePalettes(Instance(), hSkeleton);
    EXPECT_EQ(Instance().mBonePaletteInstances[0].mBoneIndices[0], 7);

    // Without a device context the buffers have no element size and cannot be filled: the palettes
    // fall back to "BufferSkinning" blocks.
    EffectParameterGroup* groups[2] = {};
    mObject->DispatchSkinning(mContext, Instance(), groups, nullptr);
    for (int32_t p = 0; p < 2; ++p)
    {
        ASSERT_NE(groups[p], nullptr) << p;
        EXPECT_EQ(groups[p]->GetType(0), 8) << p;
    }

    // With buffers of four floats an element (what the device gives format 4), each palette's rows
    // go into its bone buffer; without a skeleton's matrices every entry is the identity.
    Instance().mBonePaletteInstances[0].mBoneIndices[0] = 1;
    for (int32_t p = 0; p < 2; ++p)
    {
        MeshBonePaletteInstance& palette = Instance().mBonePaletteInstances[p];
        palette.mpBoneBuffer =
            CreateGFXBufferWithStride(8, 3u * static_cast<uint32_t>(palette.mBoneIndices.GetSize()), 16, 2);
    }
    mObject->DispatchSkinning(mContext, Instance(), groups, nullptr);
    for (int32_t p = 0; p < 2; ++p)
    {
        ASSERT_NE(groups[p], nullptr) << p;
        ASSERT_EQ(groups[p]->mCount, 1u) << p;
        EXPECT_EQ(groups[p]->GetType(0), 30) << p;
    }
    int32_t filled = 0;
    for (auto* contents = mUpdates.GetBufferContents().GetHead(); contents != nullptr;
         contents = LinkedList<RenderFrameUpdateList::BufferContents, 0>::Next(contents))
    {
        ASSERT_NE(contents->mpData, nullptr);
        const auto* rows = static_cast<const float*>(contents->mpData);
        const uint32_t entries = contents->mpBuffer == first.mpBoneBuffer.Get() ? 3u : 1u;
        EXPECT_EQ(contents->mCount, 3u * entries);
        float identity[12];
        PackBoneMatrix(identity, 0, Matrix4());
        for (uint32_t e = 0; e < entries; ++e)
            for (int32_t i = 0; i < 12; ++i)
                EXPECT_EQ(rows[12 * e + i], identity[i]) << e << " " << i;
        ++filled;
    }
    EXPECT_EQ(filled, 2);
}
TEST_F(MeshGPUPrepareTest, ProgramSlotsFollowTheMaterialsPassesOfTheAppliedBlendClass)
{
    QXMaterialData compiled;
    const int32_t opaque = GetMeshBlendModeClass(0);
    const int32_t other = opaque ^ 2;
    const struct
    {
        int32_t mPass;
        int32_t mClass;
    } passes[] = {{0, opaque}, {6, opaque}, {1, other}, {3, opaque}, {14, opaque}, {-1, opaque}};
    for (QXMaterialCompiledData& variant : compiled.mCompiled)
        for (const auto& p : passes)
        {
            QXMaterialPassData pass;
            pass.mPassType = p.mPass;
            pass.mBlendMode = p.mClass;
            variant.mPasses.Push(pass);
        }
    QXMaterialInstance& material = mObject->mMaterialInstances[0];
    material.mpMaterialData = &compiled;
    MeshTriangleSetInstance set;
    for (const QXEffectProgram*& program : set.mPassPrograms)
        program = reinterpret_cast<const QXEffectProgram*>(&set); // stale slots from an earlier resolution
    const QXMeshBatch& batch = mMesh->mMeshData.mLODs[0].mBatches[0][0];

    for (const bool casts : {false, true})
    {
        material.mFlags = casts ? material.mFlags | QXMaterialInstance::kFlagCastsShadows
                                : material.mFlags & ~QXMaterialInstance::kFlagCastsShadows;
        uint32_t mask = 0;
        const bool ok =
            mObject->ResolveTriangleSetPrograms(Instance(), set, mMesh->mMeshData, batch, &material, 0, false, mask);
        // The main and normals pre-pass always, the shadow caster only for a casting material; the
        // pass of the other blend class and passes outside 0..13 never.
        EXPECT_EQ(mask, casts ? 0x49u : 0x9u) << casts;
        for (int32_t slot : {1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13})
            EXPECT_EQ(set.mPassPrograms[slot], nullptr) << slot;
        if (!casts)
        {
            EXPECT_EQ(set.mPassPrograms[6], nullptr);
        }
        const bool all = set.mPassPrograms[0] != nullptr && set.mPassPrograms[3] != nullptr &&
                         (!casts || set.mPassPrograms[6] != nullptr);
        EXPECT_EQ(ok, all) << casts;
    }

    // Without compiled data the set resolves to no programs, successfully.
    material.mpMaterialData = nullptr;
    uint32_t mask = 0;
    EXPECT_TRUE(
        mObject->ResolveTriangleSetPrograms(Instance(), set, mMesh->mMeshData, batch, &material, 0, false, mask));
    EXPECT_EQ(mask, 0u);
    for (const QXEffectProgram* program : set.mPassPrograms)
        EXPECT_EQ(program, nullptr);
}

TEST_F(MeshGPUPrepareTest, ResolvingRemembersTheLightmapFlagAndClearsTheProgramDirtyBit)
{
    mObject->mRenderDirty |= 32;
    mObject->ResolvePrograms(0, true);
    EXPECT_TRUE(mObject->mbProgramsLightmapped);
    EXPECT_EQ(mObject->mRenderDirty & 32u, 0u);
    mObject->ResolvePrograms(0, false);
    EXPECT_FALSE(mObject->mbProgramsLightmapped);
}
} // namespace
