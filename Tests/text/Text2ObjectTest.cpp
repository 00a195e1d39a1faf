// The markup text object and its "Text2" module: the module file's 43 keys, one object per agent
// inheriting it, each key's effect on the object, the reveal fraction, pages and the frame's
// decision to build the page again.

#include "../scene/SceneTestSupport.h"
#include "TextTestSupport.h"
#include "core/object/FunctionBase.h"
#include "dlg/Dlg.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/RenderThread.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/agent/AgentModules.h"
#include "scene/render/RenderFrameBuild.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"
#include "text/LegacyTextLayout.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Module.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using T2 = RenderObject_Text2;

class Text2ObjectTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        PropertySet* module = ModuleSet(ModuleId::Text2);
        ASSERT_NE(module, nullptr);
        // The module's defaults, through its own writer.
        TempFolder temp("text2_module");
        Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<text2 module>/"));
        const Ptr<ResourceConcreteLocation> location(folder.Get());
        ASSERT_TRUE(RegisterText2Module(location));
        ASSERT_TRUE(ReadPrefsFile(location, String("module_text2.prop"), *module));
        mScene = mScenes.Make(scenetest::PerTestSceneName("text2object").c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }
    Agent* AddAgent(const char* name, bool withModule = true)
    {
        const std::string className = std::string("text2object_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Text2))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    template <class V>
    static void SetKey(Agent* agent, const char* key, const V& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    static void Prepare(RenderObject_Text2* text)
    {
        RenderFrameContext context;
        EXPECT_TRUE(text->PrepareFrame(context));
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(Text2ObjectTest, TheModuleFileHoldsFortyThreeKeysWithTheirDefaults)
{
    PropertySet* module = ModuleSet(ModuleId::Text2);
    EXPECT_EQ(module->GetNumKeys(false), 43);
    const Color* background = module->GetKeyValue<Color>(Symbol("Text Background Color"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->r, 70.0f / 255.0f);
    EXPECT_EQ(background->g, 114.0f / 255.0f);
    EXPECT_EQ(background->b, 215.0f / 255.0f);
    const auto* horizontal = module->GetKeyValue<EnumHTextAlignmentType>(Symbol("Text Alignment Horizontal"));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->mVal, 1);
    const auto* vertical = module->GetKeyValue<EnumVTextAlignmentType>(Symbol("Text Alignment Vertical"));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->mVal, 2);
    EXPECT_NE(module->GetKeyValue<EnumTextOrientationType>(Symbol("Text Orientation")), nullptr);
    EXPECT_NE(module->GetKeyValue<Handle<Dlg>>(Symbol("Text Dialog 2.0 File")), nullptr);
    for (const char* key : {"Text Key Agent Name", "Text Key Name", "Text Key Format String"})
        EXPECT_NE(module->GetKeyValue<String>(Symbol(key)), nullptr) << key;
    const bool* doubleSided = module->GetKeyValue<bool>(Symbol("Text Double Sided"));
    ASSERT_NE(doubleSided, nullptr);
    EXPECT_TRUE(*doubleSided);
    const float* pixels = module->GetKeyValue<float>(Symbol("Text Pixels Per World Unit"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(*pixels, 100.0f);
}

TEST_F(Text2ObjectTest, OnlyAnAgentInheritingTheModuleGetsOneObjectHoldingTheModuleValues)
{
    Agent* plain = AddAgent("plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Text2Module::Find(plain), nullptr);
    Agent* agent = AddAgent("caption");
    ASSERT_NE(agent, nullptr);
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mpAgent.Get(), agent);
    EXPECT_EQ(text->mName, agent->GetNameSymbol());
    EXPECT_EQ(text->mpScene, mScene);
    EXPECT_EQ(text->mRenderCategory & 0xFFFFu, RenderObjectInterface::kCategoryText);
    // Setting the modules up again makes no second object.
    EXPECT_EQ(Text2Module::SetupAgent(agent, GetModulePropertyHandle(ModuleId::Text2)), nullptr);
    SetupAllAgentModules(agent);
    EXPECT_EQ(Text2Module::Find(agent), text);
    // The module's values, not the constructor's.
    EXPECT_EQ(text->mExtrudeX, 2.0f);
    EXPECT_EQ(text->mExtrudeY, 2.0f);
    EXPECT_EQ(text->mReferenceScreenSize.x, 800.0f);
    EXPECT_EQ(text->mReferenceScreenSize.y, 600.0f);
    EXPECT_EQ(text->mBackgroundColor.b, 215.0f / 255.0f);
    EXPECT_EQ(text->mFlags, T2::kAlignLeft | T2::kAlignMiddle | T2::kOrientScreen);
    EXPECT_EQ(text->mLayout.mAlignment, Text2Layout::eAlign_Left);
    EXPECT_TRUE(text->mbDoubleSided);
    EXPECT_EQ(text->GetMetaClassDescription(), GetMetaClassDescription<RenderObject_Text2>());
    // "Runtime: Visible" drives the visibility bit.
    SetKey(agent, "Runtime: Visible", false);
    EXPECT_FALSE(text->HasCategory(RenderObjectInterface::kCategoryVisible));
    SetKey(agent, "Runtime: Visible", true);
    EXPECT_TRUE(text->HasCategory(RenderObjectInterface::kCategoryVisible));
}

TEST_F(Text2ObjectTest, KeysAreScaledClampedAndFlaggedAsTheModuleSays)
{
    Agent* agent = AddAgent("keys");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);

    SetKey(agent, "Text Width", 3.5f);
    EXPECT_EQ(text->mLayout.mWidth, 350.0f);
    SetKey(agent, "Text Shadow Height", 0.05f);
    EXPECT_EQ(text->mLayout.mShadowHeight, 0.0f);
    SetKey(agent, "Text Shadow Height", 0.1f);
    EXPECT_EQ(text->mLayout.mShadowHeight, 0.1f);
    SetKey(agent, "Text Extrude X", -3.0f);
    EXPECT_EQ(text->mExtrudeX, 0.0f);
    SetKey(agent, "Text Min Width", 1.5f);
    EXPECT_EQ(text->mMinWidth, 150.0f);

    // Centred, then "None": the centre bit goes and the layout aligns nowhere.
    SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 2});
    EXPECT_EQ(text->mFlags & T2::kAlignHorizontalBits, T2::kAlignCentred);
    EXPECT_EQ(text->mLayout.mAlignment, Text2Layout::eAlign_Centre);
    SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 0});
    EXPECT_EQ(text->mFlags & T2::kAlignHorizontalBits, 0u);
    EXPECT_EQ(text->mLayout.mAlignment, Text2Layout::eAlign_None);
    SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 2});
    Prepare(text);
    text->GetNumPages();
    ASSERT_FALSE(text->mbDirty);
    ASSERT_TRUE(text->mLayout.mbValid);
    // The bit asked for is already set: nothing changes.
    text->SetAlignmentHorizontal(EnumHTextAlignmentType{{}, 2});
    EXPECT_FALSE(text->mbDirty);
    EXPECT_TRUE(text->mLayout.mbValid);

    // A NaN never counts as a change.
    SetKey(agent, "Text Kerning", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(text->mbDirty);
    EXPECT_EQ(text->mLayout.mKerning, 1.0f);

    const struct
    {
        int32_t value;
        uint32_t bit;
    } orientations[] = {
        {1, T2::kOrientWorldZ}, {2, T2::kOrientWorldXYZ}, {7, T2::kOrientScreen}, {0, T2::kOrientScreen}};
    for (const auto& row : orientations)
    {
        SetKey(agent, "Text Orientation", EnumTextOrientationType{{}, row.value});
        EXPECT_EQ(text->mFlags & T2::kOrientationBits, row.bit) << row.value;
    }
    SetKey(agent, "Text Alignment Vertical", EnumVTextAlignmentType{{}, 3});
    EXPECT_EQ(text->mFlags & T2::kAlignVerticalBits, T2::kAlignBottom);
    SetKey(agent, "Text Background", true);
    SetKey(agent, "Text Confine", true);
    EXPECT_EQ(text->mFlags & (T2::kBackground | T2::kConfine), T2::kBackground | T2::kConfine);
    SetKey(agent, "Text Render Layer", int32_t{4});
    EXPECT_EQ(text->mRenderLayer, 4);
    SetKey(agent, "Text Right To Left", true);
    EXPECT_TRUE(text->mLayout.mbRightToLeft);
    EXPECT_TRUE(text->mbDirty);
}

