// Draw and dispatch items executed with a pass of their program on the recording device: items that
// cannot draw bind nothing, the program and its parameter slots change only with the pass's
// platform program (the old program's registers emptied first), the draw's topology and counts, and
// dispatch group counts from the item's dimensions.

#include "../GFXContextFixture.h"
#include "address/ResourceAddressString.h"
#include "dxbcasm/TestShaders.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/VertexLayoutCache.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectDrawExecution.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/QXEffectPreload.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/RenderGraphExecution.h"
#include "support/CompiledShaderWriter.h"
#include "support/TestFolderLocation.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using CompiledShaderWriter::Record;
using Calls = std::vector<std::string>;

constexpr int32_t kDrawDiffuse = 43; // pixel register 0 in program A
constexpr int32_t kDrawShadow = 45;  // pixel register 1 in program B

GFXPlatformShader* MakeDrawShader(dxbcasm::TestShader test, uint32_t stage, std::vector<Record> records)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.records = std::move(records);
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

class EffectDrawExecutionTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        BuildEffectParameterTables();
        mpVertex = MakeDrawShader(dxbcasm::TestShader::PassThroughVertex, kShaderStageVertex, {});
        mpPixelA = MakeDrawShader(dxbcasm::TestShader::TexturedPixel, kShaderStagePixel, {{kDrawDiffuse, 0, 0, 0, 0}});
        mpPixelB = MakeDrawShader(dxbcasm::TestShader::TexturedPixel, kShaderStagePixel, {{kDrawShadow, 0, 1, 1, 0}});
        mpCompute = MakeDrawShader(dxbcasm::TestShader::ThreadGroupCompute, kShaderStageCompute, {});
        ASSERT_TRUE(mpVertex && mpPixelA && mpPixelB && mpCompute);
        mpProgramA = CreatePlatformProgram(mpVertex, mpPixelA, nullptr);
        mpProgramB = CreatePlatformProgram(mpVertex, mpPixelB, nullptr);
        ASSERT_TRUE(mpProgramA && mpProgramB);

        mPasses[0].mpPlatformProgram = mpProgramA;
        mPasses[0].mParameterMask.Set(kDrawDiffuse);
        mPasses[1].mpPlatformProgram = mpProgramB;
        mPasses[1].mParameterMask.Set(kDrawShadow);
        mOverride = QXEffectSamplerOverride{kDrawDiffuse - kEffectFirstTextureType, 0x2, 0xF};
        mProgram.mState = eEffectProgramState_Ready;
        mProgram.mPassCount = 2;
        mProgram.mpPasses = mPasses;
        mProgram.mpSamplerOverrides = &mOverride;
        mProgram.mSamplerOverrideCount = 1;

        mComputeShader.mStage = 3;
        mComputeShader.mpPlatformShader = mpCompute;
        mComputePass.mpShader = &mComputeShader;
        mComputePass.mGroupSize[0] = 64;
        mComputePass.mGroupSize[1] = 1;
        mComputePass.mGroupSize[2] = 1;
        mComputeProgram.mState = eEffectProgramState_Ready;
        mComputeProgram.mPassCount = 1;
        mComputeProgram.mpComputePasses = &mComputePass;

        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = eGFXBufferUsage_Vertex;
        desc.mResourceUsage = 1;
        desc.mSize = 24 * 4;
        desc.mStride = 24;
        mpVertices = new QXGFXBuffer;
        mpVertices->ModifyRefCount(1);
        mpVertices->mStride = 24;
        mpVertices->mpPlatformBuffer = CreatePlatformBuffer(desc);
        mpState = new QXGFXVertexState;
        mpState->ModifyRefCount(1);
        mpState->SetVertexBuffer(0, mpVertices);
        mpState->mVertexBufferCount = 1;
        mpState->mAttributes[0] = GFXPlatformAttributeParams{0, eGFXPlatformFormat_F32x4, 0, 0, 0, 0};
        mpState->mAttributes[1] = GFXPlatformAttributeParams{6, eGFXPlatformFormat_F32x2, 0, 0, 0, 16};
        mpState->mAttributeCount = 2;

        mpTexture = std::make_unique<QXTexture>();
        QXTextureCreateParams params;
        params.mSurfaceFormat = eSurface_RGBA8;
        params.mSurfaceGamma = eSurfaceGamma_Linear;
        params.mWidth = 4;
        params.mHeight = 4;
        params.mNumMipLevels = 1;
        ASSERT_TRUE(mpTexture->Create(params));
        QXTextureViewParams view;
        view.mMipCount = 1;
        mParameters.AddGroupForType(mHeap, kDrawDiffuse)->SetTexture(kDrawDiffuse, mpTexture.get(), view);
        mParameters.AddGroupForType(mHeap, kDrawShadow)->SetTexture(kDrawShadow, mpTexture.get(), view);

        mBindings = std::make_unique<EffectParameterBindings>(mpContext);
        mContext.mpDevice = mpContext;
        mContext.mpBindings = mBindings.get();
        mContext.mpInputLayouts = &mLayouts;
        mContext.mFence = 7;
    }

    void TearDown() override
    {
        if (mpContext != nullptr)
            mpContext->FinishFrame();
        mLayouts.Clear();
        mpTexture.reset();
        mpState->ModifyRefCount(-1);
        mpVertices->ModifyRefCount(-1);
        DeletePlatformProgram(mpProgramA);
        DeletePlatformProgram(mpProgramB);
        for (GFXPlatformShader* shader : {mpVertex, mpPixelA, mpPixelB, mpCompute})
            DeletePlatformShader(shader);
        GFXStartedContextFixture::TearDown();
    }

    EffectDrawItem Item(int32_t pass)
    {
        EffectDrawItem item;
        item.mpProgram = &mProgram;
        item.mPass = pass;
        item.mpVertexState = mpState;
        item.mIndexSlot = 0;
        item.mpParameters = &mParameters;
        item.mPrimitiveKind = 4; // triangle list
        item.mPrimitiveCount = 2;
        return item;
    }

    d3d11rec::ContextSnapshot Bound() const
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(mpContext->mpContext, snapshot));
        return snapshot;
    }

    GFXPlatformShader* mpVertex = nullptr;
    GFXPlatformShader* mpPixelA = nullptr;
    GFXPlatformShader* mpPixelB = nullptr;
    GFXPlatformShader* mpCompute = nullptr;
    GFXPlatformProgram* mpProgramA = nullptr;
    GFXPlatformProgram* mpProgramB = nullptr;
    QXEffectPass mPasses[2];
    QXEffectSamplerOverride mOverride;
    QXEffectProgram mProgram;
    QXEffectShader mComputeShader;
    QXEffectComputePass mComputePass;
    QXEffectProgram mComputeProgram;
    QXGFXBuffer* mpVertices = nullptr;
    QXGFXVertexState* mpState = nullptr;
    std::unique_ptr<QXTexture> mpTexture;
    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    DrawParameters mParameters;
    std::unique_ptr<EffectParameterBindings> mBindings;
    EffectInputLayoutTable mLayouts;
    EffectDrawContext mContext;
};

