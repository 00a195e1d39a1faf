// The Direct3D 11 platform context on the recording device: the render state and sampler caches,
// the per-slot binding filter and its high-water marks, render targets, draws and dispatches, frame
// end, reset and destruction.

#include "../GFXContextFixture.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXStateObjectDescs.h"
#include "render/states/SamplerStateBlock.h"

namespace
{
class GFXPlatformContextTest : public GFXStartedContextFixture
{
protected:
    void TearDown() override
    {
        for (ID3D11Buffer*& buffer : mBuffers)
            ReleaseTestObject(buffer);
        GFXStartedContextFixture::TearDown();
    }

    // A vertex binding of `streams` streams of the test's own buffers, with or without an index
    // buffer; no input layout (a shader that reads nothing).
    GFXPlatformInputLayout MakeBinding(uint32_t streams, bool indexed)
    {
        GFXPlatformInputLayout binding;
        binding.mStreamCount = streams;
        for (uint32_t i = 0; i < streams; ++i)
        {
            binding.mStreams[i].mpBuffer = Keep(MakeBuffer(256, D3D11_BIND_VERTEX_BUFFER));
            binding.mStreams[i].mStride = 16;
        }
        if (indexed)
        {
            binding.mpIndexBuffer = Keep(MakeBuffer(256, D3D11_BIND_INDEX_BUFFER));
            binding.mIndexFormat = DXGI_FORMAT_R16_UINT;
        }
        return binding;
    }

    ID3D11Buffer* Keep(ID3D11Buffer* buffer)
    {
        mBuffers.push_back(buffer);
        return buffer;
    }

    static GFXDrawDesc MakeDraw(const GFXPlatformInputLayout* binding, uint32_t kind, uint32_t primitives)
    {
        GFXDrawDesc draw;
        draw.mpVertexBinding = binding;
        draw.mPrimitiveKind = kind;
        draw.mPrimitiveCount = primitives;
        draw.mInstanceCount = 1;
        return draw;
    }

    static QXRenderStateBlock WithField(uint32_t field, uint32_t value)
    {
        QXRenderStateBlock block;
        QXRenderStateBlock::SetField(block, field, value);
        return block;
    }

    static d3d11rec::ContextSnapshot Snapshot()
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(GetGFXPlatformContext()->mpContext, snapshot));
        return snapshot;
    }

    std::vector<ID3D11Buffer*> mBuffers;
};

TEST_F(GFXPlatformContextTest, SameRenderStateTwiceMakesItsObjectsOnceAndBindsOnce)
{
    const QXRenderStateBlock key;
    d3d11rec::CallCursor cursor;
    mpContext->SetRenderState(key, GFXScissorRect{});
    EXPECT_EQ(CallNames(cursor),
              (std::vector<std::string>{"CreateRasterizerState", "CreateBlendState", "CreateDepthStencilState",
                                        "RSSetState", "OMSetDepthStencilState", "OMSetBlendState"}));
    mpContext->SetRenderState(key, GFXScissorRect{});
    EXPECT_TRUE(CallNames(cursor).empty()) << "the current state is not bound again";
    mpContext->InvalidateRenderState();
    mpContext->SetRenderState(key, GFXScissorRect{});
    EXPECT_EQ(CallNames(cursor), (std::vector<std::string>{"RSSetState", "OMSetDepthStencilState", "OMSetBlendState"}))
        << "found in the cache, bound again";
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::RasterizerState), 1u);
    EXPECT_EQ(mpContext->mRenderStates.GetSize(), 1);
}

TEST_F(GFXPlatformContextTest, StatesWithEqualWordSumsAreTwoEntriesAndEachBindsItsOwn)
{
    const QXRenderStateBlock first(0x04000058u, 0x000000F0u, 0x80000000u);
    const QXRenderStateBlock second(0x04000059u, 0x000000EFu, 0x80000000u); // same sum
    const QXRenderStateBlock other(0x00000001u, 0u, 0u);
    mpContext->SetRenderState(first, GFXScissorRect{});
    const ID3D11RasterizerState* firstRasterizer = Snapshot().rasterizerState;
    mpContext->SetRenderState(other, GFXScissorRect{});
    mpContext->SetRenderState(second, GFXScissorRect{});
    const ID3D11RasterizerState* secondRasterizer = Snapshot().rasterizerState;
    EXPECT_NE(firstRasterizer, secondRasterizer);
    ASSERT_EQ(mpContext->mRenderStates.GetSize(), 3);
    // Sorted by hash, the two of equal hash side by side.
    for (int32_t i = 1; i < mpContext->mRenderStates.GetSize(); ++i)
        EXPECT_LE(mpContext->mRenderStates[i - 1].mHash, mpContext->mRenderStates[i].mHash);
    EXPECT_EQ(mpContext->mRenderStates[1].mHash, mpContext->mRenderStates[2].mHash);
    mpContext->SetRenderState(first, GFXScissorRect{});
    EXPECT_EQ(Snapshot().rasterizerState, firstRasterizer);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::RasterizerState), 3u);
}

