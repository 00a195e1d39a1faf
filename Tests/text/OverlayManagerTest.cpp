// The overlay manager and its instances driven by hand: the main thread's requests, the render
// thread's passes given their dt and the time since a game frame, and the frame's take-back. The
// passes draw into a recorder instead of a frame graph, so each case reads what an overlay drew,
// with which alphas and over how much black.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "address/ResourceAddress.h"
#include "animation/AnimatedValueInterface.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "meta/MetaClassDescription.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "render/OverlayRequestHooks.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "render/frame/DebugDraw.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "text/OverlayInstance.h"
#include "text/OverlayManager.h"
#include "text/OverlayObjects.h"
#include "text/OverlayPrefs.h"

namespace
{
struct Draw
{
    std::string mKind; // "quad", "billboard", "string"
    Color mColor;
    int32_t mBlendMode = 0;
    Vector2 mUVOffset;
    Vector2 mUVScale;
    Vector2 mPosition;
    Vector2 mSize;
    std::string mText;
};

class RecordingSink final : public OverlayDrawSink, public OverlayFrameSink
{
public:
    void GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 1280;
        height = 720;
    }
    void DrawScreenQuad(const DebugDrawParams& params, bool, bool) override { Add("quad", params); }
    void DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size, float) override
    {
        Add("billboard", params).mPosition = position;
        mDraws.back().mSize = size;
    }
    void DrawString(const DebugDrawParams& params, const Vector2& position, const String& text) override
    {
        Add("string", params).mPosition = position;
        mDraws.back().mText = text.c_str();
    }
    OverlayDrawSink* BeginOverlayPass(bool blackFill, float blackAlpha) override
    {
        mbBlackFill = blackFill;
        mBlackAlpha = blackAlpha;
        ++mOverlayPasses;
        return this;
    }
    void AddDeviceOverlay(bool anyFlagSet) override { mbDeviceFlags = anyFlagSet; }

    void Clear()
    {
        mDraws.clear();
        mbBlackFill = false;
        mBlackAlpha = -1.0f;
        mbDeviceFlags = false;
        mOverlayPasses = 0;
    }

    std::vector<Draw> mDraws;
    bool mbBlackFill = false;
    float mBlackAlpha = -1.0f;
    bool mbDeviceFlags = false;
    int32_t mOverlayPasses = 0;

private:
    Draw& Add(const char* kind, const DebugDrawParams& params)
    {
        Draw draw;
        draw.mKind = kind;
        draw.mColor = params.mColor;
        draw.mBlendMode = params.mBlendMode;
        draw.mUVOffset = params.mUVOffset;
        draw.mUVScale = params.mUVScale;
        mDraws.push_back(draw);
        return mDraws.back();
    }
};

class OverlayManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(OverlayManager::Create()); }
    void TearDown() override
    {
        OverlayManager::Destroy();
        for (const HandleBase& record : mRecords)
            ObjCacheMgr::Get()->UnloadHandle(record);
    }

    template <class T>
    Handle<T> Add(const std::string& name, T* object)
    {
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(UniqueName(name).c_str())), object,
                                                          GetMetaClassDescription<T>());
        mRecords.push_back(record);
        return Handle<T>(record.GetHandleObjectInfo());
    }
    template <class T>
    T* New()
    {
        return static_cast<T*>(GetMetaClassDescription<T>()->New());
    }
    std::string UniqueName(const std::string& name) const
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return test + "_" + name;
    }

    // An overlay with a background (when asked) and one text object.
    Handle<QXOverlayData> MakeOverlay(const char* name, bool background, float fadeTime = 0.5f, float minDisplay = 0.0f)
    {
        auto* data = New<QXOverlayData>();
        data->mParams.mFadeTime = fadeTime;
        data->mParams.mMinDisplayTime = minDisplay;
        if (background)
            data->mParams.mhBackgroundTexture = Add<QXTexture>(std::string(name) + ".d3dtx", New<QXTexture>());
        QXOverlayObjectData_Text* text = data->mTextObjects.AddDefault();
        text->mName = Symbol("Caption");
        text->mParams.mText = "Saving";
        text->mParams.mhFont = Add<Font>(std::string(name) + ".font", New<Font>());
        return Add<QXOverlayData>(std::string(name) + ".overlay", data);
    }

    int32_t Pass(float dt, float sinceFrame = 0.0f)
    {
        mSink.Clear();
        return OverlayManager::RenderPassInto(mSink, dt, sinceFrame);
    }
    const Draw* Find(const char* kind) const
    {
        for (const Draw& draw : mSink.mDraws)
            if (draw.mKind == kind)
                return &draw;
        return nullptr;
    }
    OverlayManager::State State() const
    {
        OverlayManager::State state;
        EXPECT_TRUE(OverlayManager::GetState(state));
        return state;
    }

    RecordingSink mSink;
    std::vector<HandleBase> mRecords;
};