TEST_F(EffectDrawExecutionTest, ItemsThatCannotDrawBindNothing)
{
    struct RejectCase
    {
        const char* name;
        void (*change)(EffectDrawItem& item, QXEffectProgram& program, QXEffectPass* passes);
    };
    const RejectCase cases[] = {
        {"no program", [](EffectDrawItem& item, QXEffectProgram&, QXEffectPass*) { item.mpProgram = nullptr; }},
        {"no vertex state",
         [](EffectDrawItem& item, QXEffectProgram&, QXEffectPass*) { item.mpVertexState = nullptr; }},
        {"pass index equal to the pass count",
         [](EffectDrawItem& item, QXEffectProgram& program, QXEffectPass*) { item.mPass = program.mPassCount; }},
        {"program still creating",
         [](EffectDrawItem&, QXEffectProgram& program, QXEffectPass*) { program.mState = 4; }},
        {"program released, passes without platform program",
         [](EffectDrawItem&, QXEffectProgram& program, QXEffectPass* passes) {
             program.mState = eEffectProgramState_Released;
             passes[0].mpPlatformProgram = nullptr;
         }},
        {"a compute program",
         [](EffectDrawItem&, QXEffectProgram& program, QXEffectPass*) { program.mpPasses = nullptr; }},
        {"pass without platform program",
         [](EffectDrawItem&, QXEffectProgram&, QXEffectPass* passes) { passes[0].mpPlatformProgram = nullptr; }},
    };
    for (const RejectCase& c : cases)
    {
        EffectDrawItem item = Item(0);
        const int8_t savedState = mProgram.mState;
        const QXEffectPass savedPass = mPasses[0];
        c.change(item, mProgram, mPasses);
        d3d11rec::CallCursor cursor;
        EXPECT_FALSE(ExecuteEffectDraw(item, mContext)) << c.name;
        EXPECT_TRUE(CallNames(cursor).empty()) << c.name;
        mProgram.mState = savedState;
        mProgram.mpPasses = mPasses;
        mPasses[0] = savedPass;
    }
    EXPECT_EQ(mContext.mDrawCount, 0u);
    EXPECT_EQ(mLayouts.GetCount(), 0);

    // A failed input layout: no draw until its entry is pruned.
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::InputLayout, 1);
    EXPECT_FALSE(ExecuteEffectDraw(Item(0), mContext));
    d3d11rec::CallCursor cursor;
    EXPECT_FALSE(ExecuteEffectDraw(Item(0), mContext));
    EXPECT_TRUE(CallNames(cursor).empty());
}

