// Ordering one pass's records before they are issued: the engine walks the pass's draw list, keeps
// the visible draws of a drawing kind and sorts them by key (equal keys in insertion order), beside
// std::sort over ready-made {key, index} pairs. Both start from the same random keys.
//
// Executing a pass of 10k draws on the recording device (count-only log): the engine sorts and
// issues the pass's records through the effect draw path (program, parameter bindings, input layout,
// render state, draw), beside a hand-written loop that sets the same program once and issues the
// same draws, in the same order, with the layout looked up once. The hand loop is a floor: it issues
// from a list put in key order before the timing, so it leaves out the gathering and sorting of the
// pass's records that the engine does at every execution (FrameGraphPassSort measures that part).

#include "core/memory/LinearHeap.h"
#include "d3d11/recording/RecordingControl.h"
#include "dxbcasm/TestShaders.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphExecution.h"
#include "streams/DataStream.h"
#include "support/CompiledShaderWriter.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct FrameGraphKeyIndex
{
    uint64_t key;
    uint32_t index;
};

std::vector<uint64_t> MakeFrameGraphKeys(size_t count)
{
    std::mt19937 random(11);
    std::vector<uint64_t> keys(count);
    for (uint64_t& key : keys)
        key = MakeDrawSortKey(static_cast<int32_t>(random() % 3), static_cast<int32_t>(random() % 64) - 32,
                              static_cast<int32_t>(random() % 1024), static_cast<float>(random() % 2000) * 0.1f);
    return keys;
}

