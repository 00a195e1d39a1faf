// Sound events played by chores: a chore's sound event resource fills a play request from its chore
// resource and hands it to the sound system's slot; a language line adds its animation, id and
// voice, and line buffers move its ranges and its parent; the speaking agent's sync event.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ChorePlaybackSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/SoundEventChorePlayer.h"
#include "language/LanguageRes.h"
#include "language/LanguageTestSupport.h"
#include "language/LipSync2.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/GlobalPrefs.h"
#include "properties/ModulePropertyFiles.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventName.h"
#include "sound/SoundEventSnapshotData.h"

namespace
{
// What the sound system was asked to play, copied out of the request.
struct PlayedSound
{
    HandleObjectInfo* sound = nullptr;
    const PropertySet* properties = nullptr;
    Agent* agent = nullptr;
    PlaybackController* controller = nullptr;
    PlaybackController* parent = nullptr;
    ChoreResource* resource = nullptr;
    std::vector<std::pair<float, float>> ranges;
    bool language = false;
    Symbol lineAnimation;
    uint32_t lineId = 0;
    Symbol voice;
    bool stopAtRangeEnd = false;
};

std::vector<PlayedSound> gPlayedSounds;
constexpr int32_t kRecordedChannel = 17;

int32_t RecordPreparedSound(SoundPlayRequest& request)
{
    PlayedSound played;
    played.sound = request.mhSound.GetHandleObjectInfo();
    played.properties = static_cast<const PropertySet*>(request.mhProperties.GetObject());
    played.agent = static_cast<Agent*>(request.mpAgent.Get());
    played.controller = request.mpController;
    played.parent = request.mpParentController;
    played.resource = request.mpChoreResource;
    for (int32_t i = 0; i < request.mRanges.GetSize(); ++i)
        played.ranges.emplace_back(request.mRanges[i].mStart, request.mRanges[i].mEnd);
    played.language = request.mbLanguage;
    played.lineAnimation = request.mLineAnimationName;
    played.lineId = request.mLineId;
    played.voice = request.mhVoiceData.GetObjectName();
    played.stopAtRangeEnd = request.mbStopAtRangeEnd;
    gPlayedSounds.push_back(played);
    return kRecordedChannel;
}

class SoundEventChorePlayTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        gPlayedSounds.clear();
        SoundEventData::SetPreparedPlayer(&RecordPreparedSound);
    }
    void TearDown() override
    {
        SoundEventData::SetPreparedPlayer(nullptr);
        LipSync2::RemoveProjectCallbacks();
        LipSync2::ResetProjectSettings();
        SetGlobalPrefsGetter(nullptr);
        ChorePlaybackTest::TearDown();
    }

    // A chore resource holding a language line of the ids and animation, with the blocks given.
    ChoreResource* AddLineResource(Chore& chore, const std::string& name, uint32_t id, uint32_t alias)
    {
        auto* line = Cache(name, new LanguageRes());
        line->mID = id;
        line->mIDAlias = alias;
        line->mhAnimation = Handle<Animation>(scenetest::LocatorAddress("spoken_line.anm"));
        const int32_t index =
            chore.AddResource(Symbol(name.c_str()), GetMetaClassDescription<LanguageRes>(), 0, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        if (resource != nullptr)
            resource->mBlocks.Push({1.0f, 3.0f});
        return resource;
    }

    static void UseLineBuffers(float start, float end)
    {
        SetGlobalPrefsGetter(&LanguageTestPrefs);
        LipSync2::InstallProjectCallbacks();
        PropertySet& prefs = *LanguageTestPrefs().GetObject();
        // The preferences outlive the test while the settings are reset after it: storing values
        // equal to the ones left from an earlier run would notify nobody.
        for (const char* key : {"Enable Lipsync Line Buffers", "Lipsync Line Start Buffer", "Lipsync Line End Buffer"})
            prefs.RemoveKey(Symbol(key));
        PropertySet::ProcessModifiedSets();
        prefs.SetKeyValue(Symbol("Enable Lipsync Line Buffers"), true);
        prefs.SetKeyValue(Symbol("Lipsync Line Start Buffer"), start);
        prefs.SetKeyValue(Symbol("Lipsync Line End Buffer"), end);
        PropertySet::ProcessModifiedSets();
    }
};

