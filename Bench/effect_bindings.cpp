// The binding walk on the recording device (count-only log): 100k draws, each binding 20 parameter
// types from 3 groups (a per-draw group with the object's uniform range and 4 textures picked per
// draw, and a render pass list of two groups with 3 uniform buffers, 2 buffers and 10 textures),
// beside a hand-written loop over the same 20 bindings per draw, flattened beforehand, comparing
// each with its slot and making the same device calls on a change. The ratio is what the list walk,
// the masks and the header reads cost per draw.
//
// The floor (RecordingDeviceFloor) makes only the device calls both sides must make, straight on the
// recording device's context: the calls the hand loop made in one pass, logged once and replayed
// with no compare, no view or sampler lookup and no platform context in between. Whatever a draw
// costs below it is the recording device's own work (its validation, census look-ups, owner claim
// and call counting). The calls are captured once, when the scene is made, so that no repetition of
// any side depends on which sides ran before it.
//
// The second floor (OwnBindingsLoop) is the least any walk must do above the device: the hand loop's
// compares and platform context calls, but after the first draw only over each draw's own 5
// bindings, knowing beforehand that the pass's 15 stay bound. It makes the floor's calls exactly
// (checked when the scene is made). What the engine costs above it is the walk's own bookkeeping:
// the needed set, the binding kinds, the view keys and the pass list memo.

#include "core/memory/LinearHeap.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/ParameterBufferUploadList.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/states/SamplerStateBlock.h"

#include "d3d11/D3D11.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kBindDrawCount = 100000;
constexpr int32_t kBindTextureCount = 4;
constexpr uint32_t kBindChunkWords = 8192;
constexpr size_t kBindDrawsPerChunk = kBindChunkWords / 64;
constexpr int32_t kBindPassUniforms[] = {0, 1, 2};
constexpr int32_t kBindPassBuffers[] = {30, 31};
constexpr int32_t kBindObjectUniform = 3;
constexpr int32_t kBindDrawTextures[] = {43, 44, 45, 46};
constexpr int32_t kBindPassTextureFirst = 47; // 47 to 56

// One binding of the hand-written loop: the type, what it binds and the offset of a uniform range.
struct FlatBinding
{
    int32_t type;
    void* resource;
    uint32_t offset;
};

// One device call of the floor, as the recording device logged it.
struct FloorCall
{
    enum Kind : uint8_t
    {
        eVertexConstantRange,
        ePixelShaderResource,
        ePixelSampler,
    };
    Kind kind;
    uint32_t slot;
    void* object;
    uint32_t first;
    uint32_t constants;
};

struct BindBenchScene
{
    GFXPlatformContext_DX11* context = nullptr;
    GFXPlatformProgram program;
    // Chunks of 8192 words, 64 per uniform block: the pass's blocks, then 128 draws per chunk.
    std::vector<QXEffectParameterBuffer*> uniforms;
    QXGFXBuffer* buffers[2] = {};
    QXTexture* textures[kBindTextureCount] = {};
    LinearHeap heap{0x400000, -1, eMiscAlloc};
    DrawParameters pass;
    std::vector<DrawParameters> draws;
    std::vector<FlatBinding> flat; // 20 per draw
    std::vector<FlatBinding> own;  // each draw's own 5 of them
    EffectParameterMask needed;
    // The floor's calls, captured once when the scene is made (see CaptureFloorCalls), and the name
    // of the call that kept them from being replayed (null when they can be).
    std::vector<FloorCall> floorCalls;
    const char* floorStray = nullptr;
    // Whether the own-bindings loop made the floor's calls exactly (checked once, with the capture).
    bool ownSameCalls = false;
};

QXTextureViewParams BenchView()
{
    QXTextureViewParams view;
    view.mMipCount = 1;
    return view;
}

void RunHandLoop(BindBenchScene& scene);
void RunOwnBindingsLoop(BindBenchScene& scene);
const char* CaptureFloorCalls(BindBenchScene& scene, std::vector<FloorCall>& calls,
                              void (*loop)(BindBenchScene&) = RunHandLoop);

