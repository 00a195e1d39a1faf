// The text script functions through the booted script host: settings written to and read from the
// agent's property set, paging, measuring and lines asked of the agent's legacy text object or, when
// it has none, of its markup text object, the reveal controller, the engine-wide switches, and
// arguments that name no agent or hold no usable value refused with a ScriptError line.

#include "../scene/SceneTestSupport.h"
#include "TextTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "playback/PlaybackController.h"
#include "properties/PropertyFileIO.h"
#include "render/RenderThread.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/agent/AgentModules.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaValueConversion.h"
#include "support/ConsoleCapture.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"
#include "text/LegacyText.h"
#include "text/LegacyTextLayout.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Module.h"

#include <gtest/gtest.h>

#include "lua.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
class TextScriptFunctionsTest : public ModulePropertySetsTest
{
public:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        PropertySet* module = ModuleSet(ModuleId::Text);
        ASSERT_NE(module, nullptr);
        TempFolder temp("text_script_module");
        Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<text script module>/"));
        const Ptr<ResourceConcreteLocation> location(folder.Get());
        ASSERT_TRUE(RenderObject_Text::CreateModuleProps(location));
        ASSERT_TRUE(ReadPrefsFile(location, String("module_text.prop"), *module));
        PropertySet* markupModule = ModuleSet(ModuleId::Text2);
        ASSERT_NE(markupModule, nullptr);
        ASSERT_TRUE(RegisterText2Module(location));
        ASSERT_TRUE(ReadPrefsFile(location, String("module_text2.prop"), *markupModule));
        BootScripting(false, false);
        mScene = mScenes.Make(scenetest::PerTestSceneName("textscript").c_str());
        mBob = AddAgent("Bob", true);
        mPlain = AddAgent("Plain", false);
        ASSERT_NE(mBob, nullptr);
        ASSERT_NE(mPlain, nullptr);
        mText = RenderObject_Text::Find(mBob);
        ASSERT_NE(mText, nullptr);
        mMark = AddAgent("Mark", {ModuleId::Text2});
        mBoth = AddAgent("Both", {ModuleId::Text, ModuleId::Text2});
        ASSERT_NE(mMark, nullptr);
        ASSERT_NE(mBoth, nullptr);
        mMarkup = Text2Module::Find(mMark);
        ASSERT_NE(mMarkup, nullptr);
        ASSERT_EQ(RenderObject_Text::Find(mMark), nullptr);
        ASSERT_NE(RenderObject_Text::Find(mBoth), nullptr);
        ASSERT_NE(Text2Module::Find(mBoth), nullptr);
    }
    void TearDown() override
    {
        for (Agent* agent : {mBob, mPlain, mMark, mBoth})
            if (PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr)
                props->ClearKeys(false);
        ShutdownScripting();
        mScenes = scenetest::SceneHolder();
        PlaybackController::FlushDeleted();
        ModulePropertySetsTest::TearDown();
    }
    Agent* AddAgent(const char* name, bool withModule)
    {
        return withModule ? AddAgent(name, {ModuleId::Text}) : AddAgent(name, std::initializer_list<ModuleId>{});
    }
    Agent* AddAgent(const char* name, std::initializer_list<ModuleId> modules)
    {
        const std::string className = std::string("textscript_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        for (ModuleId module : modules)
            if (!AddModule(*classSet.GetObject(), module))
                return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    template <class T>
    void SetKey(const char* key, const T& value)
    {
        SetKey(mBob, key, value);
    }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    template <class T>
    const T* Key(Agent* agent, const char* key)
    {
        return agent->GetAgentProps()->GetKeyValue<T>(Symbol(key));
    }
    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }
    // A paged text: F10 at a quarter-unit width with two lines a page gives three pages.
    void PagedText()
    {
        SetKey("Text Font", F10());
        SetKey("Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
        SetKey("Text Width", 0.25f);
        SetKey("Text Max Lines To Display", int32_t{2});
        SetKey("Text String", String("aa bb cc dd ee"));
    }

    // The markup object's paged text: F10 two characters a line, one line a page, three pages.
    void MarkupPagedText()
    {
        SetKey(mMark, "Text Font", F10());
        SetKey(mMark, "Text Width", 0.25f);
        SetKey(mMark, "Text Max Lines To Display", int32_t{1});
        SetKey(mMark, "Text String", String("abcdef"));
    }
    static std::string Number(float value)
    {
        lua_State* L = GetLuaState();
        lua_pushnumber(L, value);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mBob = nullptr;
    Agent* mPlain = nullptr;
    // Mark has only the markup text object, Both has the two kinds.
    Agent* mMark = nullptr;
    Agent* mBoth = nullptr;
    RenderObject_Text* mText = nullptr;
    RenderObject_Text2* mMarkup = nullptr;
};

TEST_F(TextScriptFunctionsTest, SettersWriteTheirKeysOfTheAgentsPropertySet)
{
    struct Row
    {
        const char* chunk;
        std::function<void(TextScriptFunctionsTest&)> check;
    };
    auto floatKey = [](const char* key, float expected) {
        return [key, expected](TextScriptFunctionsTest& t) {
            const float* value = t.Key<float>(t.mBob, key);
            ASSERT_NE(value, nullptr) << key;
            EXPECT_EQ(*value, expected) << key;
        };
    };
    auto colorKey = [](const char* key, Color expected) {
        return [key, expected](TextScriptFunctionsTest& t) {
            const Color* value = t.Key<Color>(t.mBob, key);
            ASSERT_NE(value, nullptr) << key;
            EXPECT_EQ(value->r, expected.r);
            EXPECT_EQ(value->g, expected.g);
            EXPECT_EQ(value->b, expected.b);
            EXPECT_EQ(value->a, expected.a);
        };
    };
    auto horizontal = [](int32_t expected) {
        return [expected](TextScriptFunctionsTest& t) {
            const auto* value = t.Key<EnumHTextAlignmentType>(t.mBob, "Text Alignment Horizontal");
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->mVal, expected);
        };
    };
    auto vertical = [](int32_t expected) {
        return [expected](TextScriptFunctionsTest& t) {
            const auto* value = t.Key<EnumVTextAlignmentType>(t.mBob, "Text Alignment Vertical");
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->mVal, expected);
        };
    };
    const Row rows[] = {
        {"TextSet('Bob', 'hello there')",
         [](TextScriptFunctionsTest& t) {
             const String* value = t.Key<String>(t.mBob, "Text String");
             ASSERT_NE(value, nullptr);
             EXPECT_EQ(std::string(value->c_str()), "hello there");
         }},
        {"TextEnableBackground('Bob', true)",
         [](TextScriptFunctionsTest& t) {
             const bool* value = t.Key<bool>(t.mBob, "Text Background");
             ASSERT_NE(value, nullptr);
             EXPECT_TRUE(*value);
         }},
        {"TextSetColor('Bob', {r = 0.5, g = 0.25, b = 1, a = 0.75})",
         colorKey("Text Color", Color{0.5f, 0.25f, 1.0f, 0.75f})},
        {"TextSetBackgroundColor('Bob', {r = 0.125, g = 0, b = 0.5, a = 1})",
         colorKey("Text Background Color", Color{0.125f, 0.0f, 0.5f, 1.0f})},
        {"TextSetKerning('Bob', 2.5)", floatKey("Text Kerning", 2.5f)},
        {"TextSetMinWidth('Bob', 0.375)", floatKey("Text Min Width", 0.375f)},
        {"TextSetScale('Bob', 1.5)", floatKey("Text Scale", 1.5f)},
        {"TextSetWidth('Bob', 0.625)", floatKey("Text Width", 0.625f)},
        {"TextSetHorizAlign('Bob', 2)", horizontal(2)},
        {"TextSetHorizAlign('Bob', 5)", horizontal(0)},
        {"TextSetHorizAlign('Bob', 3.7)", horizontal(3)},
        {"TextSetVertAlign('Bob', 1)", vertical(1)},
        {"TextSetVertAlign('Bob', -1)", vertical(0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.chunk);
        ConsoleCapture console;
        Run(row.chunk);
        row.check(*this);
        EXPECT_TRUE(console.TextsOf("ScriptError").empty());
    }
    // The module sees an ordinary key change: the text object took the new text.
    mBob->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_EQ(std::string(mText->ResolveText().c_str()), "hello there");
}

TEST_F(TextScriptFunctionsTest, TextSetCreatesTheKeyAndGettersAnswerOnlyKeysOfTheirType)
{
    // No "Text" module: the key is missing until the setter makes it.
    EXPECT_EQ(Key<String>(mPlain, "Text String"), nullptr);
    EXPECT_EQ(Run("return tostring(TextGet('Plain'))"), "nil");
    Run("TextSet('Plain', 'made')");
    EXPECT_EQ(Run("return TextGet('Plain')"), "made");
    EXPECT_EQ(Run("return tostring(TextGetMinWidth('Plain'))"), "nil");
    Run("TextSetMinWidth('Plain', 0.5)");
    EXPECT_EQ(Run("return TextGetMinWidth('Plain')"), "0.5");
    Run("TextSetBackgroundColor('Plain', {r = 0.5, g = 0.25, b = 0, a = 1})");
    EXPECT_EQ(Run("local c = TextGetBackgroundColor('Plain') return string.format('%g %g %g %g', c.r, c.g, c.b, c.a)"),
              "0.5 0.25 0 1");
    // A key holding another type reads as missing.
    mPlain->GetAgentProps()->SetKeyValue(Symbol("Text Min Width"), String("wide"));
    EXPECT_EQ(Run("return tostring(TextGetMinWidth('Plain'))"), "nil");
    mPlain->GetAgentProps()->SetKeyValue(Symbol("Text String"), 4.0f);
    EXPECT_EQ(Run("return tostring(TextGet('Plain'))"), "nil");
    // A colour that is no table writes opaque black.
    {
        ConsoleCapture console;
        Run("TextSetColor('Plain', 7)");
        const Color* color = Key<Color>(mPlain, "Text Color");
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->r, 0.0f);
        EXPECT_EQ(color->a, 1.0f);
        EXPECT_FALSE(console.TextsOf("ScriptError").empty());
    }
}

