// The overlay manager's render pass over 8 overlays of 20 objects each (10 sprites of a 4 x 4 sheet,
// 10 texts), all up and none owning the fade: the pass takes each entry's commands, times the
// instance, samples its objects and issues their draws. Beside it a hand loop that issues the same
// 160 draws with the same parameters (cells, sizes, blend modes, render states) into the same sink,
// without manager, instances or objects. And the take-back's swap of a hand-off list under its lock,
// beside a bare mutex.

#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "address/ResourceAddress.h"
#include "render/Font.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "render/frame/DebugDraw.h"
#include "resources/ObjCacheMgr.h"
#include "text/OverlayManager.h"
#include "text/OverlayObjects.h"
#include "text/TextStartUp.h"

namespace overlaypassbench
{
constexpr int32_t kOverlayBenchOverlays = 8;
constexpr int32_t kOverlayBenchSprites = 10;
constexpr int32_t kOverlayBenchTexts = 10;

class CountingSink final : public OverlayDrawSink, public OverlayFrameSink
{
public:
    void GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 1920;
        height = 1080;
    }
    void DrawScreenQuad(const DebugDrawParams& params, bool, bool) override { Note(params); }
    void DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size, float) override
    {
        Note(params);
        mSum += position.x + size.y;
    }
    void DrawString(const DebugDrawParams& params, const Vector2& position, const String& text) override
    {
        Note(params);
        mSum += position.y + static_cast<float>(text.length());
    }
    OverlayDrawSink* BeginOverlayPass(bool, float) override { return this; }
    void AddDeviceOverlay(bool) override {}

    int64_t mDraws = 0;
    float mSum = 0.0f;

private:
    void Note(const DebugDrawParams& params)
    {
        ++mDraws;
        mSum += params.mColor.a + params.mUVOffset.x;
    }
};

template <class T>
Handle<T> AddObject(const std::string& name, T* object)
{
    HandleBase record =
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), object, GetMetaClassDescription<T>());
    return Handle<T>(record.GetHandleObjectInfo());
}

struct OverlayBench
{
    std::vector<Handle<QXOverlayData>> mOverlays;
    Handle<ParticleSprite> mhSheet;
    Handle<Font> mhFont;
    CountingSink mSink;

    OverlayBench()
    {
        static const bool sStarted = StartUpToText();
        (void)sStarted;
        OverlayManager::Create();
        auto* sheet = static_cast<ParticleSprite*>(GetMetaClassDescription<ParticleSprite>()->New());
        sheet->mTextureX = 4;
        sheet->mTextureY = 4;
        sheet->mAnimations.Push({Symbol("spin"), 0, 16});
        sheet->mhTexture[0] =
            AddObject("bench_sheet.d3dtx", static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New()));
        mhSheet = AddObject("bench.sprite", sheet);
        mhFont = AddObject("bench.font", static_cast<Font*>(GetMetaClassDescription<Font>()->New()));
        for (int32_t o = 0; o < kOverlayBenchOverlays; ++o)
        {
            auto* data = static_cast<QXOverlayData*>(GetMetaClassDescription<QXOverlayData>()->New());
            for (int32_t i = 0; i < kOverlayBenchSprites; ++i)
            {
                QXOverlayObjectData_Sprite* sprite = data->mSpriteObjects.AddDefault();
                sprite->mParams.mhSprite = mhSheet;
                sprite->mParams.mAnimationSpeed = 8.0f;
                sprite->mParams.mFlags.Set(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop);
                sprite->mParams.mInitialPosition = Vector2(0.05f * static_cast<float>(i), 0.1f);
                sprite->mParams.mSize = Vector2(0.1f, 0.1f);
            }
            for (int32_t i = 0; i < kOverlayBenchTexts; ++i)
            {
                QXOverlayObjectData_Text* text = data->mTextObjects.AddDefault();
                text->mParams.mhFont = mhFont;
                text->mParams.mText = "Loading";
                text->mParams.mInitialPosition = Vector2(0.1f, 0.05f * static_cast<float>(i));
            }
            mOverlays.push_back(AddObject("bench_" + std::to_string(o) + ".overlay", data));
            OverlayManager::Show(mOverlays.back(), OverlayManager::eShow_WithoutFade);
        }
        // The first pass takes the entries to the render side and runs their shows.
        OverlayManager::RenderPassInto(mSink, 0.016f, 0.0f);
    }
};