TEST_F(GFXPlatformContextTest, ARenderStateWhoseObjectsCannotAllBeMadeIsNeitherCachedNorBound)
{
    const QXRenderStateBlock good;
    mpContext->SetRenderState(good, GFXScissorRect{});
    const ID3D11BlendState* bound = Snapshot().blendState;
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::DepthStencilState, 1);
    const QXRenderStateBlock failing = WithField(eRSField_Wireframe, 1);
    mpContext->SetRenderState(failing, GFXScissorRect{});
    EXPECT_EQ(mpContext->mRenderStates.GetSize(), 1);
    EXPECT_EQ(Snapshot().blendState, bound) << "the draw goes on with the earlier states";
    EXPECT_TRUE(mpContext->mCurrentRenderState == good);
    // The rasterizer and blend states made for it are released (the fixture checks the census).
}

TEST_F(GFXPlatformContextTest, ScissorIsSetOnlyWhenItChanges)
{
    d3d11rec::CallCursor cursor;
    const QXRenderStateBlock key;
    mpContext->SetRenderState(key, GFXScissorRect{});
    for (const std::string& name : CallNames(cursor))
        EXPECT_NE(name, "RSSetScissorRects") << "a zero scissor equals the cleared cache";
    mpContext->SetRenderState(key, GFXScissorRect{10, 20, 30, 40});
    EXPECT_EQ(CallNames(cursor), (std::vector<std::string>{"RSSetScissorRects"}));
    const d3d11rec::ContextSnapshot snapshot = Snapshot();
    ASSERT_EQ(snapshot.scissorCount, 1u);
    EXPECT_EQ(snapshot.scissors[0].left, 10);
    EXPECT_EQ(snapshot.scissors[0].top, 20);
    EXPECT_EQ(snapshot.scissors[0].right, 40);
    EXPECT_EQ(snapshot.scissors[0].bottom, 60);
    mpContext->SetRenderState(key, GFXScissorRect{10, 20, 30, 40});
    EXPECT_TRUE(CallNames(cursor).empty());
}

