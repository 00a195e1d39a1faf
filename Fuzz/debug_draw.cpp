// libFuzzer target of immediate drawing: the input is a byte program of billboards (raw float bits
// for position, size and angle: NaN, infinities and huge values among them; any target size), texts
// (bytes of any value, line breaks and spaces among them, with character counts far beyond their
// length), pass quads and full-screen draws into the alpha pass of a frame being built on the
// recording render device. A billboard is drawn only when its position is below 1 on both axes; a
// text never reads past its end and never draws more quads than its characters; every draw has the
// static or dynamic geometry it names. With DEBUG_DRAW_FUZZ_SEEDS=<folder> set, seeds are first
// written there.

#include "FuzzRecordingDevice.h"
#include "core/jobs/CallbackQueues.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/EventPool.h"
#include "properties/PropertiesStartUp.h"
#include "render/DynamicDrawData.h"
#include "render/Font.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kFrame = 5;

Font& FuzzFont()
{
    // A render resource: made once in place, never copied.
    static Font* const font = [] {
        auto* made = new Font();
        made->mHeight = 14.0f;
        for (uint32_t code = 0; code < 128; code += 3)
        {
            Font::GlyphInfo glyph;
            glyph.mGlyph = TRect<float>{0.0f, 0.125f, 0.0f, 0.25f};
            glyph.mWidth = static_cast<float>(code % 11);
            glyph.mHeight = 9.0f;
            glyph.mXAdvance = 7.0f;
            made->mGlyphInfo[code] = glyph;
        }
        made->BuildGlyphTable();
        return made;
    }();
    return *font;
}

float ReadFloat(FuzzProgram& in)
{
    return std::bit_cast<float>(in.Word());
}

DebugDrawParams ReadParams(FuzzProgram& in, QXTexture& texture)
{
    DebugDrawParams params;
    params.mTargetWidth = static_cast<int32_t>(in.Word());
    params.mTargetHeight = static_cast<int32_t>(in.Word());
    const uint8_t flags = in.Byte();
    if ((flags & 1) != 0)
        params.mpTexture = &texture;
    if ((flags & 2) != 0)
        params.SetBlendMode(static_cast<int8_t>(in.Byte()));
    params.mUVOffset = Vector2(ReadFloat(in), ReadFloat(in));
    params.mColor = Color(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in));
    params.mpFont = &FuzzFont();
    return params;
}

// A draw's geometry is what its kind names: none for an empty text, else a vertex state.
void CheckDraw(const DrawCall* draw)
{
    if (draw == nullptr)
        return;
    if (draw->mCount != 0 && draw->mpGeometry == nullptr)
        std::abort();
    if (draw->mpProgramSet == nullptr)
        std::abort();
}

void RunProgram(FuzzProgram& in, RenderPass& pass, QXTexture& texture)
{
    for (int32_t step = 0; step < 64 && in.More(); ++step)
    {
        const uint8_t op = in.Byte() % 4;
        DebugDrawParams params = ReadParams(in, texture);
        switch (op)
        {
        case 0:
        {
            const Vector2 position(ReadFloat(in), ReadFloat(in));
            const Vector2 size(ReadFloat(in), ReadFloat(in));
            const float angle = ReadFloat(in);
            const DrawCall* draw = pass.DrawBillboard(params, position, size, angle);
            if (draw != nullptr && !(position.x < 1.0f && position.y < 1.0f))
                std::abort();
            CheckDraw(draw);
            break;
        }
        case 1:
        {
            // The text on a heap block of its own size, so that a read past its end is caught.
            const size_t length = in.Byte() % 48;
            std::string text;
            for (size_t i = 0; i < length && in.More(); ++i)
            {
                const uint8_t byte = in.Byte();
                text.push_back(static_cast<char>(byte != 0 ? byte : ' ')); // no terminator inside
            }
            text.shrink_to_fit();
            const auto count = static_cast<int32_t>(in.Word());
            const Vector2 position(ReadFloat(in), ReadFloat(in));
            const DrawCall* draw = pass.DrawString(params, position, text.c_str(), count);
            if (draw != nullptr && draw->mCount > 2 * text.size())
                std::abort();
            CheckDraw(draw);
            break;
        }
        case 2: CheckDraw(pass.DrawPassQuad(params, (in.Byte() & 1) != 0, (in.Byte() & 1) != 0)); break;
        default:
        {
            QXRenderStateBlock state(in.Word(), in.Word(), in.Word());
            const DrawCall* draw = pass.AddFullScreenDraw(QXEffectCache::GetProgram(nullptr, kFrame, 3, 0, 0, -1),
                                                          DrawParameters{}, state, in.Word());
            if (draw != nullptr && QXRenderStateBlock::GetField(draw->mRenderState, eRSField_CullMode) != 0)
                std::abort();
            CheckDraw(draw);
            break;
        }
        }
    }
}

