// The sound event resource: its description and operations, the length it keeps from the sound
// system (never a 0), the play for a chore resource through the chores' slot, the reserved control
// keys, and the dialog event a speaking agent's line plays with.

#include <gtest/gtest.h>

#include <memory>

#include "chore/SoundEventChorePlayer.h"
#include "chore/SpeakingSoundEvent.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ResourceInfoRequest.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventDataKeys.h"
#include "sound/SoundEventName.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
int gEventLengthAsked = 0;
float gEventLengthAnswer = 0.0f;
Symbol gEventLengthName;

float CountingEventLength(const Symbol& name)
{
    ++gEventLengthAsked;
    gEventLengthName = name;
    return gEventLengthAnswer;
}

int32_t PerformEventOperation(SoundEventData* event, int32_t id, void* userData)
{
    return PerformMetaOperation(event, GetMetaClassDescription<SoundEventData>(), nullptr, id, nullptr, userData);
}

class SoundEventDataLength : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEventLengthAsked = 0;
        gEventLengthAnswer = 0.0f;
        SoundEventData::SetLengthQuery(&CountingEventLength);
    }
    void TearDown() override { SoundEventData::SetLengthQuery(nullptr); }
};

TEST(SoundEventDataDescription, NoFileNoPreloadNoMembers)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundEventData>();
    EXPECT_EQ(FindMetaClassDescription(Symbol("SoundEventData")), d);
    EXPECT_EQ(d->mFlags & 0x3000000u, 0x3000000u);
    EXPECT_EQ(d->mpExt, nullptr);
    EXPECT_EQ(d->mpFirstMember, nullptr);
    const int32_t operations[] = {eMetaOpId_GetResourceInfo,    eMetaOpId_GetLength,          eMetaOpId_HandleObjectSet,
                                  eMetaOpId_SetupChoreResource, eMetaOpId_AttachToController, 30};
    for (int32_t id : operations)
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
}