TEST_F(GFXPlatformContextTest, IdenticalDrawRepeatedIsTwoDeviceCalls)
{
    const GFXPlatformInputLayout binding = MakeBinding(2, true);
    const GFXDrawDesc draw = MakeDraw(&binding, ePrimitive_TriangleList, 4);
    mpContext->Draw(draw);
    d3d11rec::CallCursor cursor;
    mpContext->Draw(draw);
    EXPECT_EQ(CallNames(cursor), (std::vector<std::string>{"IASetPrimitiveTopology", "DrawIndexed"}));
    const std::vector<d3d11rec::CallRecord> none = cursor.Take();
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(d3d11rec::GetCounters().draws, 2u);
    const d3d11rec::ContextSnapshot snapshot = Snapshot();
    EXPECT_EQ(snapshot.topology, D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(snapshot.vertexBuffers[1], binding.mStreams[1].mpBuffer);
    EXPECT_EQ(snapshot.indexBuffer, binding.mpIndexBuffer);
    mpContext->UnbindResources(); // the context lets go of the test's buffers
}

TEST_F(GFXPlatformContextTest, EachKindDrawsItsElementCountOrNothing)
{
    struct KindCase
    {
        uint32_t kind;
        const char* call; // null: nothing drawn
        uint64_t elements;
        D3D11_PRIMITIVE_TOPOLOGY topology;
    };
    const KindCase cases[] = {
        {ePrimitive_None, nullptr, 0, D3D_PRIMITIVE_TOPOLOGY_UNDEFINED},
        {ePrimitive_PointList, "Draw", 5, D3D_PRIMITIVE_TOPOLOGY_POINTLIST},
        {ePrimitive_LineList, "Draw", 10, D3D_PRIMITIVE_TOPOLOGY_LINELIST},
        {ePrimitive_LineStrip, "Draw", 6, D3D_PRIMITIVE_TOPOLOGY_LINESTRIP},
        {ePrimitive_TriangleList, "Draw", 15, D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST},
        {ePrimitive_TriangleStrip, "Draw", 7, D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP},
        {ePrimitive_TriangleFan, nullptr, 0, D3D_PRIMITIVE_TOPOLOGY_UNDEFINED},
        {ePrimitive_QuadList, nullptr, 0, D3D_PRIMITIVE_TOPOLOGY_UNDEFINED},
        {ePrimitive_TriangleListAdjacency, "Draw", 30, D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ},
    };
    const GFXPlatformInputLayout binding = MakeBinding(1, false);
    for (const KindCase& c : cases)
    {
        mpContext->Draw(MakeDraw(&binding, ePrimitive_PointList, 1)); // binding and state applied
        d3d11rec::CallCursor cursor;
        mpContext->Draw(MakeDraw(&binding, c.kind, 5));
        const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
        if (c.call == nullptr)
        {
            EXPECT_TRUE(calls.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(calls.size(), 2u) << c.kind;
        EXPECT_EQ(calls[0].arguments[0], uint64_t{c.topology}) << c.kind;
        EXPECT_STREQ(calls[1].name, c.call) << c.kind;
        EXPECT_EQ(calls[1].arguments[0], c.elements) << c.kind;
    }
    // Instanced, and indirect with and without indices.
    GFXDrawDesc instanced = MakeDraw(&binding, ePrimitive_TriangleList, 2);
    instanced.mInstanceCount = 3;
    instanced.mStartIndex = 9;
    d3d11rec::CallCursor cursor;
    mpContext->Draw(instanced);
    std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[1].name, "DrawInstanced");
    EXPECT_EQ(calls[1].arguments[0], 6u);
    EXPECT_EQ(calls[1].arguments[1], 3u);
    EXPECT_EQ(calls[1].arguments[2], 9u);

    GFXPlatformBuffer arguments;
    arguments.mpBuffer = Keep(MakeBuffer(64, 0));
    const GFXPlatformInputLayout indexed = MakeBinding(1, true);
    cursor.Take();
    GFXDrawDesc indirect = MakeDraw(&binding, ePrimitive_TriangleList, 2);
    indirect.mpIndirectArguments = &arguments;
    indirect.mIndirectOffset = 16;
    mpContext->Draw(indirect);
    calls = cursor.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[1].name, "DrawInstancedIndirect");
    EXPECT_EQ(calls[1].arguments[1], 16u);
    indirect.mpVertexBinding = &indexed;
    mpContext->Draw(indirect);
    calls = cursor.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_STREQ(calls.back().name, "DrawIndexedInstancedIndirect");
    mpContext->UnbindResources();
}

TEST_F(GFXPlatformContextTest, ABindingWithFewerStreamsNullsTheSurplusAndDropsTheIndexBuffer)
{
    const GFXPlatformInputLayout three = MakeBinding(3, true);
    GFXPlatformInputLayout one = MakeBinding(1, false);
    one.mStreams[0].mOffset = 8;
    GFXPlatformBuffer copies;
    copies.mCopyIndex = 2;
    copies.mBytesPerCopy = 256;
    copies.mCopyCount = 3;
    one.mStreams[0].mpPlatformBuffer = &copies;
    mpContext->Draw(MakeDraw(&three, ePrimitive_TriangleList, 1));
    EXPECT_NE(Snapshot().vertexBuffers[2], nullptr);
    mpContext->Draw(MakeDraw(&one, ePrimitive_TriangleList, 1));
    const d3d11rec::ContextSnapshot snapshot = Snapshot();
    EXPECT_EQ(snapshot.vertexBuffers[0], one.mStreams[0].mpBuffer);
    EXPECT_EQ(snapshot.offsets[0], 8u + 2u * 256u) << "the current copy of a multi-copy buffer";
    EXPECT_EQ(snapshot.vertexBuffers[1], nullptr);
    EXPECT_EQ(snapshot.vertexBuffers[2], nullptr);
    EXPECT_EQ(snapshot.indexBuffer, nullptr);
    EXPECT_EQ(mpContext->mpCurrentVertexBinding, &one);
    mpContext->UnbindResources();
    EXPECT_EQ(Snapshot().vertexBuffers[0], nullptr);
    EXPECT_EQ(mpContext->mpCurrentVertexBinding, nullptr);
}

TEST_F(GFXPlatformContextTest, DispatchUsesTheGroupCountsOrTheIndirectBuffer)
{
    EXPECT_EQ(GetDispatchGroupCount(100, 64), 2u);
    EXPECT_EQ(GetDispatchGroupCount(128, 64), 2u);
    EXPECT_EQ(GetDispatchGroupCount(1, 0), 0u);
    d3d11rec::CallCursor cursor;
    GFXDispatchDesc dispatch;
    dispatch.mGroupsX = GetDispatchGroupCount(100, 64);
    dispatch.mGroupsY = GetDispatchGroupCount(1, 1);
    dispatch.mGroupsZ = GetDispatchGroupCount(1, 1);
    mpContext->Dispatch(dispatch);
    std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].name, "Dispatch");
    EXPECT_EQ(calls[0].arguments[0], 2u);
    EXPECT_EQ(calls[0].arguments[1], 1u);
    EXPECT_EQ(calls[0].arguments[2], 1u);
    GFXPlatformBuffer arguments;
    arguments.mpBuffer = Keep(MakeBuffer(64, 0));
    cursor.Take();
    dispatch.mpIndirectArguments = &arguments;
    dispatch.mIndirectOffset = 4;
    mpContext->Dispatch(dispatch);
    calls = cursor.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].name, "DispatchIndirect");
    EXPECT_EQ(calls[0].arguments[1], 4u);
    EXPECT_EQ(d3d11rec::GetCounters().dispatches, 2u);
}