// Playing a chore starts its sound event resource: the request names the event's own record, the
// resource, its properties and blocks, the agent and the resource's controller under the chore's.
TEST_F(SoundEventChorePlayTest, AChoresSoundEventPlaysItsChoreResourceThroughTheSoundSystem)
{
    Agent* hero = AddAgent("Hero");
    Chore* chore = AddChore("sound_event_play.chore", 3.0f);
    const int32_t index =
        chore->AddResource(Symbol("door slam"), GetMetaClassDescription<SoundEventData>(), 0, HandleBase());
    ChoreResource* resource = chore->GetResource(index);
    ASSERT_NE(resource, nullptr);
    resource->mBlocks.Push({0.0f, 0.5f});
    resource->mBlocks.Push({1.0f, 2.5f});
    chore->GetAgent(chore->AddAgent(String("Hero")))->AddResource(index);

    Ptr<PlaybackController> controller = Play(*chore);
    ASSERT_EQ(gPlayedSounds.size(), 1u);
    const PlayedSound& played = gPlayedSounds[0];
    auto* event = static_cast<SoundEventData*>(resource->GetObjectHandle().GetObject());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mEventName, Symbol("door slam"));
    EXPECT_EQ(played.sound, event->mpHandleObjectInfo.Get());
    EXPECT_NE(played.sound, nullptr);
    EXPECT_EQ(played.resource, resource);
    EXPECT_EQ(played.properties, &resource->GetResourceProperties());
    EXPECT_EQ(played.agent, hero);
    ASSERT_NE(played.controller, nullptr);
    EXPECT_NE(played.controller, controller.Get()) << "the resource's own controller plays the sound";
    EXPECT_EQ(played.parent, controller.Get());
    EXPECT_EQ(played.ranges, (std::vector<std::pair<float, float>>{{0.0f, 0.5f}, {1.0f, 2.5f}}));
    EXPECT_FALSE(played.language);
    EXPECT_EQ(played.lineId, 0u);
}

// A snapshot plays like an event, each of its channels stopped at its block's end.
TEST_F(SoundEventChorePlayTest, AChoresSnapshotPlaysStoppingAtEachBlocksEnd)
{
    AddAgent("Hero");
    Chore* chore = AddChore("sound_snapshot_play.chore", 3.0f);
    const int32_t index =
        chore->AddResource(Symbol("muffled"), GetMetaClassDescription<SoundEventSnapshotData>(), 0, HandleBase());
    ChoreResource* resource = chore->GetResource(index);
    ASSERT_NE(resource, nullptr);
    resource->mBlocks.Push({0.5f, 2.0f});
    chore->GetAgent(chore->AddAgent(String("Hero")))->AddResource(index);

    Ptr<PlaybackController> controller = Play(*chore);
    ASSERT_EQ(gPlayedSounds.size(), 1u);
    const PlayedSound& played = gPlayedSounds[0];
    auto* snapshot = static_cast<SoundEventSnapshotData*>(resource->GetObjectHandle().GetObject());
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(played.sound, snapshot->mpHandleObjectInfo.Get());
    EXPECT_EQ(played.parent, controller.Get());
    EXPECT_EQ(played.ranges, (std::vector<std::pair<float, float>>{{0.5f, 2.0f}}));
    EXPECT_TRUE(played.stopAtRangeEnd);
}

// A language line's resource adds its animation's name, its id (the alias when set) and its voice;
// line buffers, when on, shorten each range by the two times and take the grandparent.
TEST_F(SoundEventChorePlayTest, ALanguageLinesResourceAddsItsLineAndFollowsTheLineBuffers)
{
    Chore* chore = AddChore("sound_event_line.chore", 4.0f);
    SoundEventData event(Symbol("line event"));
    Ptr<PlaybackController> top(PlaybackController::New());
    Ptr<PlaybackController> middle(PlaybackController::New());
    Ptr<PlaybackController> own(PlaybackController::New());
    middle->SetParent(top);
    own->SetParent(middle);
    const struct
    {
        const char* name;
        uint32_t id;
        uint32_t alias;
        bool buffers;
        uint32_t expectedId;
        std::pair<float, float> expectedRange;
        PlaybackController* expectedParent;
    } cases[] = {
        {"line_plain.langres", 7, 0, false, 7, {1.0f, 3.0f}, middle.Get()},
        {"line_alias.langres", 7, 9, false, 9, {1.0f, 3.0f}, middle.Get()},
        {"line_buffered.langres", 8, 0, true, 8, {1.25f, 2.5f}, top.Get()},
    };
    for (const auto& c : cases)
    {
        if (c.buffers)
            UseLineBuffers(0.25f, 0.5f);
        ChoreResource* resource = AddLineResource(*chore, c.name, c.id, c.alias);
        ASSERT_NE(resource, nullptr);
        AttachToControllerInfo record;
        record.mpResource = resource;
        record.mpController = own.Get();
        gPlayedSounds.clear();
        EXPECT_EQ(PlaySoundEventForChoreResource(event, &record), kRecordedChannel) << c.name;
        ASSERT_EQ(gPlayedSounds.size(), 1u) << c.name;
        const PlayedSound& played = gPlayedSounds[0];
        EXPECT_TRUE(played.language) << c.name;
        EXPECT_EQ(played.lineId, c.expectedId) << c.name;
        EXPECT_EQ(played.lineAnimation, Symbol("spoken_line.anm")) << c.name;
        EXPECT_NE(played.voice, Symbol()) << c.name;
        EXPECT_EQ(played.ranges, (std::vector<std::pair<float, float>>{c.expectedRange})) << c.name;
        EXPECT_EQ(played.parent, c.expectedParent) << c.name;
        EXPECT_EQ(played.agent, nullptr) << c.name;
    }
}