TEST_F(OverlayManagerTest, AHideOfAnOverlayNeverShownCreatesNothing)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("never", true);
    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(State().mEntryCount, 0);
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_TRUE(mSink.mDraws.empty());
    // A handle that resolves to nothing is ignored.
    const Handle<QXOverlayData> missing = Handle<QXOverlayData>::HandleFromName(Symbol("missing.overlay"));
    OverlayManager::Show(missing, OverlayManager::eShow_WithFade);
    EXPECT_FALSE(OverlayManager::IsShowing(missing));
    EXPECT_EQ(State().mEntryCount, 0);
}

// Fade time 0.5 s at a quarter of it a pass: four passes to black, four passes in over black.
TEST_F(OverlayManagerTest, AShowWithFadeGoesToBlackThenFadesTheOverlayIn)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("fade", true);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    EXPECT_TRUE(OverlayManager::IsShowing(overlay));

    // The pass that handles the show owns the fade: result 2, nothing drawn over the game yet.
    EXPECT_EQ(Pass(0.125f), 2);
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_ToBlack);
    EXPECT_EQ(State().mFadeLevel, 1.0f);
    EXPECT_FALSE(mSink.mbBlackFill);
    EXPECT_EQ(Find("quad"), nullptr);
    EXPECT_EQ(Find("string"), nullptr);

    const float blacks[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float black : blacks)
    {
        SCOPED_TRACE(black);
        EXPECT_EQ(Pass(0.125f), 2);
        EXPECT_TRUE(mSink.mbBlackFill);
        EXPECT_EQ(mSink.mBlackAlpha, black);
        EXPECT_EQ(Find("quad"), nullptr);
    }
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_OwnerIn);

    const float levels[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float level : levels)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(Pass(0.125f), 2);
        EXPECT_FALSE(mSink.mbBlackFill);
        const Draw* background = Find("quad");
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->mColor.r, level);
        EXPECT_EQ(background->mColor.a, 1.0f);
        EXPECT_EQ(background->mBlendMode, 0);
        const Draw* text = Find("string");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mText, "Saving");
    }
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_Idle);
    // Up and owning the screen: full alpha, still result 2.
    EXPECT_EQ(Pass(0.125f), 2);
    ASSERT_NE(Find("quad"), nullptr);
    EXPECT_EQ(Find("quad")->mColor.r, 1.0f);
}

TEST_F(OverlayManagerTest, HidingTheOwnerFadesItOutOverBlackThenRevealsTheGameAndReturnsIt)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("hide", true);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    for (int i = 0; i < 9; ++i)
        Pass(0.125f);
    ASSERT_EQ(State().mFadeState, OverlayManager::eFade_Idle);

    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    EXPECT_EQ(Pass(0.125f), 2);
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_OwnerOut);
    // Faded out over full black, the game never showing through.
    for (int i = 0; i < 4; ++i)
    {
        Pass(0.125f);
        EXPECT_TRUE(mSink.mbBlackFill);
        EXPECT_EQ(mSink.mBlackAlpha, 1.0f);
    }
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_FromBlack);
    // The black goes away while the overlay no longer draws.
    int32_t passes = 0;
    while (State().mFadeState != OverlayManager::eFade_Idle && passes < 10)
    {
        Pass(0.125f);
        EXPECT_EQ(Find("quad"), nullptr);
        ++passes;
    }
    EXPECT_EQ(passes, 4);
    EXPECT_TRUE(State().mFadeOwner.IsEmpty());
    // Still showing until the frame takes it back.
    EXPECT_TRUE(OverlayManager::IsShowing(overlay));
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(State().mListCounts[0], 1);
}