TEST_F(GFXPlatformContextTest, BindingTheSameViewTwiceIsOneCallAndUnbindingStopsAtTheMark)
{
    ID3D11Buffer* buffer = nullptr;
    ID3D11ShaderResourceView* view = MakeBufferView(buffer);
    ASSERT_NE(view, nullptr);
    GFXProgramParameterEntry program;
    program.mPixelSlot = 5;
    program.mVertexSlot = 2;
    d3d11rec::CallCursor cursor;
    mpContext->BindResources(program, kUnusedShaderParameterEntry, view, nullptr);
    EXPECT_EQ(CallNames(cursor), (std::vector<std::string>{"VSSetShaderResources", "PSSetShaderResources"}));
    mpContext->BindResources(program, kUnusedShaderParameterEntry, view, nullptr);
    EXPECT_TRUE(CallNames(cursor).empty());
    EXPECT_EQ(mpContext->mHighWater[eGFXContextStage_Pixel], 6u);
    EXPECT_EQ(mpContext->mHighWater[eGFXContextStage_Vertex], 3u);
    EXPECT_EQ(Snapshot().shaderResources[d3d11rec::kPixelStage][5], view);

    mpContext->BindResources(program, kUnusedShaderParameterEntry, nullptr, nullptr);
    EXPECT_EQ(CallNames(cursor).size(), 2u) << "null after a view is a call";
    EXPECT_EQ(mpContext->mHighWater[eGFXContextStage_Pixel], 6u) << "and leaves the mark";

    mpContext->BindResources(program, kUnusedShaderParameterEntry, view, nullptr);
    cursor.Take();
    mpContext->UnbindResources();
    const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[0].name, "VSSetShaderResources");
    EXPECT_EQ(calls[0].arguments[1], 3u) << "as many nulls as the mark";
    EXPECT_STREQ(calls[1].name, "PSSetShaderResources");
    EXPECT_EQ(calls[1].arguments[1], 6u);
    EXPECT_EQ(mpContext->mHighWater[eGFXContextStage_Pixel], 0u);
    EXPECT_EQ(Snapshot().shaderResources[d3d11rec::kPixelStage][5], nullptr);
    mpContext->UnbindResources();
    EXPECT_TRUE(cursor.Take().empty()) << "nothing below a zero mark";
    ReleaseTestObject(view);
    ReleaseTestObject(buffer);
}