TEST_F(TextScriptFunctionsTest, TextSetStoresEachTextWholeWhateverCameBefore)
{
    // Long ones (past what the setter keeps between calls) and short ones in turn: each key
    // holds exactly its text, nothing of the one before.
    struct Row
    {
        const char* script;
        std::string stored;
    };
    const Row rows[] = {
        {"TextSet('Bob', string.rep('long ', 1000))",
         [] {
             std::string text;
             for (int i = 0; i < 1000; ++i)
                 text += "long ";
             return text;
         }()},
        {"TextSet('Bob', 'short')", "short"},
        {"TextSet('Bob', string.rep('m', 300))", std::string(300, 'm')},
        {"TextSet('Bob', 'a\\0b')", std::string("a\0b", 3)},
        {"TextSet('Bob', '')", ""},
        {"TextSet('Bob', 42)", "42"},
        {"TextSet('Bob', string.rep('n', 200))", std::string(200, 'n')},
    };
    for (const Row& row : rows)
    {
        Run(row.script);
        const String* value = Key<String>(mBob, "Text String");
        ASSERT_NE(value, nullptr) << row.script;
        EXPECT_EQ(std::string(value->c_str(), value->size()), row.stored) << row.script;
        mBob->GetAgentProps()->CallPendingKeyCallbacks(true);
        const String& shown = mText->ResolveText();
        EXPECT_EQ(std::string(shown.c_str(), shown.size()), row.stored) << row.script;
    }
    // A set that names no agent stores nothing anywhere.
    {
        ConsoleCapture console;
        Run("TextSet('Nobody', 'lost')");
        EXPECT_FALSE(console.TextsOf("ScriptError").empty());
    }
    const String* value = Key<String>(mBob, "Text String");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value->c_str(), value->size()), std::string(200, 'n'));
}