BindBenchScene* MakeBindBenchScene()
{
    StartUpToProperties();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    BuildEffectParameterTables();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    static BindBenchScene scene;
    scene.context = GetGFXPlatformContext();
    const size_t count = BenchSize(kBindDrawCount);

    // Registers: uniforms in the vertex stage, buffers and textures in the pixel stage.
    uint8_t pixel = 0;
    for (int32_t type : kBindPassUniforms)
        scene.program.mParameters[type] = GFXProgramParameterEntry{64, 0, 0, static_cast<uint8_t>(type)};
    scene.program.mParameters[kBindObjectUniform] = GFXProgramParameterEntry{64, 0, 0, kBindObjectUniform};
    for (int32_t type : kBindPassBuffers)
        scene.program.mParameters[type].mPixelSlot = pixel++;
    for (int32_t type = kBindDrawTextures[0]; type < kBindPassTextureFirst + 10; ++type)
    {
        scene.program.mParameters[type].mPixelSlot = pixel;
        scene.program.mParameters[type].mPixelSamplerSlot = static_cast<uint8_t>(pixel - 2);
        ++pixel;
    }
    scene.context->SetProgram(&scene.program);

    const uint32_t words = kBindChunkWords;
    std::vector<uint8_t> zeros(size_t{words} * 4);
    ParameterBufferUploadList upload;
    for (size_t chunk = 0; chunk < 1 + (count + kBindDrawsPerChunk - 1) / kBindDrawsPerChunk; ++chunk)
    {
        auto* uniforms = new QXEffectParameterBuffer;
        uniforms->ModifyRefCount(1);
        uniforms->SetSize(words, eEffectParameterBufferUsage_Flushed);
        upload.Write(uniforms, zeros.data(), words * 4, 0);
        scene.uniforms.push_back(uniforms);
    }
    for (QXGFXBuffer*& buffer : scene.buffers)
    {
        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = eGFXBufferUsage_ShaderResource;
        desc.mResourceUsage = 4;
        desc.mSize = 64;
        desc.mStride = 4;
        buffer = new QXGFXBuffer;
        buffer->ModifyRefCount(1);
        buffer->mpPlatformBuffer = CreatePlatformBuffer(desc);
    }
    for (QXTexture*& texture : scene.textures)
    {
        texture = new QXTexture;
        QXTextureCreateParams params;
        params.mSurfaceFormat = eSurface_RGBA8;
        params.mSurfaceGamma = eSurfaceGamma_Linear;
        params.mWidth = 4;
        params.mHeight = 4;
        params.mNumMipLevels = 1;
        texture->Create(params);
    }

    // The pass: its uniform buffers and buffers in one group, its textures in another.
    EffectParameterMask passFixed;
    for (int32_t type : kBindPassUniforms)
        passFixed.Set(static_cast<uint32_t>(type));
    for (int32_t type : kBindPassBuffers)
        passFixed.Set(static_cast<uint32_t>(type));
    EffectParameterGroup* fixed = scene.pass.AddGroup(scene.heap, passFixed);
    for (int32_t i = 0; i < 3; ++i)
        fixed->SetBuffer(kBindPassUniforms[i], scene.uniforms[0], static_cast<uint32_t>(i) * 64);
    for (int32_t i = 0; i < 2; ++i)
        fixed->SetResourceBuffer(kBindPassBuffers[i], scene.buffers[i]);
    EffectParameterMask passTextures;
    for (int32_t type = kBindPassTextureFirst; type < kBindPassTextureFirst + 10; ++type)
        passTextures.Set(static_cast<uint32_t>(type));
    EffectParameterGroup* textures = scene.pass.AddGroup(scene.heap, passTextures);
    for (int32_t type = kBindPassTextureFirst; type < kBindPassTextureFirst + 10; ++type)
        textures->SetTexture(type, scene.textures[type % kBindTextureCount], BenchView());

    EffectParameterMask drawMask;
    drawMask.Set(kBindObjectUniform);
    for (int32_t type : kBindDrawTextures)
        drawMask.Set(static_cast<uint32_t>(type));
    scene.needed = passFixed;
    for (int32_t word = 0; word < 4; ++word)
        scene.needed.mWords[word] |= passTextures.mWords[word] | drawMask.mWords[word];

    scene.draws.resize(count);
    scene.flat.reserve(count * 20);
    scene.own.reserve(count * 5);
    for (size_t i = 0; i < count; ++i)
    {
        EffectParameterGroup* group = scene.draws[i].AddGroup(scene.heap, drawMask);
        QXEffectParameterBuffer* chunk = scene.uniforms[1 + i / kBindDrawsPerChunk];
        const uint32_t offset = static_cast<uint32_t>(i % kBindDrawsPerChunk) * 64;
        group->SetBuffer(kBindObjectUniform, chunk, offset);
        // Neighbouring draws mostly share their textures, as draws of one material do.
        for (int32_t t = 0; t < 4; ++t)
            group->SetTexture(kBindDrawTextures[t],
                              scene.textures[(i / 8 + static_cast<size_t>(t)) % kBindTextureCount], BenchView());
        for (int32_t type : kBindPassUniforms)
            scene.flat.push_back({type, scene.uniforms[0], static_cast<uint32_t>(type) * 64});
        scene.flat.push_back({kBindObjectUniform, chunk, offset});
        for (int32_t b = 0; b < 2; ++b)
            scene.flat.push_back({kBindPassBuffers[b], scene.buffers[b], 0});
        for (int32_t t = 0; t < 4; ++t)
            scene.flat.push_back(
                {kBindDrawTextures[t], scene.textures[(i / 8 + static_cast<size_t>(t)) % kBindTextureCount], 0});
        for (int32_t type = kBindPassTextureFirst; type < kBindPassTextureFirst + 10; ++type)
            scene.flat.push_back({type, scene.textures[type % kBindTextureCount], 0});
        scene.own.push_back(scene.flat[i * 20 + 3]);
        scene.own.insert(scene.own.end(), scene.flat.begin() + static_cast<ptrdiff_t>(i * 20 + 6),
                         scene.flat.begin() + static_cast<ptrdiff_t>(i * 20 + 10));
    }
    // Once for the whole run, before any side: each repetition of the floor replays the same calls
    // whatever ran before it, and skips in every repetition or in none (the benchmark library
    // aborts the program when some repetitions of a benchmark skip and others run).
    scene.floorStray = CaptureFloorCalls(scene, scene.floorCalls);
    std::vector<FloorCall> ownCalls;
    scene.ownSameCalls = scene.floorStray == nullptr &&
                         CaptureFloorCalls(scene, ownCalls, RunOwnBindingsLoop) == nullptr &&
                         ownCalls.size() == scene.floorCalls.size() &&
                         std::equal(ownCalls.begin(), ownCalls.end(), scene.floorCalls.begin(),
                                    [](const FloorCall& a, const FloorCall& b) {
                                        return a.kind == b.kind && a.slot == b.slot && a.object == b.object &&
                                               a.first == b.first && a.constants == b.constants;
                                    });
    return &scene;
}

