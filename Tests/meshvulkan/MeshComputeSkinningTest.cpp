// Compute skinning against CPU skinning on Mesa's software Vulkan device: the same vertices, in the
// same encodings (positions as floats, weights as unsigned 16-bit values, normals as unsigned bytes),
// go once through the CPU skinning kernels and once through a mesh object's own compute path
// (mesh flag 0x20: CreateVertexStates, SetupBonePalettes and DispatchSkinning, alone and from
// PrepareGPU, running the sample pack's "CS_ApplySkinning"). Every position agrees within 1e-5; every normal vector
// within what the two output encodings allow (half a step of the compute output's signed bytes, one step of the CPU's
// signed 16-bit values).

#include "MeshComputeFixture.h"

#include "mesh/CPUSkinning.h"
#include "mesh/MeshViewContext.h"
#include "mesh/QXMaterialInstance.h"
#include "mesh/RenderObject_Mesh.h"
#include "meta/MetaClassDescription.h"
#include "render/D3DMesh.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "resources/ObjCacheMgr.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonTestSupport.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace mesh_compute_skinning_test
{
constexpr uint32_t kPaletteSize = 5;
// The skeleton's joints in an order of their own: palette entry i is joint "b<i>".
const char* const kJointNames[] = {"b3", "unused", "b0", "b4", "b1", "b2"};
constexpr int32_t kJointCount = 6;

struct Batch
{
    uint32_t vertices;
    uint16_t bones[4];
};

struct Case
{
    const char* name;
    uint32_t boneCount;
    uint32_t streams; // mVertexStreams bits 3 (normal), 4 (tangent), 5 (second normal)
    Batch batches[2];
    // The compute source names the palette's last entry by an index past the palette, which the
    // program reads as the last entry.
    bool pastThePalette = false;
};

// Vertex counts that are not whole thread groups, so the threads past the end have to stop.
const Case kCases[] = {
    {"FourBonesTwoNormals", 4, 0x18, {{45, {0, 1, 2, 3}}, {25, {4, 2, 1, 0}}}},
    {"OneBoneNoNormals", 1, 0, {{37, {3, 0, 0, 0}}, {30, {1, 0, 0, 0}}}},
    {"FourBonesThreeNormals", 4, 0x38, {{64, {1, 3, 0, 4}}, {1, {2, 2, 3, 0}}}},
    {"TwoBonesNormalAndSecondNormal", 2, 0x28, {{10, {4, 0, 0, 0}}, {20, {2, 3, 0, 0}}}},
    {"IndexPastThePaletteReadsItsLastEntry", 2, 0x8, {{20, {4, 1, 0, 0}}, {10, {0, 4, 0, 0}}}, true},
};

uint32_t NormalCount(uint32_t streams)
{
    return ((streams >> 3) & 1u) + ((streams >> 4) & 1u) + ((streams >> 5) & 1u);
}

// A small deterministic generator, so the vertices differ but every run is the same.
struct Numbers
{
    uint32_t state = 12345u;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Between(float low, float high) { return low + (high - low) * float(Next() & 0xFFFF) / 65535.0f; }
};

// One vertex as both paths store it.
struct Vertex
{
    float position[3];
    uint16_t weights[4];
    uint8_t indices[4];
    uint8_t normals[3][4];
};

class MeshComputeSkinningTest : public MeshComputeFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        mObject.reset();
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
        MeshComputeFixture::TearDown();
    }

    // Vertices of the case, bone blends and normals drawn from the generator.
    std::vector<Vertex> MakeVertices(const Case& c)
    {
        Numbers numbers;
        std::vector<Vertex> vertices;
        for (const Batch& batch : c.batches)
            for (uint32_t v = 0; v < batch.vertices; ++v)
            {
                Vertex vertex{};
                for (float& p : vertex.position)
                    p = numbers.Between(-3.0f, 3.0f);
                for (uint32_t b = 0; b < 4; ++b)
                {
                    vertex.indices[b] = b < c.boneCount ? uint8_t(batch.bones[b]) : 0;
                    // One bone takes its whole matrix (the CPU kernel ignores its weight); more blend
                    // weights that need not add up to one.
                    vertex.weights[b] = b >= c.boneCount ? 0 : c.boneCount == 1 ? 65535 : uint16_t(numbers.Next());
                }
                for (auto& normal : vertex.normals)
                    for (uint8_t& component : normal)
                        component = uint8_t(numbers.Next());
                vertices.push_back(vertex);
            }
        return vertices;
    }

    // Random affine skinning matrices for every joint of the skeleton instance.
    void MakePose()
    {
        Numbers numbers{777u};
        mSkeleton.mNodes.Truncate(0);
        for (int32_t j = 0; j < kJointCount; ++j)
            mSkeleton.mNodes.AddDefault();
        mSkeleton.mpSkinningMatrices = static_cast<Matrix4*>(MainHeap::Alloc(kJointCount * sizeof(Matrix4), 16));
        ASSERT_NE(mSkeleton.mpSkinningMatrices, nullptr);
        mSkeleton.mbOwnsSkinningMatrices = true;
        for (int32_t j = 0; j < kJointCount; ++j)
        {
            Matrix4* m = new (&mSkeleton.mpSkinningMatrices[j]) Matrix4();
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t k = 0; k < 3; ++k)
                    m->m[r][k] = r < 3 ? numbers.Between(-1.2f, 1.2f) : numbers.Between(-5.0f, 5.0f);
        }
    }

    // A mesh whose one vertex state holds the compute skinning's source buffer, and the object's
    // instance of it.
    MeshInstance* MakeMesh(const Case& c, const std::vector<Vertex>& vertices)
    {
        auto* skeleton = new Skeleton();
        for (const char* name : kJointNames)
            skeletontest::AddJoint(*skeleton, {name, -1, Vector3(0, 0, 0)});
        mCached.push_back(ObjCacheMgr::Get()->AddObject(
            ResourceAddress(Symbol((std::string("compute_skinning_") + c.name + ".skl").c_str())), skeleton,
            GetMetaClassDescription<Skeleton>()));
        mhSkeleton = Handle<Skeleton>(mCached.back().GetHandleObjectInfo());

        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr)
            return nullptr;
        mCached.push_back(ObjCacheMgr::Get()->AddObject(
            ResourceAddress(Symbol((std::string("compute_skinning_") + c.name + ".d3dmesh").c_str())), mesh,
            GetMetaClassDescription<D3DMesh>()));
        QXMeshData& data = mesh->mMeshData;
        data.mFlags.mFlags = 0x1 | 0x20;
        data.mVertexStreams.mWords[0] = c.streams;
        data.mVertexCount = static_cast<uint32_t>(vertices.size());
        DCArray<QXMeshBonePaletteEntry>* palette = data.mBonePalettes.AddDefault();
        for (uint32_t i = 0; i < kPaletteSize; ++i)
        {
            QXMeshBonePaletteEntry entry;
            entry.mBoneName = Symbol(("b" + std::to_string(i)).c_str());
            palette->Push(entry);
        }

        // Position, weights, indices, then the normal streams in output order.
        GFXPlatformVertexAttributeDesc descs[6] = {{3, 0, 0}, {26, 3, 0}, {32, 4, 0}};
        uint32_t descCount = 3;
        const GFXPlatformVertexAttributeDesc normals[3] = {{38, 1, 0}, {38, 2, 0}, {38, 1, 1}};
        for (uint32_t bit = 3; bit <= 5; ++bit)
            if ((c.streams >> bit & 1u) != 0)
                descs[descCount++] = normals[bit - 3];
        Ptr<QXGFXVertexState> state(new QXGFXVertexState);
        QXGFXBuffer* source = state->AddVertexBuffer(data.mVertexCount, descs, descCount, 0, false);
        EXPECT_NE(source, nullptr);
        if (source == nullptr)
            return nullptr;
        source->mBufferUsage |= eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw;
        const uint32_t normalCount = NormalCount(c.streams);
        EXPECT_EQ(source->mStride, 24u + 4u * normalCount);
        std::vector<uint8_t> bytes(size_t(source->mStride) * vertices.size());
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            uint8_t* out = bytes.data() + v * source->mStride;
            std::memcpy(out, vertices[v].position, 12);
            std::memcpy(out + 12, vertices[v].weights, 8);
            std::memcpy(out + 20, vertices[v].indices, 4);
            if (c.pastThePalette)
                for (uint32_t b = 0; b < c.boneCount; ++b)
                    if (out[20 + b] == kPaletteSize - 1)
                        out[20 + b] = 200;
            std::memcpy(out + 24, vertices[v].normals, 4u * normalCount);
        }
        EXPECT_TRUE(source->Upload(data.mVertexCount, bytes.data()));
        data.mVertexStates.Push(state);

        mObject.reset(new RenderObject_Mesh(nullptr));
        MeshInstance instance;
        instance.mhD3DMesh = Handle<D3DMesh>(mCached.back().GetHandleObjectInfo());
        mObject->mMeshInstanceList.Push(instance);
        return &mObject->mMeshInstanceList[0];
    }

    // The CPU kernels' output for the same vertices, through the palette the instance's joint map gives.
    std::vector<uint8_t> SkinOnTheCpu(const Case& c, const std::vector<Vertex>& vertices,
                                      const DCArray<int32_t>& joints)
    {
        const uint32_t normalCount = NormalCount(c.streams);
        QXMeshCPUSkinningData data;
        data.mPositionFormat = kCPUSkinningPositionFormat;
        data.mWeightFormat = kCPUSkinningWeightFormat;
        data.mNormalFormat = kCPUSkinningNormalFormat;
        data.mNormalCount = normalCount;
        data.mVertexSize = GetCPUSkinningSourceStride(normalCount);
        data.mVertexStreams.mWords[0] = c.streams;
        for (const Batch& batch : c.batches)
        {
            QXMeshCPUSkinningEntry entry;
            entry.mNumVerts = batch.vertices;
            entry.mBoneCount = c.boneCount;
            std::memcpy(entry.mBoneIndices, batch.bones, sizeof(entry.mBoneIndices));
            data.mEntries.Push(entry);
        }
        data.mData.Assign(static_cast<uint32_t>(vertices.size()) * data.mVertexSize, nullptr, 8);
        auto* source = static_cast<uint8_t*>(data.mData.mpData);
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            uint8_t* out = source + v * data.mVertexSize;
            std::memcpy(out, vertices[v].position, 12);
            std::memcpy(out + 12, vertices[v].weights, 8);
            std::memcpy(out + 20, vertices[v].normals, 4u * normalCount);
        }
        std::vector<Matrix4> palette(kPaletteSize);
        for (uint32_t i = 0; i < kPaletteSize; ++i)
            palette[i] = mSkeleton.mpSkinningMatrices[joints[static_cast<int32_t>(i)]];
        const uint32_t stride = GetCPUSkinningOutputStride(normalCount);
        const CPUSkinningKernel* kernels = SelectCPUSkinningKernels(3, 26, 38, normalCount, 3, 25);
        EXPECT_NE(kernels, nullptr);
        EXPECT_EQ(CheckCPUSkinningData(data, kPaletteSize, stride, static_cast<uint32_t>(vertices.size())), nullptr);
        std::vector<uint8_t> output(size_t(stride) * vertices.size());
        if (kernels != nullptr)
            RunCPUSkinning(data, kernels, palette.data(), output.data(), stride);
        return output;
    }

    // Every output vertex of the compute skinning against the CPU kernels' for the same vertices.
    void ExpectSkinnedLikeTheCpu(const Case& c, const std::vector<Vertex>& vertices, QXGFXBuffer* output,
                                 const DCArray<int32_t>& joints)
    {
        const uint32_t normalCount = NormalCount(c.streams);
        const std::vector<uint8_t> cpu = SkinOnTheCpu(c, vertices, joints);
        const std::vector<uint8_t> gpu = ReadBack(*output, output->mStride * output->mCount);
        ASSERT_EQ(gpu.size(), size_t(output->mStride) * vertices.size());
        const uint32_t cpuStride = GetCPUSkinningOutputStride(normalCount);
        // Half a step of the signed bytes, one of the signed 16-bit values, and float rounding.
        const float normalTolerance = 0.5f / 127.0f + 1.0f / 32767.0f + 1e-5f;
        uint32_t wrong = 0;
        for (size_t v = 0; v < vertices.size() && wrong < 8; ++v)
        {
            const uint8_t* g = gpu.data() + v * output->mStride;
            const uint8_t* k = cpu.data() + v * cpuStride;
            float gp[3], kp[3];
            std::memcpy(gp, g, sizeof(gp));
            std::memcpy(kp, k, sizeof(kp));
            for (int32_t i = 0; i < 3; ++i)
                if (!(std::fabs(gp[i] - kp[i]) <= 1e-5f))
                {
                    ADD_FAILURE() << "vertex " << v << " position " << i << ": compute " << gp[i] << ", cpu " << kp[i];
                    ++wrong;
                }
            for (uint32_t n = 0; n < normalCount; ++n)
                for (uint32_t i = 0; i < 4; ++i)
                {
                    int16_t cpuValue;
                    std::memcpy(&cpuValue, k + 12 + 8 * n + 2 * i, sizeof(cpuValue));
                    const float gpuComponent = float(int8_t(g[12 + 4 * n + i])) / 127.0f;
                    const float cpuComponent = float(cpuValue) / 32767.0f;
                    if (!(std::fabs(gpuComponent - cpuComponent) <= normalTolerance))
                    {
                        ADD_FAILURE() << "vertex " << v << " normal " << n << " component " << i << ": compute "
                                      << gpuComponent << ", cpu " << cpuComponent;
                        ++wrong;
                    }
                }
        }
        EXPECT_EQ(wrong, 0u);
    }

    std::unique_ptr<RenderObject_Mesh> mObject;
    SkeletonInstance mSkeleton;
    Handle<Skeleton> mhSkeleton;
    std::vector<HandleBase> mCached;
};