TEST_F(Text2ObjectTest, TheRevealFractionFollowsThePercentOrTheControllerLessItsLead)
{
    Agent* agent = AddAgent("reveal");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    const struct
    {
        float percent;
        float length; // 0: no controller
        float time;
        float fraction;
    } rows[] = {
        {0.5f, 0.0f, 0.0f, 0.500001f}, {1.0f, 0.0f, 0.0f, 1.0f},  {1.0f, 0.5f, 0.25f, 1.0f},
        {1.0f, 4.75f, 2.0f, 0.5f},     {1.0f, 4.75f, 4.5f, 1.0f}, {0.0f, 4.75f, 2.0f, 0.000001f},
    };
    for (const auto& row : rows)
    {
        SetKey(agent, "Text Percent To Display", row.percent);
        Ptr<PlaybackController> controller;
        if (row.length > 0.0f)
        {
            controller = new PlaybackController(Symbol("reveal"));
            controller->SetLength(row.length);
            controller->SetTime(row.time);
        }
        text->SetPlaybackController(controller.Get());
        EXPECT_FLOAT_EQ(text->GetRevealFraction(), row.fraction) << row.percent << " " << row.length;
    }
    text->SetPlaybackController(nullptr);
    EXPECT_EQ(text->GetPlaybackController(), nullptr);
}