TEST_F(TextScriptFunctionsTest, BadArgumentsAreRefusedWithAScriptErrorLine)
{
    struct Row
    {
        const char* chunk;
        const char* result;
        const char* message;
    };
    const Row rows[] = {
        {"TextSet('Nobody', 'x')", "", "TextSet: argument 1 names no agent"},
        {"return tostring(TextGet('Nobody'))", "nil", "TextGet: argument 1 names no agent"},
        {"TextSetScale('Bob', 'big')", "", "TextSetScale: argument 2 is not a number"},
        {"TextSetHorizAlign('Bob', {})", "", "TextSetHorizAlign: argument 2 is not a number"},
        {"TextSet('Bob', {})", "", "TextSet: argument 2 is not text"},
        {"TextSetFont('Bob', 'NoSuchFont')", "", "TextSetFont: argument 2 gives no font"},
        {"return tostring(TextGetNumPages('Plain'))", "nil", "TextGetNumPages: agent 'Plain' has no text object"},
        {"return TextGetNumLines('Nobody')", "0", "TextGetNumLines: argument 1 names no agent"},
        {"return tostring(TextGetLines('Plain'))", "nil", "TextGetLines: agent 'Plain' has no text object"},
        {"return TextGetWidth('Plain')", "0", "TextGetWidth: agent 'Plain' has no text object"},
        {"return TextGetHeight('Plain')", "0", "TextGetHeight: agent 'Plain' has no text object"},
        {"return TextGetLineHeight('Plain')", "0", "TextGetLineHeight: agent 'Plain' has no text object"},
        {"return tostring(TextAdvancePage('Plain'))", "false", "TextAdvancePage: agent 'Plain' has no text object"},
        {"return tostring(TextCreatePlaybackController('Nobody'))", "nil",
         "TextCreatePlaybackController: argument 1 names no agent"},
        {"TextSetPlaybackController('Bob', 5)", "", "TextSetPlaybackController: argument 2 is not a controller"},
        {"return tostring(TextGetPageStart('Bob', 'first'))", "nil", "TextGetPageStart: argument 2 is not a number"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.chunk);
        ConsoleCapture console;
        EXPECT_EQ(Run(row.chunk), row.result);
        const std::vector<std::string> errors = console.TextsOf("ScriptError");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(row.message), std::string::npos) << errors[0];
    }
    // Nothing was written by the refused calls.
    EXPECT_EQ(Key<float>(mBob, "Text Scale") != nullptr ? *Key<float>(mBob, "Text Scale") : 1.0f, 1.0f);
    EXPECT_EQ(Key<String>(mBob, "Text String") != nullptr ? std::string(Key<String>(mBob, "Text String")->c_str()) : "",
              "");
    EXPECT_EQ(mText->GetPlaybackController(), nullptr);
}