TEST(SoundEventDataDescription, FixedAnswersAndNoWork)
{
    SoundEventData event(Symbol("evt"));
    int32_t answer = 7;
    EXPECT_EQ(PerformEventOperation(&event, 30, &answer), eMetaOp_Succeed);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(PerformEventOperation(&event, eMetaOpId_SetupChoreResource, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(event.mEventName, Symbol("evt"));
    EXPECT_EQ(event.mEvent, Symbol("evt"));
}

// Every mode answers that the event exists and drops the location; a read makes the event by name.
TEST(SoundEventDataDescription, ResourceInfoMakesTheEventByName)
{
    for (int32_t mode :
         {ResourceInfoRequest::eMode_FindLocation, ResourceInfoRequest::eMode_Exists, ResourceInfoRequest::eMode_Read})
    {
        SCOPED_TRACE(mode);
        ResourceInfoRequest request;
        request.mMode = mode;
        request.mName = Symbol("footstep_event");
        EXPECT_EQ(PerformEventOperation(nullptr, eMetaOpId_GetResourceInfo, &request), eMetaOp_Succeed);
        EXPECT_TRUE(request.mbResult);
        EXPECT_EQ(request.mpLocation.Get(), nullptr);
        std::unique_ptr<SoundEventData> made(static_cast<SoundEventData*>(request.mpObject));
        if (mode != ResourceInfoRequest::eMode_Read)
        {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->mEventName, Symbol("footstep_event"));
        EXPECT_EQ(made->mEvent, Symbol("footstep_event"));
        EXPECT_EQ(made->mLength, 0.0f);
        EXPECT_EQ(made->mpHandleObjectInfo.Get(), nullptr);
    }
}

TEST_F(SoundEventDataLength, KeptLengthAnswersUnlessRecomputeIsAsked)
{
    SoundEventData event(Symbol("door"));
    event.mLength = 2.5f;
    EXPECT_EQ(event.GetLength(), 2.5f);
    EXPECT_EQ(gEventLengthAsked, 0);
    gEventLengthAnswer = 4.0f;
    EXPECT_EQ(event.GetLength(true), 4.0f);
    EXPECT_EQ(gEventLengthAsked, 1);
    EXPECT_EQ(gEventLengthName, Symbol("door"));
    EXPECT_EQ(event.GetLength(), 4.0f);
    EXPECT_EQ(gEventLengthAsked, 1);
}

// The length operation always asks, and keeps the answer.
TEST_F(SoundEventDataLength, LengthOperationAsksTheSoundSystem)
{
    SoundEventData event(Symbol("door"));
    event.mLength = 2.5f;
    gEventLengthAnswer = 1.25f;
    float length = -1.0f;
    EXPECT_EQ(PerformEventOperation(&event, eMetaOpId_GetLength, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 1.25f);
    EXPECT_EQ(event.mLength, 1.25f);
    EXPECT_EQ(gEventLengthAsked, 1);
}

// A disabled or missing sound system answers 0, which is asked again every time.
TEST_F(SoundEventDataLength, ZeroIsNeverKept)
{
    SoundEventData event(Symbol("door"));
    EXPECT_EQ(event.GetLength(), 0.0f);
    EXPECT_EQ(event.GetLength(), 0.0f);
    EXPECT_EQ(gEventLengthAsked, 2);
    SoundEventData::SetLengthQuery(nullptr);
    event.mLength = -1.0f;
    EXPECT_EQ(event.GetLength(), 0.0f);
}

int32_t gChorePlays = 0;
void* gChorePlayRequest = nullptr;
SoundEventData* gChorePlayEvent = nullptr;

int32_t RecordingChorePlayer(SoundEventData& event, void* request)
{
    ++gChorePlays;
    gChorePlayEvent = &event;
    gChorePlayRequest = request;
    return 42;
}

TEST(SoundEventDataChorePlay, AttachPlaysThroughTheChoresSlotAndSucceedsWithout)
{
    // The engine's start-up installs the chores' player; this test plays without one, then with its
    // own, and gives the chores theirs back.
    RemoveSoundEventChorePlayer();
    SoundEventData event(Symbol("shout"));
    int request = 0;
    EXPECT_EQ(event.PlayForChoreResource(&request), 0);
    EXPECT_EQ(PerformEventOperation(&event, eMetaOpId_AttachToController, &request), eMetaOp_Succeed);

    gChorePlays = 0;
    SoundEventData::SetChoreResourcePlayer(&RecordingChorePlayer);
    EXPECT_EQ(event.PlayForChoreResource(&request), 42);
    EXPECT_EQ(PerformEventOperation(&event, eMetaOpId_AttachToController, &request), eMetaOp_Succeed);
    SoundEventData::SetChoreResourcePlayer(nullptr);
    InstallSoundEventChorePlayer();
    EXPECT_EQ(gChorePlays, 2);
    EXPECT_EQ(gChorePlayEvent, &event);
    EXPECT_EQ(gChorePlayRequest, &request);
}

TEST(SoundEventDataKeys, ReservedChoreAndTriggerKeys)
{
    struct Case
    {
        const char* key;
        bool trigger;
        bool sync;
    };
    const Case cases[] = {
        {"time", false, true},
        {"contribution", false, true},
        {"voice time", false, true},
        {"voice contribution", false, true},
        {"LangRes Volume", false, true},
        {"Stop Trigger", true, true},
        {"LangRes Trigger", true, true},
        {"additive", false, false},
        {"TIME", false, true},
        {"Stop", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IsSoundTriggerKey(Symbol(c.key)), c.trigger);
        EXPECT_EQ(IsChoreSyncKey(Symbol(c.key)), c.sync);
    }
}

// An agent's property set with or without the voice speaker module, its dialog events, and a chore
// resource's set asking for 3D playback or not.
class SpeakingSoundEventTest : public ModulePropertySetsTest
{
protected:
    static SoundEventName<2> Event(const char* guid)
    {
        SoundEventName<2> name;
        name.mEventGuid = Symbol(guid);
        return name;
    }
    PropertySet mAgent;
    PropertySet mResource;
};

TEST_F(SpeakingSoundEventTest, ChoiceFollowsModuleEventsAnd3dRequest)
{
    struct Case
    {
        const char* what;
        bool module;
        const char* dialog; // null: no key
        const char* dialog3d;
        bool in3d;
        const char* expected;
    };
    const Case cases[] = {
        {"no voice speaker module, 3D asked", false, "talk", "talk3d", true, ""},
        {"plain dialog event", true, "talk", "talk3d", false, "talk"},
        {"3D asked and named", true, "talk", "talk3d", true, "talk3d"},
        {"3D asked, 3D event empty", true, "talk", "", true, "talk"},
        {"3D asked, no 3D key", true, "talk", nullptr, true, "talk"},
        {"no dialog event, 3D asked", true, nullptr, "talk3d", true, "talk3d"},
        {"no events", true, nullptr, nullptr, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PropertySet agent;
        PropertySet resource;
        if (c.module)
        {
            ASSERT_TRUE(AddModule(agent, ModuleId::VoiceSpeaker));
        }
        if (c.dialog != nullptr)
            agent.SetKeyValue(PropertyKeys::VoiceSpeakerDialogEvent, Event(c.dialog));
        if (c.dialog3d != nullptr)
            agent.SetKeyValue(PropertyKeys::VoiceSpeaker3DDialogEvent, Event(c.dialog3d));
        resource.SetKeyValue(Symbol("Sound Data: Play in 3d On Chore Agent"), c.in3d);
        EXPECT_EQ(ChooseSpeakingSoundEvent(&resource, &agent), Symbol(c.expected));
    }
    EXPECT_EQ(ChooseSpeakingSoundEvent(nullptr, nullptr), Symbol());
}

// The module reaches the agent through a parent of its parent too; a resource without the 3D key
// keeps the plain event.
TEST_F(SpeakingSoundEventTest, ModuleThroughAParentAndNoResourceKey)
{
    PropertySet* voice = ModuleSet(ModuleId::VoiceSpeaker);
    ASSERT_NE(voice, nullptr);
    voice->SetKeyValue(PropertyKeys::VoiceSpeakerDialogEvent, Event("inherited"));
    voice->SetKeyValue(PropertyKeys::VoiceSpeaker3DDialogEvent, Event("inherited3d"));
    ASSERT_TRUE(AddModule(mAgent, ModuleId::VoiceSpeaker));
    EXPECT_EQ(ChooseSpeakingSoundEvent(&mResource, &mAgent), Symbol("inherited"));
    EXPECT_EQ(ChooseSpeakingSoundEvent(nullptr, &mAgent), Symbol("inherited"));
}
} // namespace
