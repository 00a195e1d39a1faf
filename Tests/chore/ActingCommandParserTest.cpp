// The acting command parser over a fixture agent map (ANA is Anabel, with a style guide and a body
// guide) and a scene agent: kinds, channels, parameters, moods of one and two words, numbers, and
// how stops take the channel of the act they end.

#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ActingTestSupport.h"
#include "chore/ActingCommand.h"
#include "chore/ActingPaletteClass.h"
#include "chore/AgentMap.h"
#include "chore/ProjectAgentMap.h"
#include "scene/SceneTestSupport.h"

namespace
{
class ActingCommandParserTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        ResetProjectAgentMap();
        mMap.object.SetActor(String("ANA"), String("Anabel"));
        mMap.object.AddGuide(String("parser_anabel.style"), String("Anabel"));
        mMap.object.AddGuide(String("parser_anabel-body.style"), String("Anabel"));
        mPrefs.Prefs().SetKeyValue(Symbol(kAgentMapKey), String("parser_test.amap"));
        for (const char* mood : {"angry", "deeply sad"})
            mGuide.object.AddPaletteClass(false)->mName = mood;
        mBodyGuide.object.AddPaletteClass(false)->mName = "slouch";
        scenetest::SceneHolder::AddAgent(mScenes.Make("parser.scene"), "Guard");
    }

    void TearDown() override
    {
        ResetProjectAgentMap();
        scenetest::SceneHolderTest::TearDown();
    }

    ActingPrefsScope mPrefs;
    CachedActingObject<AgentMap> mMap{"parser_test.amap"};
    CachedActingObject<StyleGuide> mGuide{"parser_anabel.style"};
    CachedActingObject<StyleGuide> mBodyGuide{"parser_anabel-body.style"};
};

std::string ParamsText(const ActingCommand& command)
{
    std::string text;
    for (const auto& [key, value] : command.mParams)
        text += std::string(key.c_str()) + "=" + value.c_str() + ";";
    return text;
}

TEST_F(ActingCommandParserTest, CommandsParseIntoKindChannelActorAndParameters)
{
    struct Case
    {
        std::string mText;
        bool mbParsed;
        int32_t mKind;
        int32_t mChannel;
        const char* mpActor;
        const char* mpParams;
    };
    const std::string kLongPause = "pause" + std::string(600, ' ') + "3";
    const Case kCases[] = {
        {"look at ana", true, 0, 1, "ANA", "looktarget=ANA;"},
        {"look,at,,ana", true, 0, 1, "ANA", "looktarget=ANA;"},
        {"LookAtHim Guard", true, 0, 1, "ANA", "looktarget=Guard;"},
        {"looking cam", true, 0, 1, "ANA", "looktarget=cam;"},
        {"ana look at Guard", true, 0, 1, "ANA", "looktarget=Guard;"},
        {"stop look", true, 1, 1, "ANA", ""},
        {"stop", true, 1, 3, "ANA", ""},
        {"pause 2", true, 2, 3, "ANA", "pausetime=2;"},
        {"pause 2sec", true, 2, 3, "ANA", "pausetime=2sec;"},
        {"pause 0.0000001", true, 2, 3, "ANA", ""},
        {"pause 0.0", true, 2, 3, "ANA", "pausetime=0.0;"},
        {"immediately", true, 2, 3, "ANA", "pausetime=0;"},
        {"s 4.5", true, 3, 3, "ANA", "linelength=4.5;"},
        {"silent 1e3", true, 3, 3, "ANA", "linelength=1e3;"},
        {"Silent 2", false, 0, 3, "ANA", ""},
        {"act", false, 0, 0, "ANA", ""},
        {"alias 3", true, 4, 3, "ANA", "aliasid=3;"},
        {"alias", false, 4, 3, "ANA", ""},
        {"angry", true, 0, 0, "ANA", "palclass=angry;stylename=ANA;"},
        {"slightly angry", true, 0, 0, "ANA", "natlangmod=slightly;palclass=angry;stylename=ANA;"},
        {"VERY deeply sad", true, 0, 0, "ANA", "natlangmod=very;palclass=deeply sad;stylename=ANA;"},
        {"act body-slouch", true, 0, 0, "ANA", "palclass=body-slouch;stylename=;"},
        {"Intensity", true, 0, 0, "ANA", "intensity=;"},
        {"Intensity_", true, 0, 0, "ANA", "intensity=;"},
        {"IntensityXh", true, 0, 0, "ANA", "intensity=h;"},
        {"Intensity_high", true, 0, 0, "ANA", "intensity=high;"},
        {"FaceAccent_smirk", true, 0, 0, "ANA", "faceaccent=FaceAccent_smirk;"},
        {"stop act BodyAccent_lean", true, 1, 0, "ANA", "bodyaccent=BodyAccent_lean;"},
        {"wave happily", false, 0, 3, "ANA", ""},
        {"", false, 0, 3, "ANA", ""},
        {kLongPause, true, 2, 3, "ANA", "pausetime=3;"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mText.substr(0, 40));
        ActingCommand command;
        EXPECT_EQ(ParseActingCommands(command, String(c.mText.c_str()), String("ANA")), c.mbParsed);
        EXPECT_EQ(command.mbParsed, c.mbParsed);
        EXPECT_EQ(command.mKind, c.mKind);
        EXPECT_EQ(command.mChannel, c.mChannel);
        EXPECT_EQ(command.mActor, String(c.mpActor));
        EXPECT_EQ(ParamsText(command), c.mpParams);
    }
}

