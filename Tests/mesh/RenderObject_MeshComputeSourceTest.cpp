// Which meshes with the compute-skinning flag get a compute output: only those whose position buffer
// holds what the skinning program reads (position, weights, indices, then the normal streams, at
// fixed places) and can be read as a raw shader resource; any other is left to vertex-shader
// skinning, told once. The output is drawn from and written with unordered access.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh/RenderObject_Mesh.h"
#include "meta/MetaClassDescription.h"
#include "render/D3DMesh.h"
#include "render/GFXContextFixture.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/config/RenderFeatures.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "resources/ObjCacheMgr.h"

namespace
{
struct SourceCase
{
    const char* name;
    uint32_t streams;
    std::vector<GFXPlatformVertexAttributeDesc> attributes;
    uint32_t extraUsage;
    bool computed;
};

const GFXPlatformVertexAttributeDesc kPosition{3, 0, 0};
const GFXPlatformVertexAttributeDesc kWeights{26, 3, 0};
const GFXPlatformVertexAttributeDesc kIndices{32, 4, 0};
const GFXPlatformVertexAttributeDesc kNormal{38, 1, 0};
const GFXPlatformVertexAttributeDesc kTangent{38, 2, 0};
constexpr uint32_t kRawResource = eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw;

const SourceCase kSourceCases[] = {
    {"no normals", 0, {kPosition, kWeights, kIndices}, kRawResource, true},
    {"tangent alone, first after the indices", 0x10, {kPosition, kWeights, kIndices, kTangent}, kRawResource, true},
    {"normal and tangent", 0x18, {kPosition, kWeights, kIndices, kNormal, kTangent}, kRawResource, true},
    {"not readable raw", 0, {kPosition, kWeights, kIndices}, eGFXBufferUsage_ShaderResource, false},
    {"weights as floats", 0, {kPosition, {4, 3, 0}, kIndices}, kRawResource, false},
    {"no blend indices", 0, {kPosition, kWeights}, kRawResource, false},
    {"a stream the buffer lacks", 0x18, {kPosition, kWeights, kIndices, kNormal}, kRawResource, false},
    {"streams in another order", 0x18, {kPosition, kWeights, kIndices, kTangent, kNormal}, kRawResource, false},
};

// Vertex element sizes come from the platform context.
class MeshComputeSourceTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        if (!RenderFeatures::Exists())
        {
            RenderFeatures::Create();
            mbMadeFeatures = true;
        }
        mQualityBefore = RenderFeatures::GetQualityLevel();
        RenderFeatures::SetQualityLevel(eRenderQuality_High);
    }
    void TearDown() override
    {
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
        if (mQualityBefore >= 0)
            RenderFeatures::SetQualityLevel(mQualityBefore);
        if (mbMadeFeatures)
            RenderFeatures::Destroy();
        GFXStartedContextFixture::TearDown();
    }

    std::vector<HandleBase> mCached;
    bool mbMadeFeatures = false;
    int32_t mQualityBefore = -1;
};

TEST_F(MeshComputeSourceTest, OnlyASourceOfTheProgramsLayoutIsSkinnedInACompute)
{
    ASSERT_TRUE(RenderFeatures::GetCapability7AtLevel0());
    int32_t number = 0;
    for (const SourceCase& c : kSourceCases)
    {
        SCOPED_TRACE(c.name);
        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        ASSERT_NE(mesh, nullptr);
        mCached.push_back(ObjCacheMgr::Get()->AddObject(
            ResourceAddress(Symbol(("compute_source_" + std::to_string(number++) + ".d3dmesh").c_str())), mesh,
            GetMetaClassDescription<D3DMesh>()));
        QXMeshData& data = mesh->mMeshData;
        data.mFlags.mFlags = 0x21;
        data.mVertexStreams.mWords[0] = c.streams;
        Ptr<QXGFXVertexState> state(new QXGFXVertexState);
        QXGFXBuffer* source = state->AddVertexBuffer(8, c.attributes.data(), uint32_t(c.attributes.size()), 0, false);
        ASSERT_NE(source, nullptr);
        source->mBufferUsage |= c.extraUsage;
        data.mVertexStates.Push(state);

        std::unique_ptr<RenderObject_Mesh> object(new RenderObject_Mesh(nullptr));
        MeshInstance instance;
        instance.mhD3DMesh = Handle<D3DMesh>(mCached.back().GetHandleObjectInfo());
        object->mMeshInstanceList.Push(instance);
        MeshInstance& held = object->mMeshInstanceList[0];
        object->CreateVertexStates(held, nullptr, data);
        ASSERT_EQ(held.mVertexStates.GetSize(), 1);
        EXPECT_EQ(bool(held.mpSkinningOutputBuffer), c.computed);
        EXPECT_EQ(object->mbReportedBadMeshData, !c.computed);
        if (!held.mpSkinningOutputBuffer)
            continue;
        EXPECT_EQ(held.mpSkinningSourceBuffer.Get(), source);
        const auto* output = static_cast<const QXGFXBuffer*>(held.mpSkinningOutputBuffer.Get());
        constexpr uint32_t kDrawnAndWritten = eGFXBufferUsage_Vertex | eGFXBufferUsage_ShaderResource |
                                              eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw;
        EXPECT_EQ(output->mBufferUsage & kDrawnAndWritten, kDrawnAndWritten);
        EXPECT_EQ(output->mCount, 8u);
    }
}
} // namespace