TEST_F(TextScriptFunctionsTest, TheFontIsResolvedByNameAndWrittenAsItsHandle)
{
    const Handle<Font> font = F10();
    Run("TextSetFont('Bob', 'F10')");
    const Handle<Font>* written = Key<Handle<Font>>(mBob, "Text Font");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetObject(), font.GetObject());
    mBob->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_EQ(mText->GetFont(), font.GetObject());
}

TEST_F(TextScriptFunctionsTest, PagesAreCountedBoundedAndChosen)
{
    PagedText();
    EXPECT_EQ(Run("return TextGetNumPages('Bob')"), "3");
    const std::vector<int32_t>& starts = mText->mLayout.mPageStarts;
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(Run("return TextGetPageStart('Bob', 0)"), "0");
    EXPECT_EQ(Run("return TextGetPageStart('Bob', 1)"), std::to_string(starts[1]));
    // The page count itself gives the end of the text; beyond it nothing.
    EXPECT_EQ(Run("return TextGetPageStart('Bob', 3)"), std::to_string(starts[3]));
    EXPECT_EQ(Run("return tostring(TextGetPageStart('Bob', 4))"), "nil");
    EXPECT_EQ(Run("return tostring(TextGetPageStart('Bob', -1))"), "nil");
    EXPECT_EQ(Run("return TextGetPageEnd('Bob', 0)"), std::to_string(starts[1] - 1));
    EXPECT_EQ(Run("return TextGetPageEnd('Bob', 2)"), std::to_string(starts[3] - 1));
    EXPECT_EQ(Run("return tostring(TextGetPageEnd('Bob', 3))"), "nil");
    EXPECT_EQ(Run("return TextGetCurPage('Bob')"), "0");
    Run("TextSetCurPage('Bob', 2.9)");
    EXPECT_EQ(mText->GetCurPage(), 2);
    EXPECT_EQ(Run("return TextGetCurPage('Bob')"), "2");
    Run("TextSetCurPage('Bob', 3)");
    Run("TextSetCurPage('Bob', -1)");
    EXPECT_EQ(mText->GetCurPage(), 2);
}