// The owner ran out of display time while fading out and went back to the main thread: it no
// longer owns the fade, so showing it again with fade takes the screen to black again.
TEST_F(OverlayManagerTest, AnOwnerReturnedWhileFadingOutFadesAgainWhenShownAgain)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("again", true);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    for (int i = 0; i < 9; ++i)
        Pass(0.125f);
    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    // The hide bumps it by its fade time: it leaves once the fade out over black has run.
    for (int i = 0; i < 5; ++i)
        Pass(0.125f);
    ASSERT_EQ(State().mFadeState, OverlayManager::eFade_FromBlack);
    OverlayManager::Update(true);
    ASSERT_FALSE(OverlayManager::IsShowing(overlay));

    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    EXPECT_EQ(Pass(0.125f), 2);
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_ToBlack);
    EXPECT_EQ(State().mFadeOwner, overlay.GetObjectName());
    EXPECT_EQ(Find("quad"), nullptr);
    EXPECT_EQ(Find("string"), nullptr) << "nothing over the black";
}

TEST_F(OverlayManagerTest, AnOverlayWithoutBackgroundDrawsOverTheGameAndNeverOwnsTheFade)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("plain", false);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_EQ(State().mFadeState, OverlayManager::eFade_Idle);
    EXPECT_FALSE(mSink.mbBlackFill);
    const Draw* text = Find("string");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mColor.a, 1.0f);
    EXPECT_EQ(text->mBlendMode, 1);

    // A background of an overlay shown without fade is never drawn: it does not own the screen.
    const Handle<QXOverlayData> backed = MakeOverlay("backed", true);
    OverlayManager::Show(backed, OverlayManager::eShow_WithoutFade);
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_EQ(Find("quad"), nullptr);
    EXPECT_EQ(mSink.mDraws.size(), 2u);
}

// The countdown counts rendered frames only, and a second mark raises it back to four.
TEST_F(OverlayManagerTest, MarkingTheLoadingScreenTwiceHidesItFourRenderedFramesAfterTheSecond)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("loading", false);
    OverlayManager::MarkLoadingScreen(overlay);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), -1) << "a mark creates no entry";

    OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
    Pass(0.1f);
    OverlayManager::MarkLoadingScreen(overlay);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), 4);
    OverlayManager::Update(true);
    OverlayManager::Update(true);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), 2);
    OverlayManager::MarkLoadingScreen(overlay);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), 4);
    OverlayManager::Update(false);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), 4);
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        OverlayManager::Update(true);
        Pass(0.1f);
        EXPECT_NE(Find("string"), nullptr);
    }
    OverlayManager::Update(true);
    EXPECT_EQ(OverlayManager::GetHideCountdown(overlay), 0);
    Pass(0.1f);
    EXPECT_EQ(Find("string"), nullptr);
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
}

TEST_F(OverlayManagerTest, AnOverlayArmedForHitchesStaysActiveAndDrawsOnlyDuringAHitch)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("hitch", false);
    OverlayManager::BumpOnHitch(overlay, 1.0f);
    Pass(0.1f, 0.0f);
    EXPECT_EQ(Find("string"), nullptr);
    OverlayManager::Update(true);
    EXPECT_TRUE(OverlayManager::IsShowing(overlay));
    // No game frame for over half a second: bumped and drawn.
    Pass(0.1f, 0.6f);
    EXPECT_NE(Find("string"), nullptr);
    Pass(0.1f, 0.5f);
    EXPECT_NE(Find("string"), nullptr) << "the bump lasts its second";
    OverlayManager::BumpOnHitch(overlay, 0.0f);
    for (int i = 0; i < 12; ++i)
        Pass(0.1f, 0.0f);
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
}

TEST_F(OverlayManagerTest, BumpingAnInvisibleOverlayKeepsItUpForItsMinimumDisplayTime)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("minimum", false, 0.5f, 3.0f);
    OverlayManager::Bump(overlay, 1.0f);
    int32_t drawn = 0;
    for (int i = 0; i < 10; ++i)
    {
        Pass(0.5f);
        drawn += Find("string") != nullptr ? 1 : 0;
    }
    EXPECT_EQ(drawn, 5) << "3 s of passes of 0.5 s, the last running the time out";
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
}