// A line played in a chore follows the chore's time; its own time stays where it was set.
TEST_F(Text2ObjectTest, AControllerFollowingItsParentRevealsByTheTimeInForce)
{
    Agent* agent = AddAgent("followed");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    Ptr<PlaybackController> chore(new PlaybackController(Symbol("text2 chore")));
    Ptr<PlaybackController> line(new PlaybackController(Symbol("text2 line")));
    chore->SetLength(4.75f);
    line->SetLength(4.75f);
    line->SetParent(chore);
    line->SyncTimeToParent();
    chore->SetTime(2.0f);
    ASSERT_FLOAT_EQ(line->mTime, 0.0f);
    text->SetPlaybackController(line.Get());
    EXPECT_FLOAT_EQ(text->GetRevealFraction(), 0.5f);
    // One page: advancing moves the chore by what remains of the line.
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text String", String("Hello"));
    chore->SetLength(10.0f);
    ASSERT_TRUE(text->AdvancePage());
    EXPECT_FLOAT_EQ(chore->mTime, 4.75f);
    text->SetPlaybackController(nullptr);
}

TEST_F(Text2ObjectTest, ATextWithoutPagesIsBuiltOnceNotEveryFrame)
{
    Agent* agent = AddAgent("nopages");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    // No font: the layout has no pages and the controller's page is "no page".
    SetKey(agent, "Text String", String("Hello"));
    Ptr<PlaybackController> line(new PlaybackController(Symbol("line")));
    line->SetLength(2.5f);
    line->SetTime(1.0f);
    text->SetPlaybackController(line.Get());
    ASSERT_EQ(text->GetNumPages(), 0);
    ASSERT_EQ(text->GetPageAtControllerTime(), -2);
    const int32_t before = text->mBuildCount;
    for (int frame = 0; frame < 5; ++frame)
        Prepare(text);
    EXPECT_EQ(text->mBuildCount, before + 1);
    EXPECT_EQ(text->GetCurPage(), 0);
    EXPECT_FALSE(text->NeedsBuild());
}