TEST_F(EffectDrawExecutionTest, TheProgramChangesOnlyWithThePassesPlatformProgram)
{
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteEffectDraw(Item(0), mContext));
    Calls first = CallNames(cursor);
    EXPECT_NE(std::find(first.begin(), first.end(), "VSSetShader"), first.end());
    EXPECT_EQ(first.back(), "Draw"); // no index buffer in slot 0
    EXPECT_EQ(Bound().topology, D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ID3D11ShaderResourceView* diffuse = Bound().shaderResources[d3d11rec::kPixelStage][0];
    EXPECT_NE(diffuse, nullptr);
    EXPECT_EQ(mBindings->mTextures[kDrawDiffuse - kEffectFirstTextureType].mOverrideMask, 0xFu);
    EXPECT_EQ(mpState->GetLastGPUFence(), 7u);

    // The same pass again: only the draw reaches the device.
    ASSERT_TRUE(ExecuteEffectDraw(Item(0), mContext));
    EXPECT_EQ(CallNames(cursor), (Calls{"IASetPrimitiveTopology", "Draw"}));

    // Another program: the old program's texture is unbound before the new shaders are set.
    ASSERT_TRUE(ExecuteEffectDraw(Item(1), mContext));
    const Calls change = CallNames(cursor);
    const auto unbind = std::find(change.begin(), change.end(), "PSSetShaderResources");
    const auto shader = std::find(change.begin(), change.end(), "PSSetShader");
    ASSERT_NE(unbind, change.end());
    ASSERT_NE(shader, change.end());
    EXPECT_LT(unbind - change.begin(), shader - change.begin());
    EXPECT_EQ(Bound().shaderResources[d3d11rec::kPixelStage][0], nullptr);
    EXPECT_EQ(Bound().shaderResources[d3d11rec::kPixelStage][1], diffuse);
    EXPECT_EQ(mContext.mDrawCount, 3u);
    EXPECT_EQ(mContext.mProgramChanges, 2u);
}