// Fonts and textures are let go at take-back on the main thread, not by the render pass that
// finds the overlay finished.
TEST_F(OverlayManagerTest, TheOverlaysResourcesAreLetGoAtTakeBackOnly)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("release", true);
    const QXOverlayData* data = overlay.GetObject();
    ASSERT_NE(data, nullptr);
    HandleObjectInfo* font = data->mTextObjects[0].mParams.mhFont.GetHandleObjectInfo();
    HandleObjectInfo* texture = data->mParams.mhBackgroundTexture.GetHandleObjectInfo();
    const int32_t fontLocks = font->GetLockCount();
    const int32_t textureLocks = texture->GetLockCount();
    OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
    EXPECT_EQ(font->GetLockCount(), fontLocks + 1);
    EXPECT_EQ(texture->GetLockCount(), textureLocks + 1);
    Pass(0.1f);
    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    Pass(0.1f);
    EXPECT_EQ(State().mListCounts[3], 1) << "returned";
    EXPECT_EQ(font->GetLockCount(), fontLocks + 1);
    EXPECT_EQ(texture->GetLockCount(), textureLocks + 1);
    OverlayManager::Update(false);
    EXPECT_EQ(font->GetLockCount(), fontLocks);
    EXPECT_EQ(texture->GetLockCount(), textureLocks);
}

// Nothing up, no fade, no device overlay: the render thread's frame gets no view.
TEST_F(OverlayManagerTest, AnIdleManagerAddsNothingToTheFrame)
{
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_EQ(mSink.mOverlayPasses, 0);
    EXPECT_FALSE(OverlayManager::IsRenderSideBusy());
    const Handle<QXOverlayData> overlay = MakeOverlay("idle", false);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_EQ(mSink.mOverlayPasses, 1);
    EXPECT_TRUE(OverlayManager::IsRenderSideBusy());
    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    Pass(0.1f);
    EXPECT_FALSE(OverlayManager::IsRenderSideBusy());
    OverlayManager::Update(true);
    EXPECT_EQ(Pass(0.1f), 1);
    EXPECT_EQ(mSink.mOverlayPasses, 0);
}

// The render thread skips the pass while the manager says it is quiet: a quiet manager's pass must
// add nothing and leave the render side idle, and every request that would draw or step makes it
// loud before its pass (a show arriving, an overlay up, a fade running, a device overlay flag).
TEST_F(OverlayManagerTest, AQuietManagerIsOneWhosePassAddsNothing)
{
    const Handle<QXOverlayData> plain = MakeOverlay("quietplain", false);
    const Handle<QXOverlayData> faded = MakeOverlay("quietfaded", true);
    struct Step
    {
        const char* mName;
        void (*mRequest)(const Handle<QXOverlayData>& plain, const Handle<QXOverlayData>& faded);
        bool mbQuietBefore; // what the manager says before the pass that follows the request
    };
    const Step steps[] = {
        {"idle", [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) {}, true},
        {"show arrives",
         [](const Handle<QXOverlayData>& overlay, const Handle<QXOverlayData>&) {
             OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
         },
         false},
        {"overlay up", [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) {}, false},
        {"hidden",
         [](const Handle<QXOverlayData>& overlay, const Handle<QXOverlayData>&) {
             OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
         },
         false},
        {"taken back", [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) { OverlayManager::Update(true); },
         true},
        {"device flag",
         [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) {
             OverlayManager::SetDeviceOverlayFlag(2, true);
         },
         false},
        {"flag cleared",
         [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) {
             OverlayManager::SetDeviceOverlayFlag(2, false);
         },
         true},
        {"fade starts",
         [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>& overlay) {
             OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
         },
         false},
        {"fading", [](const Handle<QXOverlayData>&, const Handle<QXOverlayData>&) {}, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mName);
        step.mRequest(plain, faded);
        const bool quiet = OverlayManager::IsRenderSideQuiet();
        EXPECT_EQ(quiet, step.mbQuietBefore);
        const int32_t result = Pass(0.125f);
        if (quiet)
        {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(mSink.mOverlayPasses, 0);
            EXPECT_TRUE(mSink.mDraws.empty());
            EXPECT_FALSE(mSink.mbDeviceFlags);
            EXPECT_FALSE(OverlayManager::IsRenderSideBusy());
        }
    }
}