// A build makes the page's quads, and its extents are what the object answers; a texture the quads
// draw with going away asks for the next build.
TEST_F(Text2ObjectTest, ABuildMakesThePagesGeometryAndATextureLostAsksForAnother)
{
    Agent* agent = AddAgent("geometry");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text Width", 1.0f);
    SetKey(agent, "Text String", String("Hello world"));
    Prepare(text);
    ASSERT_NE(text->mpGeometry, nullptr);
    ASSERT_FALSE(text->mpGeometry->mGeometries.empty());
    const TextGeometry& chunk = *text->mpGeometry->mGeometries[0];
    EXPECT_GT(chunk.mVerticesWritten, 0);
    EXPECT_GE(text->mExtentsMax.x, 50.0f) << "the widest line, \"world\" or \"Hello \"";
    EXPECT_FLOAT_EQ(text->mExtentsMax.x, text->mpGeometry->mExtentsMax.x);
    EXPECT_FLOAT_EQ(text->mExtentsMin.y, text->mpGeometry->mExtentsMin.y);
    Vector2 low;
    Vector2 high;
    text->GetExtents(low, high);
    EXPECT_GT(high.x - low.x, 0.0f);

    ASSERT_FALSE(chunk.mWatchedTextures.empty());
    EXPECT_FALSE(text->NeedsBuild());
    text->mpGeometry->mGeometries[0]->OnTextureReleased(chunk.mWatchedTextures[0]);
    EXPECT_TRUE(text->NeedsBuild());
    const int32_t before = text->mBuildCount;
    Prepare(text);
    EXPECT_EQ(text->mBuildCount, before + 1);
}

TEST_F(Text2ObjectTest, PagesFollowTheControllerAndAdvancingMovesItsRoot)
{
    Agent* agent = AddAgent("pages");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text Width", 0.25f);
    SetKey(agent, "Text Max Lines To Display", int32_t{1});
    SetKey(agent, "Text String", String("abcdef"));
    ASSERT_EQ(text->GetNumPages(), 3);
    ASSERT_EQ(text->GetNumLines(), 3);
    EXPECT_EQ(text->GetNumLines(String("ab")), 1);
    DCArray<String> lines;
    text->GetLines(lines);
    ASSERT_EQ(lines.GetSize(), 3);
    EXPECT_STREQ(lines[2].c_str(), "ef");

    // Without a controller a chosen page holds until the next build, which shows page 0.
    EXPECT_FALSE(text->AdvancePage());
    text->SetCurPage(2);
    EXPECT_EQ(text->GetCurPage(), 2);
    text->SetCurPage(3);
    text->SetCurPage(-1);
    EXPECT_EQ(text->GetCurPage(), 2);
    Prepare(text);
    EXPECT_EQ(text->GetCurPage(), 0);

    // 6.75 s: the whole text stands at 6 s; at 3 s half of it is revealed, on the second page.
    Ptr<PlaybackController> line(new PlaybackController(Symbol("pages")));
    line->SetLength(6.75f);
    line->SetTime(3.0f);
    text->SetPlaybackController(line.Get());
    EXPECT_EQ(text->GetPageAtControllerTime(), 1);
    EXPECT_TRUE(text->NeedsBuild());
    const int32_t before = text->mBuildCount;
    Prepare(text);
    Prepare(text);
    EXPECT_EQ(text->mBuildCount, before + 1);
    EXPECT_EQ(text->GetCurPage(), 1);

    // The third page starts at 4/6 of the whole controller: 4.5 s.
    EXPECT_TRUE(text->AdvancePage());
    EXPECT_FLOAT_EQ(line->mTime, 4.5f);
    EXPECT_TRUE(line->mFlags.Test(PlaybackController::eController_TimeJumped));
    EXPECT_TRUE(line->mFlags.Test(PlaybackController::eController_PageAdvanced));

    // A new text starts at its first page.
    text->SetPlaybackController(nullptr);
    text->SetCurPage(2);
    SetKey(agent, "Text String", String("ghijkl"));
    EXPECT_EQ(text->GetCurPage(), 0);
    EXPECT_TRUE(text->mbDirty);
}