BindBenchScene* GetBindBenchScene()
{
    static BindBenchScene* scene = MakeBindBenchScene();
    return scene;
}

void BM_EffectBindings_Engine(benchmark::State& state)
{
    BindBenchScene* scene = GetBindBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = scene->draws.size();
    for (auto _ : state)
    {
        EffectParameterBindings bindings(scene->context);
        for (size_t i = 0; i < count; ++i)
            bindings.Bind(scene->draws[i], scene->pass, scene->needed, nullptr);
        benchmark::ClobberMemory();
    }
    scene->context->UnbindResources();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_EffectBindings_Engine)->Unit(benchmark::kMillisecond);

// One pass of the hand-written loop over every draw's 20 flattened bindings, from empty slots.
void RunHandLoop(BindBenchScene& scene)
{
    GFXPlatformContext_DX11& context = *scene.context;
    const size_t count = scene.draws.size();
    const QXTextureViewParams view = BenchView();
    const void* uniformSlots[kEffectUniformBufferTypeCount] = {};
    uint32_t uniformOffsets[kEffectUniformBufferTypeCount] = {};
    const void* resourceSlots[kEffectParameterTypeCount] = {};
    const FlatBinding* binding = scene.flat.data();
    for (size_t i = 0; i < count; ++i)
    {
        for (int32_t n = 0; n < 20; ++n, ++binding)
        {
            const int32_t type = binding->type;
            if (type < kEffectFirstBufferType)
            {
                if (uniformSlots[type] == binding->resource && uniformOffsets[type] == binding->offset)
                    continue;
                auto* buffer = static_cast<QXEffectParameterBuffer*>(binding->resource);
                context.SetUniformBufferRange(static_cast<uint32_t>(type), buffer->mpPlatformBuffer, binding->offset,
                                              (buffer->mSize - binding->offset + 3) / 4);
                uniformSlots[type] = buffer;
                uniformOffsets[type] = binding->offset;
            }
            else if (resourceSlots[type] != binding->resource)
            {
                if (type < kEffectFirstTextureType)
                    context.SetBufferResource(static_cast<uint32_t>(type),
                                              static_cast<QXGFXBuffer*>(binding->resource)->mpPlatformBuffer);
                else
                    context.BindTexture(static_cast<uint32_t>(type), static_cast<QXTexture*>(binding->resource),
                                        static_cast<QXTexture*>(binding->resource)->mSamplerState.mData, view);
                resourceSlots[type] = binding->resource;
            }
        }
    }
}