// Items of one walk carry a run: the first of a run of items with the same program, pass, vertex
// state and slot looks up its layout, the others draw with it; any change starts a new run.
TEST_F(EffectDrawExecutionTest, AWalksRunLooksUpALayoutOncePerProgramAndVertexState)
{
    QXGFXVertexState* other = new QXGFXVertexState;
    other->ModifyRefCount(1);
    other->SetVertexBuffer(0, mpVertices);
    other->mVertexBufferCount = 1;
    other->mAttributes[0] = mpState->mAttributes[0];
    other->mAttributes[1] = mpState->mAttributes[1];
    other->mAttributeCount = 2;

    EffectDrawRun run;
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteEffectDraw(Item(0), mContext, run));
    EXPECT_EQ(mLayouts.GetCount(), 1);
    (void)CallNames(cursor);
    ASSERT_TRUE(ExecuteEffectDraw(Item(0), mContext, run));
    EXPECT_EQ(CallNames(cursor), (Calls{"IASetPrimitiveTopology", "Draw"}));

    // Another vertex state: a layout of its own, bound for its draw.
    EffectDrawItem moved = Item(0);
    moved.mpVertexState = other;
    ASSERT_TRUE(ExecuteEffectDraw(moved, mContext, run));
    EXPECT_EQ(mLayouts.GetCount(), 2);
    const Calls bound = CallNames(cursor);
    EXPECT_NE(std::find(bound.begin(), bound.end(), "IASetInputLayout"), bound.end());
    EXPECT_EQ(other->GetLastGPUFence(), 7u);

    // An item that cannot draw, inside the run: nothing; the next drawable item draws again, with the
    // first vertex state's layout.
    EffectDrawItem none = Item(0);
    none.mpProgram = nullptr;
    EXPECT_FALSE(ExecuteEffectDraw(none, mContext, run));
    EXPECT_TRUE(CallNames(cursor).empty());
    ASSERT_TRUE(ExecuteEffectDraw(Item(0), mContext, run));
    const Calls back = CallNames(cursor);
    EXPECT_NE(std::find(back.begin(), back.end(), "IASetInputLayout"), back.end());

    // A pass index out of range is refused inside a run too; the other pass draws with its program.
    EXPECT_FALSE(ExecuteEffectDraw(Item(2), mContext, run));
    ASSERT_TRUE(ExecuteEffectDraw(Item(1), mContext, run));
    EXPECT_EQ(mContext.mProgramChanges, 2u);

    // A new fence: the layout's entry counts as used at it.
    mContext.mFence = 9;
    ASSERT_TRUE(ExecuteEffectDraw(Item(1), mContext, run));
    bool usedAtNine = false;
    for (int32_t i = 0; i < mLayouts.GetCount(); ++i)
        if (mLayouts.GetEntry(i).mpVertexState == mpState)
            usedAtNine = mLayouts.GetEntry(i).mLastUsedFence == 9;
    EXPECT_TRUE(usedAtNine);
    EXPECT_EQ(mContext.mDrawCount, 6u);
    mLayouts.ReleaseInputLayouts(other);
    other->ModifyRefCount(-1);
}

// A draw record of a frame graph that carries an argument buffer is drawn from it.
TEST_F(EffectDrawExecutionTest, AGraphDrawWithAnArgumentBufferDrawsIndirect)
{
    RenderFrameTargets targets(mHeap);
    RenderFrameGraph graph(mHeap, 3, nullptr);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    ASSERT_NE(record, nullptr);
    RenderView* view = graph.AddView(*record, RenderViewParams{});
    ASSERT_NE(view, nullptr);
    RenderPass* pass = view->AddPass(RenderPassParams{}, targets);
    ASSERT_NE(pass, nullptr);

    GFXPlatformBufferDesc desc;
    desc.mBufferUsage = eGFXBufferUsage_IndirectArguments;
    desc.mResourceUsage = 4;
    desc.mSize = 32;
    desc.mStride = 4;
    QXGFXBuffer arguments;
    arguments.mpPlatformBuffer = CreatePlatformBuffer(desc);
    ASSERT_NE(arguments.mpPlatformBuffer, nullptr);

    for (QXGFXBuffer* indirect : {static_cast<QXGFXBuffer*>(nullptr), &arguments})
    {
        DrawCall draw;
        draw.mpProgramSet = &mProgram;
        draw.mpGeometry = mpState;
        draw.SetPrimitiveRange(4, 0, 2, 0);
        draw.mpIndirectBuffer = indirect;
        pass->mRecords = RenderPassRecords{};
        ASSERT_NE(pass->AddDraw(draw), nullptr);
        RenderExecuteState state;
        state.mDraw = mContext;
        d3d11rec::CallCursor cursor;
        ExecuteRenderPassRecords(*pass, *view, state);
        const Calls calls = CallNames(cursor);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), indirect != nullptr ? "DrawInstancedIndirect" : "Draw");
    }
    EXPECT_EQ(arguments.GetLastGPUFence(), 7u);
}