OverlayBench& OverlayPassBench()
{
    static OverlayBench* sBench = new OverlayBench();
    return *sBench;
}

// The draws the pass issues, made directly: each sprite's cell, size and colour, each text's.
void HandOverlayDraws(OverlayBench& b, float time, CountingSink& sink)
{
    int32_t width = 0;
    int32_t height = 0;
    sink.GetBackBufferSize(width, height);
    const ParticleSprite* sheet = b.mhSheet.GetObject();
    const String text("Loading");
    for (const Handle<QXOverlayData>& overlay : b.mOverlays)
    {
        const QXOverlayData* data = overlay.GetObject();
        for (int32_t i = 0; i < data->mSpriteObjects.GetSize(); ++i)
        {
            const QXOverlaySpriteParams& params = data->mSpriteObjects[i].mParams;
            // The sheet's figures as read from data, not constants the compiler could fold.
            const int32_t frames = sheet->mAnimations[0].mFrameCount;
            const int32_t across = sheet->mTextureX;
            const int32_t frame = static_cast<int32_t>(params.mAnimationSpeed * time) % frames;
            const float cellWidth = 1.0f / static_cast<float>(across);
            const float cellHeight = 1.0f / static_cast<float>(sheet->mTextureY);
            DebugDrawParams draw;
            draw.mTargetWidth = width;
            draw.mTargetHeight = height;
            draw.SetBlendMode(sheet->mBlendMode.mVal);
            draw.mBlendMode = sheet->mBlendMode.mVal;
            draw.mUVOffset = Vector2(static_cast<float>(frame % across) * cellWidth,
                                     static_cast<float>(frame / across) * cellHeight);
            draw.mUVScale = Vector2(cellWidth, cellHeight);
            SetOverlayRenderState(draw.mRenderState);
            sink.DrawBillboard(
                draw, params.mInitialPosition,
                Vector2(params.mSize.x * static_cast<float>(width), params.mSize.y * static_cast<float>(height)), 0.0f);
        }
        for (int32_t i = 0; i < data->mTextObjects.GetSize(); ++i)
        {
            DebugDrawParams draw;
            draw.mTargetWidth = width;
            draw.mTargetHeight = height;
            draw.SetBlendMode(1);
            SetOverlayRenderState(draw.mRenderState);
            sink.DrawString(draw, data->mTextObjects[i].mParams.mInitialPosition, text);
        }
    }
}

void BM_OverlayPass_Engine(benchmark::State& state)
{
    OverlayBench& b = OverlayPassBench();
    const int64_t before = b.mSink.mDraws;
    for (auto _ : state)
        benchmark::DoNotOptimize(OverlayManager::RenderPassInto(b.mSink, 0.016f, 0.0f));
    state.counters["draws/pass"] =
        static_cast<double>(b.mSink.mDraws - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    benchmark::DoNotOptimize(b.mSink.mSum);
}

// bench goal: OverlayPass HandLoop <= 2
void BM_OverlayPass_HandLoop(benchmark::State& state)
{
    OverlayBench& b = OverlayPassBench();
    CountingSink sink;
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 0.016f;
        HandOverlayDraws(b, time, sink);
    }
    benchmark::DoNotOptimize(sink.mSum);
    state.counters["draws/pass"] =
        static_cast<double>(sink.mDraws) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The main thread's take-back with nothing come back: under the returned list's lock the whole list
// is swapped out (the lock is held for the swap alone), then the taken entries are walked. Beside it
// the bare lock and unlock of a mutex. The figure that matters is the engine's own: well under 2 us.
void BM_OverlayListSwap_Engine(benchmark::State& state)
{
    OverlayBench& b = OverlayPassBench();
    benchmark::DoNotOptimize(&b);
    for (auto _ : state)
        OverlayManager::Update(false);
    OverlayManager::State held;
    OverlayManager::GetState(held);
    state.counters["active"] = static_cast<double>(held.mListCounts[2]);
}

void BM_OverlayListSwap_BareMutex(benchmark::State& state)
{
    std::mutex mutex;
    int64_t taken = 0;
    for (auto _ : state)
    {
        mutex.lock();
        benchmark::DoNotOptimize(++taken);
        mutex.unlock();
    }
}

BENCHMARK(BM_OverlayPass_Engine);
BENCHMARK(BM_OverlayPass_HandLoop);
BENCHMARK(BM_OverlayListSwap_Engine);
BENCHMARK(BM_OverlayListSwap_BareMutex);
} // namespace overlaypassbench
