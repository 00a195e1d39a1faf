// The overlays category from scripts: an overlay named by its resource name (with or without its
// extension) shown, hidden when the second argument is false or left out, bumped and armed for
// hitches with the duration handed on, asked whether it is up; the loading screen of the "Loading
// Screen Overlay" preference shown or given its delayed hide, and nothing when the preference names
// no overlay. The render passes draw into a counter instead of a frame graph.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "render/QXOverlayData.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"
#include "support/ScriptArgumentSweep.h"
#include "text/OverlayManager.h"
#include "text/OverlayObjects.h"
#include "text/OverlayPrefs.h"

using scenetest::FirstScriptResult;

namespace
{
// Counts the strings drawn in a pass: each overlay of these cases draws one when it is up.
class CountingSink final : public OverlayDrawSink, public OverlayFrameSink
{
public:
    void GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 1280;
        height = 720;
    }
    void DrawScreenQuad(const DebugDrawParams&, bool, bool) override {}
    void DrawBillboard(const DebugDrawParams&, const Vector2&, const Vector2&, float) override {}
    void DrawString(const DebugDrawParams&, const Vector2&, const String& text) override
    {
        mStrings.push_back(text.c_str());
    }
    OverlayDrawSink* BeginOverlayPass(bool, float) override { return this; }
    void AddDeviceOverlay(bool) override {}

    std::vector<std::string> mStrings;
};

Handle<PropertySet>* gOverlayScriptPrefs = nullptr;
Handle<PropertySet> OverlayScriptPrefs()
{
    return *gOverlayScriptPrefs;
}

class OverlayScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OverlayManager::Create());
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        OverlayManager::Destroy();
        for (const HandleBase& record : mRecords)
            ObjCacheMgr::Get()->UnloadHandle(record);
    }

    std::string Name(const char* name) const
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
    }
    template <class T>
    Handle<T> Add(const std::string& name, T* object)
    {
        HandleBase record =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), object, GetMetaClassDescription<T>());
        mRecords.push_back(record);
        return Handle<T>(record.GetHandleObjectInfo());
    }
    template <class T>
    static T* New()
    {
        return static_cast<T*>(GetMetaClassDescription<T>()->New());
    }
    // An overlay without background whose one text is its name, under "<test>_<name>.overlay".
    Handle<QXOverlayData> MakeOverlay(const char* name, float fadeTime = 0.1f)
    {
        auto* data = New<QXOverlayData>();
        data->mParams.mFadeTime = fadeTime;
        QXOverlayObjectData_Text* text = data->mTextObjects.AddDefault();
        text->mName = Symbol("Caption");
        text->mParams.mText = Name(name).c_str();
        text->mParams.mhFont = Add<Font>(Name(name) + ".font", New<Font>());
        return Add<QXOverlayData>(Name(name) + ".overlay", data);
    }

    // One render pass; how many times the overlay's text was drawn in it.
    int Pass(const char* name, float dt = 0.1f, float sinceFrame = 0.0f)
    {
        mSink.mStrings.clear();
        OverlayManager::RenderPassInto(mSink, dt, sinceFrame);
        int drawn = 0;
        for (const std::string& text : mSink.mStrings)
            drawn += text == Name(name) ? 1 : 0;
        return drawn;
    }
    // Passes until the overlay has been handed back, then the frame's take-back.
    void RunOut(const char* name)
    {
        for (int i = 0; i < 30; ++i)
            Pass(name);
        OverlayManager::Update(true);
    }
    std::string Run(const std::string& chunk) { return FirstScriptResult(chunk.c_str()); }
    // A script call with the overlay's name as its first argument: "F('<name>.overlay'<rest>)".
    std::string Call(const char* function, const char* name, const char* rest = "", bool extension = true)
    {
        return Run("return tostring(" + std::string(function) + "('" + Name(name) + (extension ? ".overlay'" : "'") +
                   rest + "))");
    }
    static int32_t EntryCount()
    {
        OverlayManager::State state;
        EXPECT_TRUE(OverlayManager::GetState(state));
        return state.mEntryCount;
    }

    CountingSink mSink;
    std::vector<HandleBase> mRecords;
};