// A pass that changes targets empties every view slot of the device on the way (the views of the
// old targets may be bound as textures): a later pass drawing with the same program and the same
// texture must bind that texture again, whether the draw's own list gives it or the pass's.
TEST_F(EffectDrawExecutionTest, ADrawAfterAPassChangedTargetsBindsItsTexturesAgain)
{
    struct TargetChangeCase
    {
        const char* name;
        bool fromPassList;
    };
    for (const TargetChangeCase c :
         {TargetChangeCase{"the draw's list", false}, TargetChangeCase{"the pass's list", true}})
    {
        RenderFrameTargets targets(mHeap);
        RenderFrameGraph graph(mHeap, 3, nullptr);
        RenderSceneRecord* record = graph.AddEmptySceneRecord();
        ASSERT_NE(record, nullptr);
        RenderView* view = graph.AddView(*record, RenderViewParams{});
        ASSERT_NE(view, nullptr);
        // The first pass keeps the targets the frame starts with; the second draws into the back
        // buffer, which binds new targets.
        RenderPassParams backBuffer;
        backBuffer.mbBackBuffer = 1;
        for (const RenderPassParams& params : {RenderPassParams{}, backBuffer})
        {
            RenderPass* pass = view->AddPass(params, targets);
            ASSERT_NE(pass, nullptr);
            DrawCall draw;
            draw.mpProgramSet = &mProgram;
            draw.mpGeometry = mpState;
            draw.SetPrimitiveRange(4, 0, 2, 0);
            if (c.fromPassList)
                pass->mParameters = mParameters;
            else
                draw.mParameters = mParameters;
            ASSERT_NE(pass->AddDraw(draw), nullptr);
        }
        EffectParameterBindings bindings(mpContext);
        RenderFrameGraph::ExecuteContext context;
        context.mpDevice = mpContext;
        context.mpParameterBindings = &bindings;
        context.mpInputLayouts = &mLayouts;
        context.mFence = 7;
        d3d11rec::CallCursor cursor;
        ExecuteRenderGraphViews(graph, context);
        const Calls calls = CallNames(cursor);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), "Draw"), 2) << c.name;
        ASSERT_EQ(std::count(calls.begin(), calls.end(), "OMSetRenderTargets"), 1) << c.name;
        // What the second draw drew with: nothing bound after it.
        QXTextureViewParams oneMip;
        oneMip.mMipCount = 1;
        ID3D11ShaderResourceView* diffuse =
            mpTexture->GetShaderResourceView(mpContext->mpDevice, oneMip, RenderDevice::IsAboveLevel6());
        ASSERT_NE(diffuse, nullptr);
        EXPECT_EQ(Bound().shaderResources[d3d11rec::kPixelStage][0], diffuse) << c.name;
        mpContext->FinishFrame();
    }
}

TEST_F(EffectDrawExecutionTest, DispatchGroupsCoverTheItemsDimensions)
{
    EffectDispatchItem item;
    item.mpProgram = &mComputeProgram;
    item.mPass = 0;
    item.mDimensions[0] = 100;
    item.mDimensions[1] = 1;
    item.mDimensions[2] = 1;
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteEffectDispatch(item, mContext));
    const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(std::string(calls.back().name), "Dispatch");
    EXPECT_EQ(calls.back().arguments[0], 2u);
    EXPECT_EQ(calls.back().arguments[1], 1u);
    EXPECT_EQ(calls.back().arguments[2], 1u);
    EXPECT_EQ(Bound().shaders[d3d11rec::kComputeStage], mpCompute->mpShader);
    EXPECT_EQ(mBindings->mpCurrentComputeShader, mpCompute);
    EXPECT_EQ(mBindings->mpCurrentProgram, nullptr);

    // Dispatches that cannot run bind nothing.
    struct RejectCase
    {
        const char* name;
        const QXEffectProgram* program;
        int32_t pass;
        int8_t state;
        GFXPlatformShader* shader;
    };
    const RejectCase cases[] = {
        {"a graphics program", &mProgram, 0, eEffectProgramState_Ready, mpCompute},
        {"pass index equal to the pass count", &mComputeProgram, 1, eEffectProgramState_Ready, mpCompute},
        {"program still creating", &mComputeProgram, 0, eEffectProgramState_Creating, mpCompute},
        {"shader without platform shader", &mComputeProgram, 0, eEffectProgramState_Ready, nullptr},
    };
    for (const RejectCase& c : cases)
    {
        item.mpProgram = c.program;
        item.mPass = c.pass;
        mComputeProgram.mState = c.state;
        mComputeShader.mpPlatformShader = c.shader;
        d3d11rec::CallCursor rejected;
        EXPECT_FALSE(ExecuteEffectDispatch(item, mContext)) << c.name;
        EXPECT_TRUE(CallNames(rejected).empty()) << c.name;
    }
    mComputeShader.mpPlatformShader = mpCompute;
    EXPECT_EQ(mContext.mDispatchCount, 1u);
}