TEST_F(TextScriptFunctionsTest, AdvancingWithoutAControllerFailsButFollowsTheControllersPage)
{
    PagedText();
    Run("TextSetCurPage('Bob', 2)");
    ASSERT_EQ(mText->GetCurPage(), 2);
    // No controller: the page reached is 0, and there is nothing to advance.
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Bob'))"), "false");
    EXPECT_EQ(mText->GetCurPage(), 0);
}

TEST_F(TextScriptFunctionsTest, AdvancingMovesTheControllerToTheNextPagesShare)
{
    PagedText();
    EXPECT_EQ(Run("local c = TextCreatePlaybackController('Bob') ControllerSetLength(c, 10) return 1"), "1");
    PlaybackController* controller = mText->GetPlaybackController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Bob'))"), "true");
    const float firstEnd = controller->mTime;
    EXPECT_GT(firstEnd, 0.0f);
    EXPECT_LT(firstEnd, 10.0f);
    EXPECT_EQ(mText->GetCurPage(), 0);
    // The next advance starts from the page the controller reached and moves on to its end.
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Bob'))"), "true");
    EXPECT_EQ(mText->GetCurPage(), 1);
    EXPECT_GT(controller->mTime, firstEnd);
    EXPECT_LT(controller->mTime, 10.0f);
}

TEST_F(TextScriptFunctionsTest, ACreatedControllerIsNamedForTheAgentAndHasNoLength)
{
    ASSERT_EQ(Run("return tostring(TextCreatePlaybackController('Bob') ~= nil)"), "true");
    PlaybackController* controller = mText->GetPlaybackController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mName, Symbol("ScriptTextPBC_Bob"));
    EXPECT_EQ(controller->mLength, 0.0f);
    // The text object holds it; another controller given by script replaces it.
    Ptr<PlaybackController> other(PlaybackController::New());
    other->SetName(Symbol("other"));
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    ToLua(L, other.Get(), GetMetaClassDescription<PlaybackController>());
    lua_setglobal(L, "gOtherController");
    Run("TextSetPlaybackController('Bob', gOtherController)");
    EXPECT_EQ(mText->GetPlaybackController(), other.Get());
    lua_pushnil(L);
    lua_setglobal(L, "gOtherController");
}