TEST_P(MeshComputeSkinningTest, ComputeSkinningWritesWhatTheCpuKernelsWrite)
{
    const Case& c = GetParam();
    const uint32_t normalCount = NormalCount(c.streams);
    const std::vector<Vertex> vertices = MakeVertices(c);
    MakePose();
    MeshInstance* instance = MakeMesh(c, vertices);
    ASSERT_NE(instance, nullptr);
    D3DMesh* mesh = instance->mhD3DMesh.GetObject();
    ASSERT_NE(mesh, nullptr);

    mObject->CreateVertexStates(*instance, &mUpdates, mesh->mMeshData);
    ASSERT_TRUE(instance->mpSkinningOutputBuffer) << "the mesh is not skinned in a compute program";
    auto* output = static_cast<QXGFXBuffer*>(instance->mpSkinningOutputBuffer.Get());
    EXPECT_EQ(instance->mSkinnedStreamCount, static_cast<int32_t>(normalCount));
    EXPECT_EQ(output->mStride, 12u + 4u * normalCount);
    EXPECT_EQ(output->mCount, vertices.size());
    mObject->SetupBonePalettes(*instance, mhSkeleton);
    ASSERT_EQ(instance->mBonePaletteInstances.GetSize(), 1);
    const DCArray<int32_t>& joints = instance->mBonePaletteInstances[0].mBoneIndices;
    ASSERT_EQ(joints.GetSize(), static_cast<int32_t>(kPaletteSize));

    instance->mVertexStates[0].mpVertexState->Prepare(&mUpdates);
    EffectParameterGroup* groups[1] = {};
    mObject->DispatchSkinning(mContext, *instance, groups, &mSkeleton);
    ASSERT_NE(mpComputePass->mRecords.mpDispatches, nullptr) << "no skinning dispatch";
    ASSERT_TRUE(ExecuteFrame());

    ExpectSkinnedLikeTheCpu(c, vertices, output, joints);
}

