// Sound files played by chores: the sound's attach operation plays it through the chores' player,
// which streams the sound of a chore longer than 10 s, puts a voice line on the voice bus (the event
// banks' "/Voice", else the bus named after the chore's agent) and hands the request to the sound
// system's prepared player.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChorePlaybackSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/SoundEventChorePlayer.h"
#include "language/LanguageRes.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
struct PlayedSoundData
{
    HandleObjectInfo* sound = nullptr;
    Symbol bus;
    bool language = false;
    bool streamed = false;
};

std::vector<PlayedSoundData> gPlayedSoundData;
constexpr int32_t kSoundDataChannel = 23;

int32_t RecordSoundDataPlay(SoundPlayRequest& request)
{
    const auto* sound = static_cast<const SoundData*>(request.mhSound.GetObject());
    gPlayedSoundData.push_back({request.mhSound.GetHandleObjectInfo(), request.mBus, request.mbLanguage,
                                sound != nullptr && sound->mbPlayAsStream});
    return kSoundDataChannel;
}

class SoundDataChorePlayTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        gPlayedSoundData.clear();
        SoundEventData::SetPreparedPlayer(&RecordSoundDataPlay);
    }
    void TearDown() override
    {
        SoundEventData::SetPreparedPlayer(nullptr);
        SoundSystem::Shutdown();
        ChorePlaybackTest::TearDown();
    }

    SoundData* AddSound(const std::string& name)
    {
        auto* sound = Cache(name, new SoundData());
        sound->mName = Symbol(name.c_str());
        return sound;
    }
};

TEST_F(SoundDataChorePlayTest, AChoresSoundPlaysThroughTheSoundSystemAndStreamsPastTenSeconds)
{
    Agent* hero = AddAgent("Hero");
    AddSound("sd_door.wav");
    Chore* chore = AddChore("sd_door.chore", 1.0f);
    const int32_t index =
        chore->AddResource(Symbol("sd_door.wav"), GetMetaClassDescription<SoundData>(), 0, HandleBase());
    ChoreResource* resource = chore->GetResource(index);
    ASSERT_NE(resource, nullptr);
    resource->mBlocks.Push({0.0f, 1.0f});
    chore->GetAgent(chore->AddAgent(String("Hero")))->AddResource(index);

    Ptr<PlaybackController> played = Play(*chore);
    ASSERT_EQ(gPlayedSoundData.size(), 1u);
    auto* sound = static_cast<SoundData*>(resource->GetObjectHandle().GetObject());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(gPlayedSoundData[0].sound, sound->mpHandleObjectInfo);
    EXPECT_EQ(gPlayedSoundData[0].bus, Symbol()); // not a voice line
    EXPECT_FALSE(gPlayedSoundData[0].language);

    ChoreAgentInst* agentInst = GetChoreInst(*played)->FindAgentInst(hero);
    ASSERT_NE(agentInst, nullptr);
    const struct
    {
        float seconds;
        bool streamed;
    } cases[] = {{10.0f, false}, {10.01f, true}, {2.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetLength(c.seconds);
        AttachToControllerInfo record;
        record.mpAgentInst = agentInst;
        record.mpResource = resource;
        record.mpController = controller.Get();
        gPlayedSoundData.clear();
        EXPECT_EQ(sound->PlayForChoreResource(&record), kSoundDataChannel);
        ASSERT_EQ(gPlayedSoundData.size(), 1u);
        EXPECT_EQ(gPlayedSoundData[0].streamed, c.streamed);
        EXPECT_EQ(sound->GetPlaybackFlag(), c.streamed);
    }
    // Without a resource or controller nothing plays.
    AttachToControllerInfo incomplete;
    gPlayedSoundData.clear();
    EXPECT_EQ(PlaySoundDataForChoreResource(*sound, &incomplete), 0);
    EXPECT_EQ(PlaySoundDataForChoreResource(*sound, nullptr), 0);
    EXPECT_TRUE(gPlayedSoundData.empty());
}

TEST_F(SoundDataChorePlayTest, AVoiceLinePlaysOnTheAgentsBusOrOnTheEventBanksVoiceBusThreaded)
{
    Agent* hero = AddAgent("Hero");
    SoundData* voice = AddSound("sd_voice.wav");
    Chore* chore = AddChore("sd_voice.chore", 1.0f);
    Cache("sd_line.langres", new LanguageRes());
    ChoreResource* line = chore->GetResource(
        chore->AddResource(Symbol("sd_line.langres"), GetMetaClassDescription<LanguageRes>(), 0, HandleBase()));
    const int32_t plainIndex =
        chore->AddResource(Symbol("sd_voice.wav"), GetMetaClassDescription<SoundData>(), 0, HandleBase());
    ChoreResource* plain = chore->GetResource(plainIndex);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(plain, nullptr);
    chore->GetAgent(chore->AddAgent(String("Hero")))->AddResource(plainIndex);
    Ptr<PlaybackController> played = Play(*chore);
    ChoreAgentInst* agentInst = GetChoreInst(*played)->FindAgentInst(hero);
    ASSERT_NE(agentInst, nullptr);

    SoundSystem::Initialize();
    ASSERT_NE(SoundSystem::Get(), nullptr);
    struct Case
    {
        bool eventBanks;
        ChoreResource* resource;
        Symbol bus;
        bool language;
    };
    const Case cases[] = {
        {false, line, Symbol("Hero"), true},
        {true, line, Symbol("/Voice"), true},
        {false, plain, Symbol(), false},
        {true, plain, Symbol(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.eventBanks ? "event banks, " : "no event banks, ") +
                     (c.language ? "voice line" : "sound"));
        SoundSystem::Get()->GetImplementation()->mbEventMode = c.eventBanks;
        Ptr<PlaybackController> controller(PlaybackController::New());
        AttachToControllerInfo record;
        record.mpAgentInst = agentInst;
        record.mpResource = c.resource;
        record.mpController = controller.Get();
        gPlayedSoundData.clear();
        EXPECT_EQ(PlaySoundDataForChoreResource(*voice, &record), kSoundDataChannel);
        ASSERT_EQ(gPlayedSoundData.size(), 1u);
        EXPECT_EQ(gPlayedSoundData[0].bus, c.bus);
        EXPECT_EQ(gPlayedSoundData[0].language, c.language);
    }
}
} // namespace

namespace
{
TEST(ChoreSoundProperties, TheSoundSystemReadsAChoreResourcesAudioPropertiesThroughTheChores)
{
    const auto properties = GetSoundSceneHooks().chores.resourceProperties;
    ASSERT_NE(properties, nullptr);
    ChoreResource resource;
    EXPECT_EQ(properties(&resource), &resource.GetResourceProperties());
    EXPECT_EQ(properties(nullptr), nullptr);
}
} // namespace