TEST_F(OverlayManagerTest, DeviceOverlayFlagsSetClearAndToggleSingleBits)
{
    OverlayManager::SetDeviceOverlayFlag(3, true);
    OverlayManager::ToggleDeviceOverlayFlag(5);
    EXPECT_EQ(State().mDeviceOverlayFlags, (1u << 3) | (1u << 5));
    Pass(0.1f);
    EXPECT_TRUE(mSink.mbDeviceFlags);
    OverlayManager::SetDeviceOverlayFlag(3, false);
    OverlayManager::ToggleDeviceOverlayFlag(5);
    OverlayManager::SetDeviceOverlayFlag(32, true);
    EXPECT_EQ(State().mDeviceOverlayFlags, 0u);
    Pass(0.1f);
    EXPECT_FALSE(mSink.mbDeviceFlags);
}

Handle<PropertySet>* gTestPrefs = nullptr;
Handle<PropertySet> TestPrefs()
{
    return *gTestPrefs;
}

// The save and loading-screen overlays follow their preference keys, and the requests of the
// layers below reach the overlay of the key they name; a key of another type is ignored.
TEST_F(OverlayManagerTest, TheRequestSlotsShowTheOverlayOfTheirPreferenceKey)
{
    PropertySet prefs;
    Handle<PropertySet> handle = prefs.GetHandle();
    gTestPrefs = &handle;
    SetGlobalPrefsGetter(&TestPrefs);
    GlobalPrefsObjectBase::ReadAll();
    ASSERT_TRUE(GetLoadingScreenOverlay().IsNull());

    prefs.SetKeyValue(Symbol("Loading Screen Overlay"), int32_t{7});
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(GetLoadingScreenOverlay().IsNull()) << "a value of another type leaves the handle";

    const Handle<QXOverlayData> loading = MakeOverlay("prefs_loading", false);
    const Handle<QXOverlayData> saving = MakeOverlay("prefs_saving", false);
    prefs.SetKeyValue(Symbol("Loading Screen Overlay"), loading);
    prefs.SetKeyValue(Symbol("Save Overlay"), saving);
    // The preferences are not an immediate set: the values follow their keys at the next change
    // propagation, so a request made before it (a key set and a save begun in one script slice)
    // still finds the old, empty value and shows nothing.
    const OverlayRequestHooks& requests = GetOverlayRequestHooks();
    ASSERT_NE(requests.show, nullptr);
    ASSERT_NE(requests.markLoadingScreen, nullptr);
    EXPECT_TRUE(GetSaveOverlay().IsNull());
    requests.show(Symbol("Save Overlay"), OverlayManager::eShow_WithoutFade);
    EXPECT_FALSE(OverlayManager::IsShowing(saving));
    EXPECT_EQ(State().mEntryCount, 0);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(GetLoadingScreenOverlay(), loading);
    EXPECT_EQ(GetSaveOverlay(), saving);

    requests.show(Symbol("Save Overlay"), OverlayManager::eShow_WithoutFade);
    EXPECT_TRUE(OverlayManager::IsShowing(saving));
    EXPECT_FALSE(OverlayManager::IsShowing(loading));
    requests.show(Symbol("Loading Screen Overlay"), OverlayManager::eShow_WithFade);
    requests.markLoadingScreen(Symbol("Loading Screen Overlay"));
    EXPECT_EQ(OverlayManager::GetHideCountdown(loading), 4);
    requests.show(Symbol("Some Other Key"), OverlayManager::eShow_WithFade);
    EXPECT_EQ(State().mEntryCount, 2);

    // Let go as a restart does, the values staying registered for the next binding.
    GlobalPrefsObjectBase::ReleaseAll(true);
    EXPECT_TRUE(GetSaveOverlay().IsNull());
    EXPECT_TRUE(GetLoadingScreenOverlay().IsNull());
    SetGlobalPrefsGetter(nullptr);
    gTestPrefs = nullptr;
}