// The same through the instance's GPU preparation of a frame: it makes the vertex states on first use
// and dispatches the skinning, one thread per vertex, into the scene's compute pass.
TEST_P(MeshComputeSkinningTest, PrepareGPUSkinsInTheScenesComputePass)
{
    const Case& c = GetParam();
    const std::vector<Vertex> vertices = MakeVertices(c);
    MakePose();
    MeshInstance* instance = MakeMesh(c, vertices);
    ASSERT_NE(instance, nullptr);
    QXMeshData& data = instance->mhD3DMesh.GetObject()->mMeshData;
    data.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 3.0f);
    QXMeshLOD lod;
    lod.mNumPrimitives = 1;
    QXMeshBatch batch;
    batch.mNumPrimitives = 1;
    lod.mBatches[0].Push(batch);
    data.mLODs.Push(lod);
    instance->mMaterialInstanceIndices.Push(0);
    instance->mLODs.AddDefault()->mTriangleSets[0].AddDefault();
    QXMaterialInstance* material = mObject->mMaterialInstances.AddDefault();
    material->mFlags = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
    // The skeleton's update maps the palettes before the frame.
    mObject->SetupBonePalettes(*instance, mhSkeleton);
    ASSERT_EQ(instance->mBonePaletteInstances.GetSize(), 1);

    MeshViewContext view;
    view.mpView = mpView;
    view.mPassWord = ~0u;
    view.mDistance = 10.0f;
    MeshObjectDrawRecord drawRecord;
    MeshLODProjection projection; // no projection: the first level
    mObject->PrepareGPU(mContext, Symbol(), *instance, drawRecord, &view, 1, &mSkeleton, projection);
    ASSERT_TRUE(instance->mpSkinningOutputBuffer) << "the mesh is not skinned in a compute program";
    ASSERT_NE(mpComputePass->mRecords.mpDispatches, nullptr) << "no skinning dispatch";
    EXPECT_EQ(mpComputePass->mRecords.mpDispatches->mThreadCounts[0], vertices.size());
    ASSERT_TRUE(ExecuteFrame());
    ExpectSkinnedLikeTheCpu(c, vertices, static_cast<QXGFXBuffer*>(instance->mpSkinningOutputBuffer.Get()),
                            instance->mBonePaletteInstances[0].mBoneIndices);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshComputeSkinningTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
} // namespace mesh_compute_skinning_test