// The least a binding walk must do: one pass like the hand loop's, but after the first draw only over
// each draw's own 5 bindings (the object's range and its 4 textures), the pass's 15 held bound from
// the first draw on, as they are. The same device calls in the same order.
void RunOwnBindingsLoop(BindBenchScene& scene)
{
    GFXPlatformContext_DX11& context = *scene.context;
    const size_t count = scene.draws.size();
    const QXTextureViewParams view = BenchView();
    const void* uniformSlots[kEffectUniformBufferTypeCount] = {};
    uint32_t uniformOffsets[kEffectUniformBufferTypeCount] = {};
    const void* resourceSlots[kEffectParameterTypeCount] = {};
    const auto bind = [&](const FlatBinding& binding) {
        const int32_t type = binding.type;
        if (type < kEffectFirstBufferType)
        {
            if (uniformSlots[type] == binding.resource && uniformOffsets[type] == binding.offset)
                return;
            auto* buffer = static_cast<QXEffectParameterBuffer*>(binding.resource);
            context.SetUniformBufferRange(static_cast<uint32_t>(type), buffer->mpPlatformBuffer, binding.offset,
                                          (buffer->mSize - binding.offset + 3) / 4);
            uniformSlots[type] = buffer;
            uniformOffsets[type] = binding.offset;
        }
        else if (resourceSlots[type] != binding.resource)
        {
            if (type < kEffectFirstTextureType)
                context.SetBufferResource(static_cast<uint32_t>(type),
                                          static_cast<QXGFXBuffer*>(binding.resource)->mpPlatformBuffer);
            else
                context.BindTexture(static_cast<uint32_t>(type), static_cast<QXTexture*>(binding.resource),
                                    static_cast<QXTexture*>(binding.resource)->mSamplerState.mData, view);
            resourceSlots[type] = binding.resource;
        }
    };
    for (size_t n = 0; n < 20 && count > 0; ++n)
        bind(scene.flat[n]);
    const FlatBinding* binding = scene.own.data() + 5;
    for (size_t i = 1; i < count; ++i)
        for (int32_t n = 0; n < 5; ++n, ++binding)
            bind(*binding);
}

void BM_EffectBindings_OwnBindingsLoop(benchmark::State& state)
{
    BindBenchScene* scene = GetBindBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    if (!scene->ownSameCalls)
    {
        state.SkipWithError("the own-bindings loop does not make the hand loop's device calls");
        return;
    }
    for (auto _ : state)
    {
        RunOwnBindingsLoop(*scene);
        benchmark::ClobberMemory();
    }
    scene->context->UnbindResources();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene->draws.size()));
}
BENCHMARK(BM_EffectBindings_OwnBindingsLoop)->Unit(benchmark::kMillisecond);