// The main thread's requests and take-backs against the render thread's passes, run once in one
// thread (a pass after every request) and once with the passes on a thread of their own: either way
// the fade stays in its states and levels, and once requests stop every overlay comes home.
TEST_F(OverlayManagerTest, RequestsAndPassesOnTwoThreadsLeaveEveryOverlayHome)
{
    const Handle<QXOverlayData> overlays[3] = {MakeOverlay("two_a", true, 0.05f), MakeOverlay("two_b", false),
                                               MakeOverlay("two_c", true, 0.02f, 0.1f)};
    auto request = [&](int32_t step) {
        const Handle<QXOverlayData>& overlay = overlays[step % 3];
        switch (step % 6)
        {
        case 0: OverlayManager::Show(overlay, (step / 6) % 3); break;
        case 1: OverlayManager::Bump(overlay, 0.05f); break;
        case 2: OverlayManager::BumpOnHitch(overlay, (step / 6) % 2 != 0 ? 0.1f : 0.0f); break;
        case 3: OverlayManager::MarkLoadingScreen(overlay); break;
        default: OverlayManager::Update(step % 4 == 0); break;
        }
    };
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "one thread");
        std::atomic<bool> stop{false};
        std::atomic<int32_t> badPasses{0};
        auto pass = [&](RecordingSink& sink, int32_t i) {
            sink.Clear();
            const int32_t result = OverlayManager::RenderPassInto(sink, 0.01f, (i % 50) == 0 ? 0.6f : 0.0f);
            if (result != 1 && result != 2)
                badPasses.fetch_add(1);
        };
        if (threaded)
        {
            std::thread render([&] {
                RecordingSink own;
                for (int32_t i = 0; !stop.load(std::memory_order_acquire) || i < 100; ++i)
                    pass(own, i);
            });
            for (int32_t step = 0; step < 600; ++step)
                request(step);
            stop.store(true, std::memory_order_release);
            render.join();
        }
        else
        {
            for (int32_t step = 0; step < 600; ++step)
            {
                request(step);
                pass(mSink, step);
                const OverlayManager::State state = State();
                ASSERT_GE(state.mFadeState, 0);
                ASSERT_LE(state.mFadeState, 4);
                ASSERT_GE(state.mFadeLevel, 0.0f);
                ASSERT_LE(state.mFadeLevel, 1.0f);
            }
        }
        EXPECT_EQ(badPasses.load(), 0);
        for (const Handle<QXOverlayData>& overlay : overlays)
        {
            OverlayManager::BumpOnHitch(overlay, 0.0f);
            OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
        }
        for (int32_t i = 0; i < 200; ++i)
        {
            Pass(0.05f);
            OverlayManager::Update(true);
        }
        const OverlayManager::State state = State();
        EXPECT_EQ(state.mFadeState, OverlayManager::eFade_Idle);
        EXPECT_EQ(state.mEntryCount, 3);
        EXPECT_EQ(state.mListCounts[0], 3);
        for (const Handle<QXOverlayData>& overlay : overlays)
            EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    }
}

TEST(OverlayManagerAbsentTest, WithoutAManagerEveryRequestDoesNothing)
{
    ASSERT_FALSE(OverlayManager::Exists());
    RecordingSink sink;
    const Handle<QXOverlayData> overlay = Handle<QXOverlayData>::HandleFromName(Symbol("absent.overlay"));
    OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(OverlayManager::RenderPassInto(sink, 0.1f, 0.0f), 1);
    OverlayManager::State state;
    EXPECT_FALSE(OverlayManager::GetState(state));
}

// ---- chore values -------------------------------------------------------------------------------

// An animated value giving one value with one contribution at every time.
template <class T>
class FixedValue final : public AnimationValueInterfaceBase
{
public:
    FixedValue(const T& value, float contribution) : mValue(value), mContribution(contribution) {}
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float*) override
    {
        auto& output = *static_cast<AnimatedValueOutput<T>*>(pOutput);
        output.mValue = mValue;
        output.mContribution = mContribution;
    }
    T mValue;
    float mContribution;
};

