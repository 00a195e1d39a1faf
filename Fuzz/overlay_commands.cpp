// libFuzzer target of the overlay manager: byte programs of show (with fade, without, hide), bump,
// bump on hitch, loading-screen marks, frame take-backs (rendered or not) and render passes with
// their dt and time since a game frame, over three overlays (two with a background, fade times and
// minimum display times from the input). The first byte's low bit runs the passes on a render
// thread of their own while the main thread runs the rest, as the engine does; otherwise they
// interleave in program order. After every pass the fade state is 0-4 and the level in [0, 1];
// at the end every entry comes back to the main thread once passes stop and the manager lets every
// entry, instance and command go (AddressSanitizer finds one freed twice or never).

#include "FuzzSupport.h"
#include "address/ResourceAddress.h"
#include "render/Font.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "resources/ObjCacheMgr.h"
#include "text/OverlayManager.h"
#include "text/OverlayObjects.h"
#include "text/TextStartUp.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class NullSink final : public OverlayDrawSink, public OverlayFrameSink
{
public:
    void GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 640;
        height = 360;
    }
    void DrawScreenQuad(const DebugDrawParams&, bool, bool) override { ++mDraws; }
    void DrawBillboard(const DebugDrawParams&, const Vector2&, const Vector2&, float) override { ++mDraws; }
    void DrawString(const DebugDrawParams&, const Vector2&, const String&) override { ++mDraws; }
    OverlayDrawSink* BeginOverlayPass(bool, float blackAlpha) override
    {
        RequireFuzzSetUp(blackAlpha >= 0.0f && blackAlpha <= 1.0f, "black alpha in [0, 1]");
        return this;
    }
    void AddDeviceOverlay(bool) override {}
    int32_t mDraws = 0;
};

template <class T>
Handle<T> AddObject(const char* name, T* object)
{
    HandleBase record =
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), object, GetMetaClassDescription<T>());
    RequireFuzzSetUp(record.GetObject() != nullptr, name);
    return Handle<T>(record.GetHandleObjectInfo());
}

Handle<QXOverlayData> gOverlays[3];

void MakeOverlays()
{
    const char* names[3] = {"a.overlay", "b.overlay", "c.overlay"};
    const Handle<QXTexture> black =
        AddObject("black.d3dtx", static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New()));
    const Handle<Font> font = AddObject("fuzz.font", static_cast<Font*>(GetMetaClassDescription<Font>()->New()));
    for (int i = 0; i < 3; ++i)
    {
        auto* data = static_cast<QXOverlayData*>(GetMetaClassDescription<QXOverlayData>()->New());
        if (i < 2)
            data->mParams.mhBackgroundTexture = black;
        QXOverlayObjectData_Text* text = data->mTextObjects.AddDefault();
        text->mParams.mhFont = font;
        text->mParams.mText = "Loading";
        gOverlays[i] = AddObject(names[i], data);
    }
}

void CheckFade()
{
    OverlayManager::State state;
    RequireFuzzSetUp(OverlayManager::GetState(state), "a manager");
    RequireFuzzSetUp(state.mFadeState >= 0 && state.mFadeState <= 4, "fade state 0-4");
    RequireFuzzSetUp(state.mFadeLevel >= 0.0f && state.mFadeLevel <= 1.0f, "fade level in [0, 1]");
}

float Seconds(FuzzProgram& program)
{
    return static_cast<float>(program.Byte()) / 64.0f; // 0 to ~4 s
}

void Pass(NullSink& sink, FuzzProgram& program)
{
    const float dt = static_cast<float>(program.Byte()) / 256.0f;
    const float since = Seconds(program);
    const int32_t result = OverlayManager::RenderPassInto(sink, dt, since);
    RequireFuzzSetUp(result == 1 || result == 2, "a pass answers 1 or 2");
}

// One main-thread request; passes are left to the caller.
void Request(uint8_t op, FuzzProgram& program)
{
    const Handle<QXOverlayData>& overlay = gOverlays[program.Byte() % 3];
    switch (op % 7)
    {
    case 0: OverlayManager::Show(overlay, program.Byte() % 3); break;
    case 1: OverlayManager::Bump(overlay, Seconds(program)); break;
    case 2: OverlayManager::BumpOnHitch(overlay, (program.Byte() & 1) != 0 ? Seconds(program) : 0.0f); break;
    case 3: OverlayManager::MarkLoadingScreen(overlay); break;
    case 4: OverlayManager::Update((program.Byte() & 1) != 0); break;
    case 5: OverlayManager::IsShowing(overlay); break;
    default: break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToText);
    MakeOverlays();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    FuzzProgram program{data, size, 0};
    const bool threaded = (program.Byte() & 1) != 0;
    for (const Handle<QXOverlayData>& overlay : gOverlays)
    {
        QXOverlayData* record = overlay.GetObject();
        record->mParams.mFadeTime = static_cast<float>(program.Byte()) / 128.0f;
        record->mParams.mMinDisplayTime = static_cast<float>(program.Byte()) / 64.0f;
    }
    RequireFuzzSetUp(OverlayManager::Create(), "the manager");
    NullSink sink;
    if (threaded)
    {
        // The render side's passes run on their own program: the two threads only meet in the
        // manager's lists.
        std::vector<uint8_t> passBytes(data, data + size);
        std::atomic<bool> stop{false};
        std::thread render([&] {
            FuzzProgram passes{passBytes.data(), passBytes.size(), 0};
            NullSink own;
            for (int i = 0; i < 256 && !stop.load(std::memory_order_acquire); ++i)
            {
                if (passes.at >= passes.size)
                    passes.at = 0;
                Pass(own, passes);
            }
        });
        while (program.at < program.size)
            Request(program.Byte(), program);
        stop.store(true, std::memory_order_release);
        render.join();
    }
    else
    {
        while (program.at < program.size)
        {
            const uint8_t op = program.Byte();
            if (op % 8 == 7)
            {
                Pass(sink, program);
                CheckFade();
            }
            else
                Request(op, program);
        }
    }
    CheckFade();
    // With the requests over, hides and take-backs bring every overlay home.
    for (const Handle<QXOverlayData>& overlay : gOverlays)
    {
        OverlayManager::BumpOnHitch(overlay, 0.0f);
        OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    }
    for (int i = 0; i < 2000; ++i)
    {
        OverlayManager::RenderPassInto(sink, 0.05f, 0.0f);
        OverlayManager::Update(true);
        CheckFade();
        OverlayManager::State state;
        OverlayManager::GetState(state);
        if (state.mListCounts[0] == state.mEntryCount && state.mFadeState == 0)
            break;
    }
    OverlayManager::State state;
    OverlayManager::GetState(state);
    RequireFuzzSetUp(state.mListCounts[0] == state.mEntryCount, "every entry back on the idle list");
    OverlayManager::Destroy();
    return 0;
}
