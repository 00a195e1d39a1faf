// A subtitle's line shown by the agent bound to it: the legacy text object takes the line's
// controller ahead of the markup text object, which takes it only when the agent has no legacy
// text and then follows the game language's direction; unbinding and rebinding let go of it again.

#include "../scene/SceneTestSupport.h"
#include "language/Localization.h"
#include "language/Subtitle.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/AgentModules.h"
#include "support/ModulePropertySetsSupport.h"
#include "text/LegacyText.h"
#include "text/RenderObject_Text2.h"
#include "text/SubtitleTextDisplay.h"
#include "text/Text2Module.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
class SubtitleTextDisplayTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        ASSERT_NE(ModuleSet(ModuleId::Text), nullptr);
        ASSERT_NE(ModuleSet(ModuleId::Text2), nullptr);
        mScene = mScenes.Make(scenetest::PerTestSceneName("subtitledisplay").c_str());
        mLine = new PlaybackController(Symbol("subtitle_display_line"));
    }
    void TearDown() override
    {
        mLine = nullptr;
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }
    // An agent of a class inheriting the given modules, its modules set up.
    Agent* AddAgent(const char* name, std::initializer_list<ModuleId> modules)
    {
        const std::string className = std::string("subtitledisplay_") + name + ".prop";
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

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Ptr<PlaybackController> mLine;
};

TEST_F(SubtitleTextDisplayTest, TheStartUpFillsTheSubtitlesDisplaySlot)
{
    Agent* agent = AddAgent("slot", {ModuleId::Text2});
    ASSERT_NE(agent, nullptr);
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    // What the subtitles call reaches the text object through the slot the text layer filled.
    SetSubtitleTextController(agent, mLine.Get());
    EXPECT_EQ(text->GetPlaybackController(), mLine.Get());
    SetSubtitleTextController(agent, nullptr);
    EXPECT_EQ(text->GetPlaybackController(), nullptr);
}

TEST_F(SubtitleTextDisplayTest, TheBoundAgentsLegacyTextComesFirstThenItsMarkupText)
{
    struct Case
    {
        const char* mName;
        std::initializer_list<ModuleId> mModules;
        bool mLegacyShows;
        bool mMarkupShows;
    };
    const Case cases[] = {
        {"legacy", {ModuleId::Text}, true, false},
        {"markup", {ModuleId::Text2}, false, true},
        {"both", {ModuleId::Text2, ModuleId::Text}, true, false},
        {"neither", {}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Agent* agent = AddAgent(c.mName, c.mModules);
        ASSERT_NE(agent, nullptr);
        RenderObject_Text* legacy = RenderObject_Text::Find(agent);
        RenderObject_Text2* markup = Text2Module::Find(agent);
        for (ModuleId module : c.mModules)
            ASSERT_NE(module == ModuleId::Text ? static_cast<void*>(legacy) : static_cast<void*>(markup), nullptr);

        Subtitle subtitle;
        subtitle.DisplayCommon(mLine);
        subtitle.BindDisplayAgent(agent);
        EXPECT_EQ(subtitle.mpDisplayAgent.Get(), agent);
        if (legacy != nullptr)
        {
            EXPECT_EQ(legacy->GetPlaybackController(), c.mLegacyShows ? mLine.Get() : nullptr);
        }
        if (markup != nullptr)
        {
            EXPECT_EQ(markup->GetPlaybackController(), c.mMarkupShows ? mLine.Get() : nullptr);
        }

        // Unbinding lets go of the controller wherever it went.
        subtitle.BindDisplayAgent(nullptr);
        if (legacy != nullptr)
        {
            EXPECT_EQ(legacy->GetPlaybackController(), nullptr);
        }
        if (markup != nullptr)
        {
            EXPECT_EQ(markup->GetPlaybackController(), nullptr);
        }
    }
}

TEST_F(SubtitleTextDisplayTest, BindingAnotherAgentTakesTheLineFromTheFirstAndDetachingFromBoth)
{
    Agent* first = AddAgent("first", {ModuleId::Text2});
    Agent* second = AddAgent("second", {ModuleId::Text});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RenderObject_Text2* markup = Text2Module::Find(first);
    RenderObject_Text* legacy = RenderObject_Text::Find(second);
    ASSERT_NE(markup, nullptr);
    ASSERT_NE(legacy, nullptr);

    Subtitle subtitle;
    subtitle.DisplayCommon(mLine);
    subtitle.BindDisplayAgent(first);
    ASSERT_EQ(markup->GetPlaybackController(), mLine.Get());
    subtitle.BindDisplayAgent(second);
    EXPECT_EQ(markup->GetPlaybackController(), nullptr);
    EXPECT_EQ(legacy->GetPlaybackController(), mLine.Get());
    EXPECT_EQ(subtitle.mpDisplayAgent.Get(), second);
    // The line's root takes the bound agent's scene when it had none.
    EXPECT_EQ(mLine->GetScene(), mScene);

    subtitle.Detach();
    EXPECT_EQ(legacy->GetPlaybackController(), nullptr);
    EXPECT_EQ(subtitle.mpDisplayAgent.Get(), nullptr);
}

TEST_F(SubtitleTextDisplayTest, TheMarkupTextFollowsTheLanguagesDirectionWhenItTakesTheLine)
{
    Agent* agent = AddAgent("direction", {ModuleId::Text2});
    ASSERT_NE(agent, nullptr);
    RenderObject_Text2* text = Text2Module::Find(agent);
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(IsGameLanguageRightToLeft());
    text->SetRightToLeft(true);
    ASSERT_TRUE(text->mLayout.mbRightToLeft);
    ShowSubtitleInTextObject(agent, mLine.Get());
    EXPECT_EQ(text->GetPlaybackController(), mLine.Get());
    EXPECT_FALSE(text->mLayout.mbRightToLeft);
    // Letting go of the line keeps the direction the text has.
    text->SetRightToLeft(true);
    ShowSubtitleInTextObject(agent, nullptr);
    EXPECT_EQ(text->GetPlaybackController(), nullptr);
    EXPECT_TRUE(text->mLayout.mbRightToLeft);
    // No agent: nothing to show, nothing touched.
    ShowSubtitleInTextObject(nullptr, mLine.Get());
    EXPECT_EQ(mLine->GetRefCount(), 1);
}
} // namespace