// Only a true second argument shows: false, or none at all, is a hide, which makes no entry for an
// overlay that was never up.
TEST_F(OverlayScriptFunctionsTest, ShowWithTrueShowsAndAnythingElseHides)
{
    const Handle<QXOverlayData> overlay = MakeOverlay("quiet");
    const char* hides[] = {"", ", false", ", nil"};
    for (const char* rest : hides)
    {
        SCOPED_TRACE(rest);
        Call("OverlayShow", "quiet", rest);
        EXPECT_EQ(EntryCount(), 0);
        EXPECT_EQ(Call("OverlayIsShowing", "quiet"), "false");
        EXPECT_EQ(Pass("quiet"), 0);
    }

    // Named without its extension, the overlay is found all the same.
    Call("OverlayShow", "quiet", ", true", false);
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_TRUE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(Call("OverlayIsShowing", "quiet"), "true");
    EXPECT_EQ(Call("OverlayIsShowing", "quiet", "", false), "true");
    int drawn = 0;
    for (int i = 0; i < 5; ++i)
        drawn += Pass("quiet");
    EXPECT_EQ(drawn, 5);

    // The overlay argument alone hides what is up: it fades out and is handed back.
    Call("OverlayShow", "quiet");
    RunOut("quiet");
    EXPECT_FALSE(OverlayManager::IsShowing(overlay));
    EXPECT_EQ(Call("OverlayIsShowing", "quiet"), "false");
    EXPECT_EQ(Pass("quiet"), 0);
}

TEST_F(OverlayScriptFunctionsTest, ArgumentsThatNameNoOverlayChangeNothing)
{
    MakeOverlay("present");
    ConsoleCapture console;
    const char* chunks[] = {
        "OverlayShow('no_such_overlay.overlay', true) return tostring(OverlayIsShowing('no_such_overlay'))",
        "OverlayShow(nil, true) return tostring(OverlayIsShowing())",
        "OverlayBump(nil, 2) OverlayBumpOnHitch(nil, 2) return tostring(OverlayIsShowing(nil))",
        "OverlayShow({}, true) return tostring(OverlayIsShowing({}))",
    };
    for (const char* chunk : chunks)
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Run(chunk), "false");
        EXPECT_EQ(EntryCount(), 0);
    }
    // Only the table, which is no resource at all, is worth a report.
    EXPECT_FALSE(console.TextsOf("ScriptError").empty());
}

// A bump keeps the overlay up for the duration handed in: the same passes draw it exactly as often
// as a bump asked of the manager directly, and a longer bump draws it more often.
TEST_F(OverlayScriptFunctionsTest, BumpHandsItsDurationToTheManager)
{
    const Handle<QXOverlayData> direct = MakeOverlay("direct", 0.25f);
    MakeOverlay("one", 0.25f);
    MakeOverlay("two", 0.25f);
    OverlayManager::Bump(direct, 1.0f);
    Call("OverlayBump", "one", ", 1");
    Call("OverlayBump", "two", ", 2", false);
    int drawn[3] = {0, 0, 0};
    for (int i = 0; i < 40; ++i)
    {
        mSink.mStrings.clear();
        OverlayManager::RenderPassInto(mSink, 0.1f, 0.0f);
        for (const std::string& text : mSink.mStrings)
        {
            drawn[0] += text == Name("direct") ? 1 : 0;
            drawn[1] += text == Name("one") ? 1 : 0;
            drawn[2] += text == Name("two") ? 1 : 0;
        }
    }
    EXPECT_GT(drawn[0], 0);
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_GT(drawn[2], drawn[1]);
    OverlayManager::Update(true);
    EXPECT_EQ(Call("OverlayIsShowing", "one"), "false");
}

// Armed for hitches, the overlay stays up but draws only while no game frame has come for long.
TEST_F(OverlayScriptFunctionsTest, BumpOnHitchArmsTheOverlayForHitches)
{
    MakeOverlay("hitch");
    Call("OverlayBumpOnHitch", "hitch", ", 1");
    EXPECT_EQ(Pass("hitch", 0.1f, 0.0f), 0);
    OverlayManager::Update(true);
    EXPECT_EQ(Call("OverlayIsShowing", "hitch"), "true");
    EXPECT_EQ(Pass("hitch", 0.1f, 0.6f), 1);
    EXPECT_EQ(Pass("hitch", 0.1f, 0.5f), 1) << "the bump lasts its second";
    // Disarmed by a bump of no time.
    Call("OverlayBumpOnHitch", "hitch", ", 0");
    RunOut("hitch");
    EXPECT_EQ(Call("OverlayIsShowing", "hitch"), "false");
}