TEST_F(Text2ObjectTest, MeasuringAnotherTextLeavesTheObjectsOwnAndRebuildsNextFrame)
{
    Agent* agent = AddAgent("measure");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text Width", 0.25f);
    SetKey(agent, "Text Max Lines To Display", int32_t{1});
    SetKey(agent, "Text String", String("abcdef"));
    text->SetCurPage(1);
    Vector2 low, high;
    text->MeasureText(String("xy"), low, high);
    EXPECT_STREQ(text->mLayout.mText.c_str(), "abcdef");
    EXPECT_EQ(text->GetCurPage(), 1);
    EXPECT_TRUE(text->mbDirty);
    EXPECT_EQ(text->GetNumPages(), 3);
}

TEST_F(Text2ObjectTest, TheSceneReachesEveryTextObjectWhenLayoutsMustBeMadeAgain)
{
    Agent* first = AddAgent("sceneone");
    Agent* second = AddAgent("scenetwo");
    RenderObject_Text2* one = Text2Module::Find(first);
    RenderObject_Text2* two = Text2Module::Find(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    for (RenderObject_Text2* text : {one, two})
    {
        Prepare(text);
        text->GetNumPages();
        ASSERT_FALSE(text->mbDirty);
        ASSERT_TRUE(text->mLayout.mbValid);
    }
    Scene::InvalidateAllTextLayouts();
    for (RenderObject_Text2* text : {one, two})
    {
        EXPECT_TRUE(text->mbDirty);
        EXPECT_FALSE(text->mLayout.mbValid);
    }
}
TEST_F(Text2ObjectTest, DestroyingTheObjectRemovesItsKeyCallbacks)
{
    Agent* agent = AddAgent("callbacks", false);
    ASSERT_NE(agent, nullptr);
    PropertySet* props = agent->GetAgentProps();
    auto* text = new RenderObject_Text2(mScene);
    text->Attach(agent);
    const MethodOptimizedImpl<RenderObject_Text2, const String&> string(text, &RenderObject_Text2::SetTextString);
    const MethodOptimizedImpl<RenderObject_Text2, const bool&> rightToLeft(text,
                                                                           &RenderObject_Text2::SetRightToLeftKey);
    EXPECT_TRUE(props->HasKeyCallback(Symbol("Text String"), &string));
    EXPECT_TRUE(props->HasKeyCallback(Symbol("Text Right To Left"), &rightToLeft));
    delete text;
    EXPECT_FALSE(props->HasKeyCallback(Symbol("Text String"), &string));
    EXPECT_FALSE(props->HasKeyCallback(Symbol("Text Right To Left"), &rightToLeft));
    // A change after the object is gone reaches nothing.
    SetKey(agent, "Text String", String("gone"));
}
TEST_F(Text2ObjectTest, ADrawRebuildsOnlyWhenARefreshIsAskedAfterTheLastBuild)
{
    Agent* agent = AddAgent("refresh");
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    // A text with a page, in a scene camera's view: the only ones a text is drawn into.
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text String", String("Hello"));
    RenderView view;
    view.mFlags = RenderView::kFlagSceneCamera;
    text->RenderForView(view);
    const int32_t built = text->mBuildCount;
    EXPECT_EQ(text->mLastBuildFrame, FrameTimer::GetFrameNumber());
    text->RenderForView(view);
    EXPECT_EQ(text->mBuildCount, built);
    // The legacy objects' refresh frame is not the markup objects' one.
    SetTextRefreshFrame(FrameTimer::GetFrameNumber() + 1);
    text->RenderForView(view);
    SetTextRefreshFrame(-1);
    EXPECT_EQ(text->mBuildCount, built);
    SetText2RefreshFrame(FrameTimer::GetFrameNumber() + 1);
    text->RenderForView(view);
    SetText2RefreshFrame(-1);
    EXPECT_EQ(text->mBuildCount, built + 1);
}
} // namespace