// The device calls of one hand-loop pass from empty slots; the name of the first call of another
// kind or of more than one slot when one shows up (the floor would then not replay what the loop
// does), else null.
const char* CaptureFloorCalls(BindBenchScene& scene, std::vector<FloorCall>& calls, void (*loop)(BindBenchScene&))
{
    // A first pass makes the views and samplers the loop binds, as the sides' own first passes do,
    // so that the captured pass holds only binding calls.
    scene.context->UnbindResources();
    loop(scene);
    scene.context->UnbindResources();
    d3d11rec::SetLogMode(d3d11rec::LogMode::Full);
    d3d11rec::CallCursor cursor;
    loop(scene);
    const std::vector<d3d11rec::CallRecord> log = cursor.Take();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    scene.context->UnbindResources();
    calls.clear();
    calls.reserve(log.size());
    for (const d3d11rec::CallRecord& record : log)
    {
        FloorCall call{};
        if (std::strcmp(record.name, "VSSetConstantBuffers1") == 0 && record.argumentCount == 5)
        {
            call.kind = FloorCall::eVertexConstantRange;
            call.first = static_cast<uint32_t>(record.arguments[3]);
            call.constants = static_cast<uint32_t>(record.arguments[4]);
        }
        else if (std::strcmp(record.name, "PSSetShaderResources") == 0 && record.argumentCount == 3)
            call.kind = FloorCall::ePixelShaderResource;
        else if (std::strcmp(record.name, "PSSetSamplers") == 0 && record.argumentCount == 3)
            call.kind = FloorCall::ePixelSampler;
        else
            return record.name;
        if (record.arguments[1] != 1)
            return record.name;
        call.slot = static_cast<uint32_t>(record.arguments[0]);
        call.object = reinterpret_cast<void*>(static_cast<uintptr_t>(record.arguments[2]));
        calls.push_back(call);
    }
    return nullptr;
}

void BM_EffectBindings_HandLoop(benchmark::State& state)
{
    BindBenchScene* scene = GetBindBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    for (auto _ : state)
    {
        RunHandLoop(*scene);
        benchmark::ClobberMemory();
    }
    scene->context->UnbindResources();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene->draws.size()));
}
BENCHMARK(BM_EffectBindings_HandLoop)->Unit(benchmark::kMillisecond);

void BM_EffectBindings_RecordingDeviceFloor(benchmark::State& state)
{
    BindBenchScene* scene = GetBindBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    if (scene->floorStray != nullptr)
    {
        const std::string message =
            std::string("the hand loop made a device call the floor does not replay: ") + scene->floorStray;
        state.SkipWithError(message.c_str());
        return;
    }
    const std::vector<FloorCall>& calls = scene->floorCalls;
    ID3D11DeviceContext1* device = scene->context->mpContext;
    for (auto _ : state)
    {
        for (const FloorCall& call : calls)
        {
            switch (call.kind)
            {
            case FloorCall::eVertexConstantRange:
            {
                auto* buffer = static_cast<ID3D11Buffer*>(call.object);
                device->VSSetConstantBuffers1(call.slot, 1, &buffer, &call.first, &call.constants);
                break;
            }
            case FloorCall::ePixelShaderResource:
            {
                auto* view = static_cast<ID3D11ShaderResourceView*>(call.object);
                device->PSSetShaderResources(call.slot, 1, &view);
                break;
            }
            case FloorCall::ePixelSampler:
            {
                auto* sampler = static_cast<ID3D11SamplerState*>(call.object);
                device->PSSetSamplers(call.slot, 1, &sampler);
                break;
            }
            }
        }
        benchmark::ClobberMemory();
    }
    scene->context->UnbindResources();
    state.counters["calls_per_draw"] = static_cast<double>(calls.size()) / static_cast<double>(scene->draws.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene->draws.size()));
}
// bench goal: EffectBindings RecordingDeviceFloor <= 2 (floor)
// bench goal: EffectBindings OwnBindingsLoop (floor)
BENCHMARK(BM_EffectBindings_RecordingDeviceFloor)->Unit(benchmark::kMillisecond);
} // namespace