TEST_F(EffectDrawExecutionTest, TheCacheDrawsWithItsOwnInputLayouts)
{
    QXEffectCache::Destroy();
    EffectDispatchItem dispatch;
    dispatch.mpProgram = &mComputeProgram;
    dispatch.mDimensions[0] = 1;
    EffectDrawContext context = mContext;
    context.mpInputLayouts = nullptr;
    d3d11rec::CallCursor cursor;
    EXPECT_FALSE(QXEffectCache::Draw(Item(0), context));
    EXPECT_FALSE(QXEffectCache::ExecuteDispatch(dispatch, context));
    GFXPlatformVertexLayout vertexLayout{};
    vertexLayout.mAttributeCount = 2;
    vertexLayout.mVertexBufferCount = 1;
    EXPECT_EQ(QXEffectCache::GetVertexLayout(vertexLayout), nullptr);
    EXPECT_TRUE(CallNames(cursor).empty());

    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    EffectInputLayoutTable& layouts = QXEffectCache::Get()->GetInputLayouts();
    ASSERT_TRUE(QXEffectCache::Draw(Item(0), context));
    EXPECT_EQ(context.mpInputLayouts, &layouts);
    ASSERT_EQ(layouts.GetCount(), 1);
    EXPECT_EQ(layouts.GetEntry(0).mpVertexState, mpState);
    EXPECT_EQ(layouts.GetEntry(0).mLastUsedFence, 7);
    EXPECT_TRUE(QXEffectCache::ExecuteDispatch(dispatch, context));
    EXPECT_EQ(context.mDrawCount, 1u);
    EXPECT_EQ(context.mDispatchCount, 1u);
    // Layouts come as the one shared copy.
    const GFXPlatformVertexLayout* shared = QXEffectCache::GetVertexLayout(vertexLayout);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, &vertexLayout);
    EXPECT_EQ(shared, GetSharedVertexLayout(vertexLayout));

    // A dying vertex state takes its input layouts along.
    QXEffectCache::ReleaseInputLayouts(mpState);
    EXPECT_EQ(layouts.GetCount(), 0);
    ASSERT_TRUE(QXEffectCache::Draw(Item(0), context));
    EXPECT_EQ(layouts.GetCount(), 1);
    QXEffectCache::Destroy();
}

// While an effect preload recording runs, each program the cache draws or dispatches with is noted
// once, with its set's effect type, features and material key and the draw's render state; items
// that do not draw note nothing.
TEST_F(EffectDrawExecutionTest, CacheDrawsNoteTheirProgramsInARunningPreloadRecording)
{
    const bool featuresExisted = RenderFeatures::Exists();
    if (!featuresExisted)
        RenderFeatures::Create();
    const int32_t savedLevel = RenderFeatures::GetQualityLevel();
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    QXEffectPreload::Shutdown();
    QXEffectPreload::Initialize();
    TempFolder userFolder("effect_draw_preload");
    TestFolderLocation user(userFolder.mPath, kEffectPreloadRecordLocation);
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());

    QXEffectVariantSet set;
    set.mEffectType = 12;
    set.mStaticSet = 0x5;
    set.mMaterialKey = 0xABCDull;
    mProgram.mpSet = &set;
    mProgram.mDynamicSet = 0x2;
    QXEffectVariantSet computeSet;
    computeSet.mEffectType = 30;
    mComputeProgram.mpSet = &computeSet;
    EffectDispatchItem dispatch;
    dispatch.mpProgram = &mComputeProgram;
    dispatch.mDimensions[0] = 1;
    EffectDrawItem blended = Item(0);
    QXRenderStateBlock::SetField(blended.mRenderState, 0, 1);

    ASSERT_TRUE(QXEffectCache::Draw(Item(0), mContext)); // not recording yet: nothing noted
    ASSERT_TRUE(QXEffectPreload::BeginRecording(ResourceAddressString("town.scene")));
    ASSERT_TRUE(QXEffectCache::Draw(Item(0), mContext));
    ASSERT_TRUE(QXEffectCache::Draw(Item(1), mContext)); // the same program again
    ASSERT_TRUE(QXEffectCache::Draw(blended, mContext));
    ASSERT_TRUE(QXEffectCache::ExecuteDispatch(dispatch, mContext));
    EffectDrawItem noState = Item(0);
    noState.mpVertexState = nullptr;
    EXPECT_FALSE(QXEffectCache::Draw(noState, mContext));

    const std::vector<QXEffectPreloadEntry> entries = QXEffectPreload::Get()->GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mEffectType, 12);
    EXPECT_EQ(entries[0].mFeatures, EffectFeatureKey::FromParts(0x5, 0x2));
    EXPECT_EQ(entries[0].mMaterialKey, 0xABCDull);
    EXPECT_EQ(entries[0].mRenderState, QXRenderStateBlock());
    EXPECT_EQ(entries[1].mRenderState, blended.mRenderState);
    EXPECT_EQ(entries[2].mEffectType, 30);
    EXPECT_EQ(entries[2].mpLayout, nullptr);
    QXEffectPreload::EndRecording();
    EXPECT_EQ(std::filesystem::file_size(userFolder.mPath / "town_High.qxfxpreloadpack"),
              12u + 3u * kEffectPreloadEntrySize);

    mProgram.mpSet = nullptr;
    mComputeProgram.mpSet = nullptr;
    QXEffectPreload::Shutdown();
    QXEffectCache::Destroy();
    RenderFeatures::SetQualityLevel(savedLevel);
    if (!featuresExisted)
        RenderFeatures::Destroy();
}