void WriteDebugDrawSeeds(const char* folder)
{
    auto word = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    auto floatWord = [&word](std::vector<uint8_t>& out, float value) { word(out, std::bit_cast<uint32_t>(value)); };
    auto params = [&](std::vector<uint8_t>& out, uint8_t flags) {
        word(out, 640);
        word(out, 360);
        out.push_back(flags);
        for (float value : {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f})
            floatWord(out, value);
    };
    std::vector<uint8_t> billboards;
    for (float x : {0.5f, 1.0f, -0.01f, 0.999f})
    {
        billboards.push_back(0);
        params(billboards, 1);
        for (float value : {x, 0.5f, 16.0f, 16.0f, 0.3f})
            floatWord(billboards, value);
    }
    WriteSeedBytes(folder, 0, ".bin", billboards);
    std::vector<uint8_t> text;
    text.push_back(1);
    params(text, 0);
    text.push_back(5);
    for (char c : std::string("\n \nA"))
        text.push_back(static_cast<uint8_t>(c));
    text.push_back('B');
    word(text, 1000);
    floatWord(text, 0.25f);
    floatWord(text, 0.25f);
    WriteSeedBytes(folder, 1, ".bin", text);
    std::vector<uint8_t> quads{2};
    params(quads, 1);
    quads.push_back(1);
    quads.push_back(0);
    quads.push_back(3);
    params(quads, 0);
    for (int i = 0; i < 4; ++i)
        word(quads, 0x12345678u * static_cast<uint32_t>(i + 1));
    WriteSeedBytes(folder, 2, ".bin", quads);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RequireFuzzSetUp(CallbackQueues::Create(), "callback queues");
    RequireFuzzSetUp(EventPool::Create(), "event pool");
    RegisterRenderContainers();
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    // Uniform blocks on the frame heap: every fill is written.
    GetGFXPlatformContext()->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
    BuildEffectParameterTables();
    BuildRenderTechniqueTables();
    RequireFuzzSetUp(QXEffectCache::CreateEffectCache(), "effect cache");
    static EffectProgramProvider provider;
    SetEffectProgramProvider(&provider);
    RequireFuzzSetUp(CreateStaticTextures(), "static render resources");
    RequireFuzzSetUp(DynamicDrawData::Create(), "dynamic draw data");
    if (const char* folder = std::getenv("DEBUG_DRAW_FUZZ_SEEDS"))
        WriteDebugDrawSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LinearHeap heap(0x40000, -1, eMiscAlloc);
    {
        FuzzProgram in{data, size};
        QXTexture texture;
        RenderFrameUpdateList updates(&heap, nullptr, kFrame, 0);
        RenderFrameTargets targets(heap);
        RenderFrameGraph graph(heap, kFrame, &updates);
        RenderSceneRecord* record = graph.AddEmptySceneRecord();
        RenderView* view = record != nullptr ? graph.AddView(*record, RenderViewParams{}) : nullptr;
        if (view != nullptr)
        {
            MainPassesRequest request;
            request.mbBackBuffer = 1;
            view->AddMainPasses(targets, request);
            if (RenderPass* pass = view->GetPass(kDebugDrawDefaultPassType))
                RunProgram(in, *pass, texture);
        }
    }
    // The frame's dynamic vertices go back to the pool with the heap.
    heap.Reset();
    return 0;
}