TEST_F(GFXPlatformContextTest, UnorderedAccessParametersBindThroughTheirOwnCalls)
{
    ID3D11Buffer* buffer = MakeBuffer(64, D3D11_BIND_UNORDERED_ACCESS);
    ASSERT_NE(buffer, nullptr);
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_R32_FLOAT;
    desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    desc.Buffer.NumElements = 16;
    ID3D11UnorderedAccessView* view = nullptr;
    mpContext->mpDevice->CreateUnorderedAccessView(buffer, &desc, &view);
    ASSERT_NE(view, nullptr);
    GFXProgramParameterEntry program;
    program.mPixelSlot = 1;
    program.mPixelUnorderedAccess = 1;
    GFXShaderParameterEntry compute;
    compute.mSlot = 3;
    compute.mUnorderedAccess = 1;
    d3d11rec::CallCursor cursor;
    mpContext->BindResources(program, compute, nullptr, view);
    mpContext->BindResources(program, compute, nullptr, view);
    EXPECT_EQ(CallNames(cursor),
              (std::vector<std::string>{"OMSetRenderTargetsAndUnorderedAccessViews", "CSSetUnorderedAccessViews"}));
    EXPECT_EQ(Snapshot().pixelUavs[1], view);
    EXPECT_EQ(Snapshot().computeUavs[3], view);
    EXPECT_EQ(mpContext->mHighWater[eGFXHighWater_PixelUAV], 2u);
    EXPECT_EQ(mpContext->mHighWater[eGFXHighWater_ComputeUAV], 4u);
    mpContext->UnbindResources();
    EXPECT_EQ(Snapshot().pixelUavs[1], nullptr);
    EXPECT_EQ(Snapshot().computeUavs[3], nullptr);
    ReleaseTestObject(view);
    ReleaseTestObject(buffer);
}

TEST_F(GFXPlatformContextTest, SamplersAreMadeOncePerKeyAndKeptSorted)
{
    const uint32_t keys[] = {kDefaultSamplerState, 0x0u, kDefaultSamplerState | kSamplerKeyComparisonBit,
                             kDefaultSamplerState | (1u << kSamplerKeyFilterModeShift)};
    ID3D11SamplerState* first = mpContext->GetSamplerState(keys[0]);
    ASSERT_NE(first, nullptr);
    for (uint32_t key : keys)
        EXPECT_NE(mpContext->GetSamplerState(key), nullptr) << key;
    EXPECT_EQ(mpContext->GetSamplerState(keys[0]), first) << "two textures with one key share a sampler";
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::SamplerState), 4u);
    // Each key keeps its own sampler whichever key was asked for just before (the samplers found
    // last are remembered), and asking again makes none.
    ID3D11SamplerState* own[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        own[i] = mpContext->GetSamplerState(keys[i]);
    for (int32_t i : {0, 1, 1, 3, 0, 2, 3, 2})
    {
        EXPECT_EQ(mpContext->GetSamplerState(keys[i]), own[i]) << keys[i];
        for (int32_t j = 0; j < 4; ++j)
        {
            if (j != i)
            {
                EXPECT_NE(own[j], own[i]) << keys[i];
            }
        }
    }
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::SamplerState), 4u);
    for (int32_t i = 1; i < mpContext->mSamplerStates.GetSize(); ++i)
        EXPECT_LT(mpContext->mSamplerStates[i - 1].mKey, mpContext->mSamplerStates[i].mKey);

    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::SamplerState, 1);
    EXPECT_EQ(mpContext->GetSamplerState(0x2u), nullptr);
    EXPECT_EQ(mpContext->mSamplerStates.GetSize(), 4) << "a failure caches nothing";
}

TEST_F(GFXPlatformContextTest, RenderTargetsAreSetWholeAndClearedAtFrameEnd)
{
    d3d11rec::CallCursor cursor;
    mpContext->SetRenderTargets(nullptr, 0, nullptr);
    const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].name, "OMSetRenderTargets");
    EXPECT_EQ(calls[0].arguments[0], 8u);
    mpContext->SetRenderTargets(nullptr, 0, nullptr);
    EXPECT_EQ(cursor.Take().size(), 1u) << "not filtered";

    const GFXPlatformInputLayout binding = MakeBinding(1, false);
    mpContext->Draw(MakeDraw(&binding, ePrimitive_TriangleList, 1));
    mpContext->FinishFrame();
    EXPECT_EQ(mpContext->mpCurrentVertexBinding, nullptr);
    EXPECT_EQ(mpContext->mpCurrentProgram, nullptr);
    EXPECT_TRUE(mpContext->mScissor == GFXScissorRect{});
    const d3d11rec::ContextSnapshot snapshot = Snapshot();
    EXPECT_EQ(snapshot.vertexBuffers[0], nullptr);
    EXPECT_EQ(snapshot.shaders[d3d11rec::kVertexStage], nullptr);
    EXPECT_TRUE(mpContext->mCurrentRenderState == QXRenderStateBlock()) << "the render state is kept across frames";
}