TEST_F(ActingCommandParserTest, MoodsNeedASpeakingActorWithTheMoodInItsGuide)
{
    for (const char* actor : {"", "BOB"})
    {
        SCOPED_TRACE(actor);
        ActingCommand command;
        EXPECT_FALSE(ParseActingCommands(command, String("slightly angry"), String(actor)));
        EXPECT_EQ(ParamsText(command), "natlangmod=slightly;");
    }
    // Without the project's agent map no word is a mood.
    mPrefs.Prefs().RemoveKey(Symbol(kAgentMapKey));
    ResetProjectAgentMap();
    ActingCommand command;
    EXPECT_FALSE(ParseActingCommands(command, String("angry"), String("ANA")));
}

TEST_F(ActingCommandParserTest, ABodyMoodNamesTheBodyActorOnlyWhenTheMapHasOneWhoseGuideHoldsIt)
{
    mMap.object.SetActor(String("ANA-body"), String("AnabelBody"));
    mMap.object.AddGuide(String("parser_anabel-body.style"), String("AnabelBody"));
    const std::pair<const char*, const char*> kCases[] = {
        {"act body-slouch", "palclass=body-slouch;stylename=ANA-body;"},
        {"act BODY-slouch", "palclass=BODY-slouch;stylename=ANA-body;"},
        // Classified through the body guide, but only a "body-" word looks for the body actor.
        {"act x-slouch", "palclass=x-slouch;stylename=;"},
    };
    for (const auto& [text, params] : kCases)
    {
        SCOPED_TRACE(text);
        ActingCommand command;
        EXPECT_TRUE(ParseActingCommands(command, String(text), String("ANA")));
        EXPECT_EQ(ParamsText(command), params);
    }
}

TEST_F(ActingCommandParserTest, ParameterGettersReadTheirTypesAndLeaveAbsentValuesAlone)
{
    const ActingCommand command(String("pause 2.75"), String("ANA"));
    float seconds = -1.0f;
    int32_t whole = -1;
    uint32_t count = 7;
    String text;
    EXPECT_TRUE(command.GetFloatParam(String("pausetime"), seconds));
    EXPECT_TRUE(command.GetIntParam(String("pausetime"), whole));
    EXPECT_TRUE(command.GetStringParam(String("pausetime"), text));
    EXPECT_FALSE(command.GetUIntParam(String("linelength"), count));
    EXPECT_EQ(seconds, 2.75f);
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(text, String("2.75"));
    EXPECT_EQ(count, 7u);
}

TEST(ActingCommandNumberTest, NumbersReadTheirLeadingPartInTheCLocale)
{
    const std::pair<const char*, float> kCases[] = {{"2sec", 2.0f},      {"-1.5", -1.5f},       {"abc", 0.0f},
                                                    {"1e40", HUGE_VALF}, {"-1e40", -HUGE_VALF}, {"0x10", 16.0f}};
    for (const auto& [text, value] : kCases)
        EXPECT_EQ(ReadActingNumber(text), value) << text;
}

TEST(ActingCommandSequenceTest, StopsTakeTheChannelOfTheActTheyEnd)
{
    ActingCommandSequence sequence;
    auto add = [&sequence](float position, int32_t kind, int32_t channel, const char* actor,
                           std::initializer_list<std::pair<const char*, const char*>> params) {
        ActingCommand command;
        command.mLinePosition = position;
        command.mKind = kind;
        command.mChannel = channel;
        command.mActor = actor;
        for (const auto& [key, value] : params)
            command.mParams[String(key)] = value;
        return sequence.Insert(command) != nullptr;
    };
    ASSERT_TRUE(
        add(0.5f, ActingCommand::eKind_Stop, ActingCommand::eChannel_Unspecified, "ana", {{"palclass", "angry"}}));
    ASSERT_TRUE(add(0.1f, ActingCommand::eKind_Act, ActingCommand::eChannel_Acting, "ANA",
                    {{"palclass", "angry"}, {"stylename", "ANA"}}));
    ASSERT_TRUE(add(0.1f, ActingCommand::eKind_Act, ActingCommand::eChannel_LookAt, "BOB", {}));
    ASSERT_TRUE(
        add(0.5f, ActingCommand::eKind_Stop, ActingCommand::eChannel_Unspecified, "BOB", {{"looktarget", "ANA"}}));
    ASSERT_EQ(sequence.mCommands.GetSize(), 4);
    // Ordered by place, equal places in insertion order.
    EXPECT_EQ(sequence.mCommands[0].mActor, String("ANA"));
    EXPECT_EQ(sequence.mCommands[1].mActor, String("BOB"));
    EXPECT_EQ(sequence.mCommands[2].mActor, String("ana"));
    sequence.ResolveStops();
    EXPECT_EQ(sequence.mCommands[2].mChannel, ActingCommand::eChannel_Acting);
    // BOB's stop names a parameter the act lacks: no pair, the channel stays unspecified.
    EXPECT_EQ(sequence.mCommands[3].mChannel, ActingCommand::eChannel_Unspecified);

    DCArray<ActingCommand> stops;
    const int32_t stopKind = ActingCommand::eKind_Stop;
    const String actor("ANA");
    sequence.Filter(stops, nullptr, &stopKind, &actor);
    ASSERT_EQ(stops.GetSize(), 1);
    EXPECT_EQ(stops[0].mLinePosition, 0.5f);
}
} // namespace