TEST_F(TextScriptFunctionsTest, MeasuresAndLinesComeFromTheTextObject)
{
    SetKey("Text String", String("abc def"));
    EXPECT_EQ(Run("return TextGetNumLines('Bob')"), "0");
    EXPECT_EQ(Run("return #TextGetLines('Bob')"), "0");
    SetKey("Text Font", F10());
    SetKey("Text Leading", 1.5f);
    EXPECT_EQ(Run("return TextGetLineHeight('Bob')"), "30");
    EXPECT_EQ(Run("return TextGetWidth('Bob')"), "70");
    EXPECT_EQ(Run("return TextGetWidth('Bob', 'abc')"),
              std::to_string(static_cast<int>(mText->GetWidth(String("abc")))));
    SetKey("Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
    SetKey("Text Width", 0.5f);
    EXPECT_EQ(Run("return TextGetNumLines('Bob')"), "2");
    EXPECT_EQ(Run("local l = TextGetLines('Bob') return l[1] .. '|' .. l[2]"), "abc|def");
    EXPECT_EQ(Run("return TextGetNumLines('Bob', 'abc')"), "1");
    EXPECT_EQ(Run("return #TextGetLines('Bob', 'abc def ghi')"), "3");
    // The block offset's absolute value.
    EXPECT_EQ(Run("return TextGetHeight('Bob', 'abc')"), "20");
    EXPECT_EQ(Run("return TextGetHeight('Bob', 'abc def ghi')"), "20");
}

TEST_F(TextScriptFunctionsTest, ExtentsOfAnAgentWithoutTheNewerObjectAreTwoOrigins)
{
    EXPECT_EQ(Run("local a, b = TextGetExtents('Bob') return string.format('%g %g %g %g', a.x, a.y, b.x, b.y)"),
              "0 0 0 0");
}

TEST_F(TextScriptFunctionsTest, TheEngineWideSwitchesAreSet)
{
    const bool wasEmpty = GetRenderEmptyCharacters();
    const int32_t wasFrame = GetTextRefreshFrame();
    Run("TextRenderEmptyChars(true)");
    EXPECT_TRUE(GetRenderEmptyCharacters());
    Run("TextRenderEmptyChars(false)");
    EXPECT_FALSE(GetRenderEmptyCharacters());
    const int32_t wasMarkupFrame = GetText2RefreshFrame();
    SetTextRefreshFrame(-1);
    SetText2RefreshFrame(-1);
    Run("TextRefreshRenderedText()");
    // Each text object kind has its own refresh frame, and both move.
    EXPECT_EQ(GetTextRefreshFrame(), FrameTimer::GetFrameNumber());
    EXPECT_EQ(GetText2RefreshFrame(), FrameTimer::GetFrameNumber());
    SetRenderEmptyCharacters(wasEmpty);
    SetTextRefreshFrame(wasFrame);
    SetText2RefreshFrame(wasMarkupFrame);
}
// A refresh asked by script rebuilds a markup text built in an earlier frame once, at its next draw,
// whatever the render thread's own frame count says.
TEST_F(TextScriptFunctionsTest, ARefreshRebuildsAMarkupTextBuiltEarlierOnce)
{
    MarkupPagedText();
    RenderView view;
    view.mFlags = RenderView::kFlagSceneCamera; // texts draw into scene camera views only
    const int32_t wasMarkupFrame = GetText2RefreshFrame();
    while (FrameTimer::GetFrameNumber() <= RenderThread::GetFrameCounter() + 1)
        FrameTimer::Advance(0.0f);
    mMarkup->RenderForView(view);
    const int32_t built = mMarkup->mBuildCount;
    FrameTimer::Advance(0.0f);
    Run("TextRefreshRenderedText()");
    mMarkup->RenderForView(view);
    EXPECT_EQ(mMarkup->mBuildCount, built + 1);
    mMarkup->RenderForView(view);
    mMarkup->RenderForView(view);
    EXPECT_EQ(mMarkup->mBuildCount, built + 1) << "a refresh rebuilds once, not at every draw";
    SetText2RefreshFrame(wasMarkupFrame);
}
TEST_F(TextScriptFunctionsTest, TheMarkupObjectAnswersPagesWhenThereIsNoLegacyOne)
{
    MarkupPagedText();
    EXPECT_EQ(Run("return TextGetNumPages('Mark')"), "3");
    EXPECT_EQ(Run("return TextGetCurPage('Mark')"), "0");
    Run("TextSetCurPage('Mark', 2.9)");
    EXPECT_EQ(mMarkup->GetCurPage(), 2);
    EXPECT_EQ(Run("return TextGetCurPage('Mark')"), "2");
    Run("TextSetCurPage('Mark', 3)");
    Run("TextSetCurPage('Mark', -1)");
    EXPECT_EQ(mMarkup->GetCurPage(), 2);
    // Page bounds and the line height belong to the legacy object alone.
    ConsoleCapture console;
    EXPECT_EQ(Run("return tostring(TextGetPageStart('Mark', 0))"), "nil");
    EXPECT_EQ(Run("return tostring(TextGetPageEnd('Mark', 0))"), "nil");
    EXPECT_EQ(Run("return TextGetLineHeight('Mark')"), "0");
    const std::vector<std::string> errors = console.TextsOf("ScriptError");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("TextGetPageStart: agent 'Mark' has only a markup text object"), std::string::npos)
        << errors[0];
}

TEST_F(TextScriptFunctionsTest, TheMarkupObjectAdvancesItsPagesThroughItsController)
{
    MarkupPagedText();
    Run("TextSetCurPage('Mark', 2)");
    ASSERT_EQ(mMarkup->GetCurPage(), 2);
    // No controller: the page reached is 0, and nothing advances.
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Mark'))"), "false");
    EXPECT_EQ(mMarkup->GetCurPage(), 0);

    EXPECT_EQ(Run("local c = TextCreatePlaybackController('Mark') ControllerSetLength(c, 6.75) return 1"), "1");
    PlaybackController* controller = mMarkup->GetPlaybackController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mName, Symbol("ScriptTextPBC_Mark"));
    // The second page starts at 2/6 of the whole controller, the third at 4/6.
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Mark'))"), "true");
    EXPECT_FLOAT_EQ(controller->mTime, 2.25f);
    EXPECT_EQ(Run("return tostring(TextAdvancePage('Mark'))"), "true");
    EXPECT_EQ(mMarkup->GetCurPage(), 1);
    EXPECT_FLOAT_EQ(controller->mTime, 4.5f);

    // A controller given by script replaces it.
    Ptr<PlaybackController> other(PlaybackController::New());
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    ToLua(L, other.Get(), GetMetaClassDescription<PlaybackController>());
    lua_setglobal(L, "gOtherController");
    Run("TextSetPlaybackController('Mark', gOtherController)");
    EXPECT_EQ(mMarkup->GetPlaybackController(), other.Get());
    lua_pushnil(L);
    lua_setglobal(L, "gOtherController");
}