TEST(OverlayObjectTest, KeysBlendTheFieldsByTheirContributionAndVisibleFalseSkipsTheObject)
{
    QXOverlayTextParams params;
    params.mInitialPosition = Vector2(0.0f, 0.5f);
    QXOverlayObject_Text text(Symbol("Caption"), params);
    FixedValue<Vector3> position(Vector3(1.0f, 0.5f, 0.0f), 0.5f);
    FixedValue<float> alpha(0.25f, 1.0f);
    text.mpValues[eOverlayKey_Position] = &position;
    text.mpValues[eOverlayKey_Alpha] = &alpha;
    ASSERT_TRUE(text.SampleValues(0.0f));
    EXPECT_EQ(text.mPosition.x, 0.5f);
    EXPECT_EQ(text.mAlpha, 0.25f);
    // The fields keep their values: a partial contribution approaches the key over passes.
    ASSERT_TRUE(text.SampleValues(0.1f));
    EXPECT_EQ(text.mPosition.x, 0.75f);
    EXPECT_EQ(text.MakeDrawParams(2.0f).mAlpha, 0.25f);

    FixedValue<bool> hidden(false, 1.0f);
    text.mpValues[eOverlayKey_Visible] = &hidden;
    EXPECT_FALSE(text.SampleValues(0.2f));
    EXPECT_EQ(text.mPosition.x, 0.75f) << "a skipped object samples nothing else";
    // A weak contribution does not change visibility; the object stays skipped while hidden.
    hidden.mContribution = 0.25f;
    hidden.mValue = true;
    EXPECT_FALSE(text.SampleValues(0.3f));
    hidden.mContribution = 1.0f;
    EXPECT_TRUE(text.SampleValues(0.4f));
}

// ---- sprites ------------------------------------------------------------------------------------

TEST(OverlaySpriteCellTest, FramesLoopOrHoldAndCellsNumberAcrossTheSheet)
{
    ParticleSprite sheet;
    sheet.mTextureX = 4;
    sheet.mTextureY = 4;
    sheet.mAnimations.Push({Symbol("spin"), 4, 4});
    struct Case
    {
        float time;
        bool loop;
        int32_t cell;
    };
    // Speed 10: t 5 after 0.5 s, t 2 after 0.2 s.
    const Case cases[] = {
        {0.5f, true, 4 + 1},  {0.5f, false, 4 + 3}, {0.2f, true, 4 + 2},
        {0.2f, false, 4 + 2}, {0.0f, true, 4},      {7.0f, false, 4 + 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.time << (c.loop ? " looping" : " holding"));
        QXOverlaySpriteParams params;
        params.mAnimationSpeed = 10.0f;
        if (c.loop)
            params.mFlags.Set(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop);
        Vector2 topLeft;
        Vector2 bottomRight;
        ASSERT_TRUE(GetOverlaySpriteCell(sheet, 0, params, c.time, topLeft, bottomRight));
        EXPECT_EQ(topLeft.x, static_cast<float>(c.cell % 4) * 0.25f);
        EXPECT_EQ(topLeft.y, static_cast<float>(c.cell / 4) * 0.25f);
        EXPECT_EQ(bottomRight.x, topLeft.x + 0.25f);
        EXPECT_EQ(bottomRight.y, topLeft.y + 0.25f);
    }
    // Cell 5 of a 4 x 4 sheet.
    sheet.mAnimations[0] = {Symbol("five"), 5, 1};
    Vector2 topLeft;
    Vector2 bottomRight;
    ASSERT_TRUE(GetOverlaySpriteCell(sheet, 0, QXOverlaySpriteParams(), 0.0f, topLeft, bottomRight));
    EXPECT_EQ(topLeft.x, 0.25f);
    EXPECT_EQ(topLeft.y, 0.25f);
    EXPECT_EQ(bottomRight.x, 0.5f);
    EXPECT_EQ(bottomRight.y, 0.5f);
}