// Without a request, resource or controller nothing is asked; without the sound system the channel
// is 0.
TEST_F(SoundEventChorePlayTest, IncompleteRequestsPlayNothingAndAnEmptySoundSystemAnswersZero)
{
    Chore* chore = AddChore("sound_event_empty.chore", 1.0f);
    const int32_t index =
        chore->AddResource(Symbol("empty event"), GetMetaClassDescription<SoundEventData>(), 0, HandleBase());
    ChoreResource* resource = chore->GetResource(index);
    ASSERT_NE(resource, nullptr);
    SoundEventData event(Symbol("empty event"));
    Ptr<PlaybackController> controller(PlaybackController::New());
    AttachToControllerInfo noResource;
    noResource.mpController = controller.Get();
    AttachToControllerInfo noController;
    noController.mpResource = resource;
    for (void* request :
         {static_cast<void*>(nullptr), static_cast<void*>(&noResource), static_cast<void*>(&noController)})
        EXPECT_EQ(PlaySoundEventForChoreResource(event, request), 0);
    EXPECT_TRUE(gPlayedSounds.empty());

    AttachToControllerInfo complete;
    complete.mpResource = resource;
    complete.mpController = controller.Get();
    SoundEventData::SetPreparedPlayer(nullptr);
    EXPECT_EQ(event.PlayForChoreResource(&complete), 0);
    SoundEventData::SetPreparedPlayer(&RecordPreparedSound);
    EXPECT_EQ(event.PlayForChoreResource(&complete), kRecordedChannel) << "the chore rows fill the event's slot";
    EXPECT_EQ(gPlayedSounds.size(), 1u);
}

// The sync event of a speaking agent: none without the voice speaker module, else its dialog event,
// or its 3D one when the resource asks for 3D playback.
TEST_F(SoundEventChorePlayTest, TheSyncValueIsTheSpeakingAgentsDialogEvent)
{
    Agent* silent = AddAgent("Silent");
    Agent* speaker = AddAgent("Speaker");
    PropertySet* props = speaker->GetAgentProps();
    ASSERT_NE(props, nullptr);
    // The module's set in memory, held by its record for the case.
    ASSERT_TRUE(PointModulePropertyHandles());
    HandleObjectInfo* module = GetModulePropertyHandle(ModuleId::VoiceSpeaker).GetHandleObjectInfo();
    ASSERT_NE(module, nullptr);
    std::unique_ptr<PropertySet> moduleSet;
    if (module->GetObject() == nullptr)
    {
        moduleSet = std::make_unique<PropertySet>();
        module->SetObject(moduleSet.get());
    }
    ASSERT_TRUE(props->AddParent(GetModulePropertyHandle(ModuleId::VoiceSpeaker), false, true, false, false));
    SoundEventName<2> dialog;
    dialog.mEventGuid = Symbol("speaker dialog");
    SoundEventName<2> dialog3d;
    dialog3d.mEventGuid = Symbol("speaker dialog 3d");
    for (Agent* agent : {silent, speaker})
    {
        agent->GetAgentProps()->SetKeyValue(PropertyKeys::VoiceSpeakerDialogEvent, dialog);
        agent->GetAgentProps()->SetKeyValue(PropertyKeys::VoiceSpeaker3DDialogEvent, dialog3d);
    }
    ChoreResource resource;
    EXPECT_EQ(ChoreAgentInst::CreateSyncValue(resource, *silent), Symbol());
    EXPECT_EQ(ChoreAgentInst::CreateSyncValue(resource, *speaker), Symbol("speaker dialog"));
    resource.GetResourceProperties().SetKeyValue(Symbol("Sound Data: Play in 3d On Chore Agent"), true);
    EXPECT_EQ(ChoreAgentInst::CreateSyncValue(resource, *silent), Symbol());
    EXPECT_EQ(ChoreAgentInst::CreateSyncValue(resource, *speaker), Symbol("speaker dialog 3d"));
    props->ClearParents(0);
    if (moduleSet)
        module->SetObject(nullptr);
}
} // namespace