TEST_F(GFXPlatformContextTest, ResetClearsTheDeviceStateAndForgetsTheRenderState)
{
    const QXRenderStateBlock key;
    mpContext->SetRenderState(key, GFXScissorRect{});
    mpContext->Reset();
    EXPECT_EQ(Snapshot().rasterizerState, nullptr);
    EXPECT_TRUE(mpContext->mCurrentRenderState == GFXPlatformContext_DX11::kNoRenderState);
    d3d11rec::CallCursor cursor;
    mpContext->SetRenderState(key, GFXScissorRect{});
    EXPECT_EQ(CallNames(cursor).size(), 3u) << "bound again from the cache";
    EXPECT_EQ(BeginDeviceObjectCreation(), -1);
    EndDeviceObjectCreation(-1);
}

TEST_F(GFXPlatformContextTest, UsedUniformBuffersGoBeforeTheFreeOnesAtFrameEnd)
{
    GFXUniformBufferNode nodes[3];
    mpContext->mUniformBufferLists[4].PushFront(&nodes[0]);
    mpContext->UseUniformBuffer(4, &nodes[1]);
    mpContext->UseUniformBuffer(4, &nodes[2]); // most recent
    mpContext->FinishFrame();
    GFXUniformBufferList& free = mpContext->mUniformBufferLists[4];
    EXPECT_EQ(free.mCount, 3u);
    EXPECT_EQ(mpContext->mUniformBufferLists[kGFXUniformBufferBuckets + 4].mCount, 0u);
    EXPECT_EQ(free.PopFront(), &nodes[2]);
    EXPECT_EQ(free.PopFront(), &nodes[1]);
    EXPECT_EQ(free.PopFront(), &nodes[0]);
    EXPECT_EQ(free.PopFront(), nullptr);
}

// The frame's end visits the buckets that lent a buffer this frame, found from a mask of them: the
// first and last bucket of each word of the mask, and a bucket used again in the next frame.
TEST_F(GFXPlatformContextTest, EveryBucketThatLentABufferGetsItBackAtFrameEnd)
{
    const uint32_t buckets[] = {0, 63, 64, 127, 200, kGFXUniformBufferBuckets - 1};
    GFXUniformBufferNode nodes[std::size(buckets)];
    for (size_t i = 0; i < std::size(buckets); ++i)
        mpContext->UseUniformBuffer(buckets[i], &nodes[i]);
    mpContext->FinishFrame();
    for (size_t i = 0; i < std::size(buckets); ++i)
    {
        EXPECT_EQ(mpContext->mUniformBufferLists[buckets[i]].mpFirst, &nodes[i]) << "bucket " << buckets[i];
        EXPECT_EQ(mpContext->mUniformBufferLists[kGFXUniformBufferBuckets + buckets[i]].mCount, 0u);
    }
    // The next frame lends bucket 64's buffer again: it comes back again.
    GFXUniformBufferNode* again = mpContext->mUniformBufferLists[64].PopFront();
    mpContext->UseUniformBuffer(64, again);
    mpContext->FinishFrame();
    EXPECT_EQ(mpContext->mUniformBufferLists[64].mpFirst, again);
    EXPECT_EQ(mpContext->mUniformBufferLists[64].mCount, 1u);
    for (size_t i = 0; i < std::size(buckets); ++i) // the nodes are the test's, not the pool's
        EXPECT_EQ(mpContext->mUniformBufferLists[buckets[i]].PopFront(), &nodes[i]);
}

TEST_F(GFXPlatformContextTest, DestructionReleasesEveryCachedObject)
{
    mpContext->SetRenderState(QXRenderStateBlock(), GFXScissorRect{});
    mpContext->SetRenderState(WithField(eRSField_CullMode, 2), GFXScissorRect{});
    mpContext->GetSamplerState(kDefaultSamplerState);
    mpContext->FinishFrame();
    StopGFXPlatform();
    mpContext = nullptr;
    EXPECT_EQ(GetGFXPlatformContext(), nullptr);
    ReleaseRenderDevice();
    EXPECT_TRUE(d3d11rec::Census().empty());
}
} // namespace