// The loading screen is the overlay of its preference key: shown by a true argument, given its
// delayed hide by false; without an overlay that loads, neither does anything.
TEST_F(OverlayScriptFunctionsTest, TheLoadingScreenFollowsItsPreference)
{
    PropertySet prefs;
    Handle<PropertySet> handle = prefs.GetHandle();
    gOverlayScriptPrefs = &handle;
    SetGlobalPrefsGetter(&OverlayScriptPrefs);
    GlobalPrefsObjectBase::ReadAll();
    ASSERT_TRUE(GetLoadingScreenOverlay().IsNull());

    EXPECT_EQ(Run("OverlayShowLoadingScreen(true) return tostring(OverlayIsLoadingScreenShowing())"), "false");
    EXPECT_EQ(EntryCount(), 0);

    // A preference naming an overlay that does not load.
    prefs.SetKeyValue(Symbol("Loading Screen Overlay"),
                      Handle<QXOverlayData>::HandleFromName(Symbol("absent_loading.overlay")));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(Run("OverlayShowLoadingScreen(true) return tostring(OverlayIsLoadingScreenShowing())"), "false");
    EXPECT_EQ(EntryCount(), 0);

    const Handle<QXOverlayData> loading = MakeOverlay("loading");
    prefs.SetKeyValue(Symbol("Loading Screen Overlay"), loading);
    PropertySet::ProcessModifiedSets();
    ASSERT_EQ(GetLoadingScreenOverlay(), loading);
    EXPECT_EQ(Run("OverlayShowLoadingScreen(false) return tostring(OverlayIsLoadingScreenShowing())"), "false")
        << "a delayed hide of an overlay that is not up does nothing";
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_EQ(Run("OverlayShowLoadingScreen(true) return tostring(OverlayIsLoadingScreenShowing())"), "true");
    EXPECT_EQ(Call("OverlayIsShowing", "loading"), "true");
    EXPECT_EQ(OverlayManager::GetHideCountdown(loading), 0);
    Pass("loading");
    Run("OverlayShowLoadingScreen(false)");
    EXPECT_EQ(OverlayManager::GetHideCountdown(loading), OverlayManager::kLoadingScreenHideFrames);
    for (int frame = 0; frame < OverlayManager::kLoadingScreenHideFrames; ++frame)
    {
        OverlayManager::Update(true);
        Pass("loading");
    }
    RunOut("loading");
    EXPECT_EQ(Run("return tostring(OverlayIsLoadingScreenShowing())"), "false");

    GlobalPrefsObjectBase::ReleaseAll(true);
    SetGlobalPrefsGetter(nullptr);
    gOverlayScriptPrefs = nullptr;
}
// The category swept with awkward arguments (support/ScriptArgumentSweep.h) while an overlay is up:
// the requests give nothing back and the questions one boolean.
TEST_F(OverlayScriptFunctionsTest, EveryFunctionSurvivesAwkwardArguments)
{
    OverlayManager::Show(MakeOverlay("up"), OverlayManager::eShow_WithoutFade);
    const scriptsweep::Rules rules = {{},
                                      {},
                                      {{"OverlayIsShowing", 1},
                                       {"OverlayIsLoadingScreenShowing", 1},
                                       {"OverlayShowLoadingScreen", 0},
                                       {"OverlayShow", 0},
                                       {"OverlayBumpOnHitch", 0},
                                       {"OverlayBump", 0}},
                                      {},
                                      &ScriptManager::Update};
    const std::vector<const ScriptFunctionCategory*> categories = scriptsweep::RegisteredCategoriesNumbered({56});
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(scriptsweep::Sweep(GetLuaState(), categories, rules), 6);
    for (int i = 0; i < 3; ++i)
        Pass("up");
    OverlayManager::Update(true);
}
} // namespace