// A sheet without cells, an animation the sheet lacks or one without frames is not drawn.
TEST(OverlaySpriteCellTest, SheetsThatCannotBeDrawnGiveNoCell)
{
    struct Case
    {
        const char* what;
        int32_t across;
        int32_t down;
        int32_t frames;
        bool animation;
        int32_t index;
    };
    const Case cases[] = {
        {"no animation", 2, 2, 4, false, 0}, {"index past the list", 2, 2, 4, true, 1},
        {"no frames", 2, 2, 0, true, 0},     {"negative frames", 2, 2, -3, true, 0},
        {"no columns", 0, 2, 4, true, 0},    {"no rows", 2, 0, 4, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSprite sheet;
        sheet.mTextureX = c.across;
        sheet.mTextureY = c.down;
        if (c.animation)
            sheet.mAnimations.Push({Symbol("run"), 0, c.frames});
        QXOverlaySpriteParams params;
        params.mFlags.Set(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop);
        Vector2 topLeft(-1.0f, -1.0f);
        Vector2 bottomRight(-1.0f, -1.0f);
        EXPECT_FALSE(GetOverlaySpriteCell(sheet, c.index, params, 1.0f, topLeft, bottomRight));
        EXPECT_EQ(topLeft.x, -1.0f);
    }
}

TEST_F(OverlayManagerTest, ASpriteDrawsItsCellSizedByTheSheetAndTheBackBuffer)
{
    auto* sheet = New<ParticleSprite>();
    sheet->mTextureX = 4;
    sheet->mTextureY = 4;
    sheet->mSpriteSize = Vector2(0.5f, 0.25f);
    sheet->mBlendMode.mVal = 8;
    sheet->mAnimations.Push({Symbol("spin"), 4, 4});
    auto* data = New<QXOverlayData>();
    QXOverlayObjectData_Sprite* sprite = data->mSpriteObjects.AddDefault();
    sprite->mName = Symbol("Spinner");
    sprite->mParams.mhSprite = Add<ParticleSprite>("spinner.sprite", sheet);
    sprite->mParams.mAnimation = Symbol("not a run of the sheet");
    sprite->mParams.mAnimationSpeed = 10.0f;
    sprite->mParams.mInitialPosition = Vector2(0.75f, 0.5f);
    sprite->mParams.mSize = Vector2(0.5f, 2.0f);
    // A sprite whose sheet does not load is left out.
    QXOverlayObjectData_Sprite* lost = data->mSpriteObjects.AddDefault();
    lost->mParams.mhSprite = Handle<ParticleSprite>::HandleFromName(Symbol("lost.sprite"));
    const Handle<QXOverlayData> overlay = Add<QXOverlayData>("sprite.overlay", data);

    OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
    Pass(0.25f);
    Pass(0.25f);
    ASSERT_EQ(mSink.mDraws.size(), 1u);
    const Draw& draw = mSink.mDraws[0];
    EXPECT_EQ(draw.mKind, "billboard");
    EXPECT_EQ(draw.mBlendMode, 8);
    // Unknown animation: animation 0; t = 5 holds frame 3, cell 7.
    EXPECT_EQ(draw.mUVOffset.x, 0.75f);
    EXPECT_EQ(draw.mUVOffset.y, 0.25f);
    EXPECT_EQ(draw.mUVScale.x, 0.25f);
    EXPECT_EQ(draw.mPosition.x, 0.75f);
    EXPECT_EQ(draw.mSize.x, 0.5f * 0.5f * 1280.0f);
    EXPECT_EQ(draw.mSize.y, 2.0f * 0.25f * 720.0f);
}
// A pass given its frame takes only the requests made while frames up to it were built (without a
// render thread every request belongs to frame 0): an earlier frame's pass leaves the activation
// and the commands, in their order, for a later one.
TEST_F(OverlayManagerTest, APassOfAnEarlierFrameLeavesLaterRequestsForALaterPass)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("gated", false);
    OverlayManager::Show(overlay, OverlayManager::eShow_WithoutFade);
    mSink.Clear();
    EXPECT_EQ(OverlayManager::RenderPassInto(mSink, 0.1f, 0.0f, -1), 1);
    EXPECT_EQ(Find("string"), nullptr);
    EXPECT_EQ(State().mListCounts[1], 1);
    EXPECT_EQ(State().mListCounts[2], 0);
    EXPECT_TRUE(OverlayManager::IsShowing(overlay));

    mSink.Clear();
    OverlayManager::RenderPassInto(mSink, 0.1f, 0.0f, 0);
    ASSERT_NE(Find("string"), nullptr);
    EXPECT_EQ(State().mListCounts[2], 1);

    // Active now: a bump then a hide, both of frame 0, wait through an earlier frame's pass, which
    // draws it still visible.
    OverlayManager::Bump(overlay, 0.25f);
    OverlayManager::Show(overlay, OverlayManager::eShow_Hide);
    mSink.Clear();
    OverlayManager::RenderPassInto(mSink, 0.1f, 0.0f, -1);
    EXPECT_NE(Find("string"), nullptr);
    // Frame 0's pass runs them in order: the bump applies while visible, then the hide leaves 0.25 s.
    for (const int32_t drawn : {1, 1, 0})
    {
        SCOPED_TRACE(drawn);
        mSink.Clear();
        OverlayManager::RenderPassInto(mSink, 0.1f, 0.0f, 0);
        EXPECT_EQ(Find("string") != nullptr, drawn == 1);
    }
    OverlayManager::Update(true);
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(State().mListCounts[0], 1);
}

} // namespace