TEST_F(TextScriptFunctionsTest, TheMarkupObjectGivesItsLinesAndItsExtents)
{
    EXPECT_EQ(Run("return TextGetNumLines('Mark')"), "0");
    EXPECT_EQ(Run("return #TextGetLines('Mark')"), "0");
    MarkupPagedText();
    EXPECT_EQ(Run("return TextGetNumLines('Mark')"), "3");
    EXPECT_EQ(Run("local l = TextGetLines('Mark') return table.concat(l, '|')"), "ab|cd|ef");
    EXPECT_EQ(Run("return TextGetNumLines('Mark', 'ab')"), "1");
    EXPECT_EQ(Run("return table.concat(TextGetLines('Mark', 'abcd'), '|')"), "ab|cd");

    // The extents as the object answers them, scaled: width and height are their sizes.
    SetKey(mMark, "Text Scale", 2.0f);
    mMarkup->mExtentsMin = Vector2(-5.0f, -10.0f);
    mMarkup->mExtentsMax = Vector2(35.0f, 20.0f);
    Vector2 low;
    Vector2 high;
    mMarkup->GetExtents(low, high);
    ASSERT_GT(high.x - low.x, 0.0f);
    ASSERT_GT(high.y - low.y, 0.0f);
    EXPECT_EQ(Run("local a, b = TextGetExtents('Mark') return string.format('%g %g %g %g', a.x, a.y, b.x, b.y)"),
              Number(low.x) + " " + Number(low.y) + " " + Number(high.x) + " " + Number(high.y));
    EXPECT_EQ(Run("return TextGetWidth('Mark')"), Number(high.x - low.x));
    EXPECT_EQ(Run("return TextGetHeight('Mark')"), Number(high.y - low.y));
    // A given text is measured with the object's settings, its own text left in place.
    const std::string width = Run("return TextGetWidth('Mark', 'abcd')");
    const std::string height = Run("return TextGetHeight('Mark', 'abcd')");
    mMarkup->MeasureText(String("abcd"), low, high);
    EXPECT_EQ(width, Number(high.x - low.x));
    EXPECT_EQ(height, Number(high.y - low.y));
    EXPECT_EQ(std::string(mMarkup->mLayout.mText.c_str()), "abcdef");
}

TEST_F(TextScriptFunctionsTest, AnAgentWithBothKindsIsAnsweredByItsLegacyObject)
{
    RenderObject_Text* legacy = RenderObject_Text::Find(mBoth);
    RenderObject_Text2* markup = Text2Module::Find(mBoth);
    SetKey(mBoth, "Text Font", F10());
    SetKey(mBoth, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
    SetKey(mBoth, "Text Width", 0.25f);
    SetKey(mBoth, "Text Max Lines To Display", int32_t{2});
    SetKey(mBoth, "Text String", String("aa bb cc dd ee"));
    ASSERT_EQ(legacy->GetNumPages(), 3);
    EXPECT_EQ(Run("return TextGetPageEnd('Both', 0)"), std::to_string(legacy->mLayout.mPageStarts[1] - 1));
    // The two objects stand on different pages: the legacy one answers and is moved.
    legacy->SetCurPage(1);
    ASSERT_NE(markup->GetCurPage(), 1);
    EXPECT_EQ(Run("return TextGetCurPage('Both')"), "1");
    Run("TextSetCurPage('Both', 2)");
    EXPECT_EQ(legacy->GetCurPage(), 2);
    EXPECT_NE(markup->GetCurPage(), 2);
    EXPECT_EQ(Run("return tostring(TextCreatePlaybackController('Both') ~= nil)"), "true");
    EXPECT_NE(legacy->GetPlaybackController(), nullptr);
    EXPECT_EQ(markup->GetPlaybackController(), nullptr);
}
} // namespace