void BM_FrameGraphPassSort_Engine(benchmark::State& state)
{
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    LinearHeap heap(1 << 20, -1, eMiscAlloc);
    RenderFrameTargets targets(heap);
    RenderFrameGraph graph(heap, 1, nullptr);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    RenderView* view = graph.AddView(*record, RenderViewParams{});
    RenderPass* pass = view->AddPass(RenderPassParams(5), targets);
    for (uint64_t key : MakeFrameGraphKeys(count))
    {
        DrawCall* draw = pass->NewDraw();
        draw->mSortKey = key;
        draw->mPrimitiveKind = 4;
    }
    for (auto _ : state)
    {
        const DrawCall* const* ordered = nullptr;
        benchmark::DoNotOptimize(OrderRenderPassDraws(*pass, *view, ordered));
        benchmark::DoNotOptimize(ordered);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_FrameGraphPassSort_Engine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameGraphPassSort_StdSort(benchmark::State& state)
{
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    const std::vector<uint64_t> keys = MakeFrameGraphKeys(count);
    std::vector<FrameGraphKeyIndex> pairs;
    pairs.reserve(count);
    for (auto _ : state)
    {
        pairs.clear();
        for (size_t i = 0; i < count; ++i)
            pairs.push_back(FrameGraphKeyIndex{keys[i], static_cast<uint32_t>(i)});
        std::sort(pairs.begin(), pairs.end(), [](const FrameGraphKeyIndex& a, const FrameGraphKeyIndex& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_FrameGraphPassSort_StdSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr size_t kExecuteDraws = 10000;
constexpr uint32_t kExecuteStates = 16;

GFXPlatformShader* MakeBenchShader(dxbcasm::TestShader test, uint32_t stage)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

// The device, one ready program, one vertex state and a pass of draws over 16 render states, made
// once for the file.
struct ExecuteBenchScene
{
    GFXPlatformContext_DX11* context = nullptr;
    QXEffectPass pass;
    QXEffectProgram program;
    QXGFXVertexState* geometry = nullptr;
    EffectInputLayoutTable layouts;
    EffectParameterBindings* bindings = nullptr;
    LinearHeap heap{1 << 20, -1, eMiscAlloc};
    RenderFrameTargets* targets = nullptr;
    RenderFrameGraph* graph = nullptr;
    RenderView* view = nullptr;
    RenderPass* renderPass = nullptr;
};

ExecuteBenchScene* MakeExecuteBenchScene()
{
    StartUpToProperties();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    BuildEffectParameterTables();
    static ExecuteBenchScene scene;
    scene.context = GetGFXPlatformContext();
    GFXPlatformShader* vertex = MakeBenchShader(dxbcasm::TestShader::PassThroughVertex, kShaderStageVertex);
    GFXPlatformShader* pixel = MakeBenchShader(dxbcasm::TestShader::ConstantColourPixel, kShaderStagePixel);
    if (vertex == nullptr || pixel == nullptr)
        return nullptr;
    scene.pass.mpPlatformProgram = CreatePlatformProgram(vertex, pixel, nullptr);
    scene.program.mState = eEffectProgramState_Ready;
    scene.program.mPassCount = 1;
    scene.program.mpPasses = &scene.pass;

    GFXPlatformBufferDesc desc;
    desc.mBufferUsage = eGFXBufferUsage_Vertex;
    desc.mResourceUsage = 1;
    desc.mSize = 24 * 4;
    desc.mStride = 24;
    auto* vertices = new QXGFXBuffer;
    vertices->ModifyRefCount(1);
    vertices->mStride = 24;
    vertices->mpPlatformBuffer = CreatePlatformBuffer(desc);
    scene.geometry = new QXGFXVertexState;
    scene.geometry->ModifyRefCount(1);
    scene.geometry->SetVertexBuffer(0, vertices);
    scene.geometry->mVertexBufferCount = 1;
    scene.geometry->mAttributes[0] = GFXPlatformAttributeParams{0, eGFXPlatformFormat_F32x4, 0, 0, 0, 0};
    scene.geometry->mAttributes[1] = GFXPlatformAttributeParams{6, eGFXPlatformFormat_F32x2, 0, 0, 0, 16};
    scene.geometry->mAttributeCount = 2;
    scene.bindings = new EffectParameterBindings(scene.context);

    scene.targets = scene.heap.New<RenderFrameTargets>(alignof(RenderFrameTargets), scene.heap);
    scene.graph = scene.heap.New<RenderFrameGraph>(alignof(RenderFrameGraph), scene.heap, 1, nullptr);
    RenderSceneRecord* record = scene.graph->AddEmptySceneRecord();
    scene.view = scene.graph->AddView(*record, RenderViewParams{});
    scene.renderPass = scene.view->AddPass(RenderPassParams(5), *scene.targets);
    QXRenderStateBlock states[kExecuteStates];
    for (uint32_t i = 0; i < kExecuteStates; ++i)
    {
        QXRenderStateBlock::SetField(states[i], eRSField_StencilRef, i);
        QXRenderStateBlock::SetField(states[i], eRSField_CullMode, i % 3);
    }
    const std::vector<uint64_t> keys = MakeFrameGraphKeys(BenchSize(kExecuteDraws));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        DrawCall* draw = scene.renderPass->NewDraw();
        draw->mSortKey = keys[i];
        draw->mpProgramSet = &scene.program;
        draw->mpGeometry = scene.geometry;
        draw->mRenderState = states[i % kExecuteStates];
        draw->SetPrimitiveRange(4, 0, 1, 1);
    }
    return &scene;
}

ExecuteBenchScene* GetExecuteBenchScene()
{
    static ExecuteBenchScene* scene = MakeExecuteBenchScene();
    return scene;
}

void BM_FrameGraphExecute_Engine(benchmark::State& state)
{
    ExecuteBenchScene* scene = GetExecuteBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    RenderExecuteState execute;
    execute.mDraw.mpDevice = scene->context;
    execute.mDraw.mpBindings = scene->bindings;
    execute.mDraw.mpInputLayouts = &scene->layouts;
    execute.mDraw.mFence = 1;
    for (auto _ : state)
    {
        ExecuteRenderPassRecords(*scene->renderPass, *scene->view, execute);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene->renderPass->mRecords.mDrawCount));
}
BENCHMARK(BM_FrameGraphExecute_Engine)->Unit(benchmark::kMicrosecond);

void BM_FrameGraphExecute_HandLoop(benchmark::State& state)
{
    ExecuteBenchScene* scene = GetExecuteBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    // The draws in the order the engine issues them, with everything looked up before the loop.
    std::vector<FrameGraphKeyIndex> order;
    std::vector<const DrawCall*> draws;
    for (const DrawCall* draw = scene->renderPass->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
        draws.push_back(draw);
    std::reverse(draws.begin(), draws.end());
    for (size_t i = 0; i < draws.size(); ++i)
        order.push_back(FrameGraphKeyIndex{draws[i]->mSortKey, static_cast<uint32_t>(i)});
    std::sort(order.begin(), order.end(), [](const FrameGraphKeyIndex& a, const FrameGraphKeyIndex& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    std::vector<GFXDrawDesc> descs;
    const GFXPlatformInputLayout* layout =
        scene->layouts.GetInputLayout(scene->geometry, 0, scene->pass.mpPlatformProgram, 1);
    for (const FrameGraphKeyIndex& entry : order)
    {
        GFXDrawDesc desc;
        desc.mpVertexBinding = layout;
        desc.mRenderState = draws[entry.index]->mRenderState;
        desc.mPrimitiveKind = 4;
        desc.mPrimitiveCount = 1;
        desc.mInstanceCount = 1;
        descs.push_back(desc);
    }
    GFXPlatformContext_DX11& context = *scene->context;
    for (auto _ : state)
    {
        context.SetProgram(scene->pass.mpPlatformProgram);
        for (const GFXDrawDesc& desc : descs)
            context.Draw(desc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * descs.size()));
}
// bench goal: FrameGraphExecute HandLoop <= 1.5 (floor)
BENCHMARK(BM_FrameGraphExecute_HandLoop)->Unit(benchmark::kMicrosecond);
} // namespace