// The frame graph's execution binds through its own context rather than the cache's Draw: its draws
// and dispatches are noted in a running recording all the same, and a draw that cannot bind is not.
TEST_F(EffectDrawExecutionTest, GraphDrawsAndDispatchesNoteTheirProgramsInARunningPreloadRecording)
{
    const bool featuresExisted = RenderFeatures::Exists();
    if (!featuresExisted)
        RenderFeatures::Create();
    const int32_t savedLevel = RenderFeatures::GetQualityLevel();
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    QXEffectPreload::Shutdown();
    QXEffectPreload::Initialize();
    TempFolder userFolder("graph_draw_preload");
    TestFolderLocation user(userFolder.mPath, kEffectPreloadRecordLocation);
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    QXEffectVariantSet set;
    set.mEffectType = 12;
    set.mStaticSet = 0x5;
    mProgram.mpSet = &set;
    mProgram.mDynamicSet = 0x2;
    QXEffectVariantSet computeSet;
    computeSet.mEffectType = 30;
    mComputeProgram.mpSet = &computeSet;

    RenderFrameTargets targets(mHeap);
    RenderFrameGraph graph(mHeap, 3, nullptr);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    ASSERT_NE(record, nullptr);
    RenderView* view = graph.AddView(*record, RenderViewParams{});
    ASSERT_NE(view, nullptr);
    RenderPass* pass = view->AddPass(RenderPassParams{}, targets);
    ASSERT_NE(pass, nullptr);
    DrawCall draw;
    draw.mpProgramSet = &mProgram;
    draw.mpGeometry = mpState;
    draw.SetPrimitiveRange(4, 0, 2, 0);
    ASSERT_NE(pass->AddDraw(draw), nullptr);
    DispatchCall* dispatch = pass->NewDispatch();
    ASSERT_NE(dispatch, nullptr);
    dispatch->mpProgramSet = &mComputeProgram;

    ASSERT_TRUE(QXEffectPreload::BeginRecording(ResourceAddressString("town.scene")));
    RenderExecuteState state;
    state.mDraw = mContext;
    ExecuteRenderPassRecords(*pass, *view, state);
    std::vector<QXEffectPreloadEntry> entries = QXEffectPreload::Get()->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    std::sort(entries.begin(), entries.end(), [](const QXEffectPreloadEntry& a, const QXEffectPreloadEntry& b) {
        return a.mEffectType < b.mEffectType;
    });
    EXPECT_EQ(entries[0].mEffectType, 12);
    EXPECT_EQ(entries[0].mFeatures, EffectFeatureKey::FromParts(0x5, 0x2));
    EXPECT_EQ(entries[1].mEffectType, 30);
    EXPECT_EQ(entries[1].mpLayout, nullptr);

    // A draw without geometry binds nothing and is not noted.
    QXEffectVariantSet otherSet;
    otherSet.mEffectType = 13;
    mProgram.mpSet = &otherSet;
    pass->mRecords = RenderPassRecords{};
    draw.mpGeometry = nullptr;
    ASSERT_NE(pass->AddDraw(draw), nullptr);
    ExecuteRenderPassRecords(*pass, *view, state);
    EXPECT_EQ(QXEffectPreload::Get()->GetEntries().size(), 2u);

    QXEffectPreload::EndRecording();
    mProgram.mpSet = nullptr;
    mComputeProgram.mpSet = nullptr;
    QXEffectPreload::Shutdown();
    QXEffectCache::Destroy();
    RenderFeatures::SetQualityLevel(savedLevel);
    if (!featuresExisted)
        RenderFeatures::Destroy();
}

} // namespace
