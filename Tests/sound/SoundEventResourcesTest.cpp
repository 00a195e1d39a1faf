// Played events and snapshots as resources: the snapshot resource's description and operations, the
// objects made on demand from a GUID name (found again on the next request, never evicted), and the
// event parameters the sound code may set on its own.

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ResourceInfoRequest.h"
#include "sound/SoundEventParameters.h"
#include "sound/SoundEventResources.h"

namespace
{
int32_t PerformSnapshotOperation(SoundEventSnapshotData* snapshot, int32_t id, void* userData)
{
    return PerformMetaOperation(snapshot, GetMetaClassDescription<SoundEventSnapshotData>(), nullptr, id, nullptr,
                                userData);
}

SoundEventSnapshotData* gPlayedSnapshot = nullptr;
void* gPlayedRequest = nullptr;

int32_t RecordingSnapshotPlayer(SoundEventSnapshotData& snapshot, void* attachRequest)
{
    gPlayedSnapshot = &snapshot;
    gPlayedRequest = attachRequest;
    return 12;
}

TEST(SoundEventSnapshotDataTest, DescriptionHasNoFileNoMembersAndItsOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundEventSnapshotData>();
    EXPECT_EQ(FindMetaClassDescription(Symbol("SoundEventSnapshotData")), d);
    EXPECT_EQ(d->mFlags & 0x3000000u, 0x3000000u);
    EXPECT_EQ(d->mpExt, nullptr);
    EXPECT_EQ(d->mpFirstMember, nullptr);
    ASSERT_NE(d->mpVTable, nullptr);
    EXPECT_TRUE(GetMetaClassDescription<Handle<SoundEventSnapshotData>>()->mFlags & MetaClassDescription::eFlag_Handle);

    SoundEventSnapshotData snapshot(Symbol("{snap}"));
    float length = 0.0f;
    EXPECT_EQ(PerformSnapshotOperation(&snapshot, eMetaOpId_GetLength, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 0.5f);
    int32_t answer = 7;
    EXPECT_EQ(PerformSnapshotOperation(&snapshot, 30, &answer), eMetaOp_Succeed);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(PerformSnapshotOperation(&snapshot, eMetaOpId_SetupChoreResource, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(snapshot.mSnapshotName, Symbol("{snap}"));
    EXPECT_EQ(snapshot.mSnapshot, Symbol("{snap}"));
}

// A handle to any snapshot name loads an object made from the name alone (whatever location might
// hold a file of that name), attached to the handle's record.
TEST(SoundEventSnapshotDataTest, AHandleToAnyNameLoadsTheSnapshotByName)
{
    const Handle<SoundEventSnapshotData> handle(ResourceAddress(Symbol("{calm}")));
    SoundEventSnapshotData* made = handle.GetObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mSnapshotName, Symbol("{calm}"));
    EXPECT_EQ(made->mSnapshot, Symbol("{calm}"));
    EXPECT_EQ(made->mpHandleObjectInfo.Get(), handle.GetHandleObjectInfo());

    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Exists;
    request.mName = Symbol("{anything}");
    EXPECT_EQ(PerformSnapshotOperation(nullptr, eMetaOpId_GetResourceInfo, &request), eMetaOp_Succeed);
    EXPECT_TRUE(request.mbResult);
    EXPECT_EQ(request.mpObject, nullptr);
}

TEST(SoundEventSnapshotDataTest, AttachingToAChoreRunsTheChoresPlayerWhenThereIsOne)
{
    SoundEventSnapshotData snapshot(Symbol("{tense}"));
    int attachRequest = 0;
    gPlayedSnapshot = nullptr;
    EXPECT_EQ(PerformSnapshotOperation(&snapshot, eMetaOpId_AttachToController, &attachRequest), eMetaOp_Succeed);
    EXPECT_EQ(gPlayedSnapshot, nullptr);
    EXPECT_EQ(snapshot.PlayForChoreResource(&attachRequest), 0);

    SoundEventSnapshotData::SetChoreResourcePlayer(&RecordingSnapshotPlayer);
    EXPECT_EQ(PerformSnapshotOperation(&snapshot, eMetaOpId_AttachToController, &attachRequest), eMetaOp_Succeed);
    EXPECT_EQ(gPlayedSnapshot, &snapshot);
    EXPECT_EQ(gPlayedRequest, &attachRequest);
    EXPECT_EQ(snapshot.PlayForChoreResource(nullptr), 12);
    SoundEventSnapshotData::SetChoreResourcePlayer(nullptr);
}

TEST(SoundEventResourcesTest, ANameGivesOneKeptObjectWithBothNames)
{
    const Handle<SoundEventData> event = FindOrCreateSoundEventData(Symbol("{event-guid}"));
    ASSERT_NE(event.GetObject(), nullptr);
    EXPECT_EQ(event->mEventName, Symbol("{event-guid}"));
    EXPECT_EQ(event->mEvent, Symbol("{event-guid}"));
    EXPECT_EQ(event.GetObjectName(), Symbol("{event-guid}"));
    EXPECT_NE(event.GetHandleObjectInfo()->mFlags.load() & HandleObjectInfo::eFlag_NonPurgable, 0u);
    EXPECT_EQ(FindOrCreateSoundEventData(Symbol("{event-guid}")).GetObject(), event.GetObject());

    const Handle<SoundEventSnapshotData> snapshot = FindOrCreateSoundEventSnapshotData(Symbol("{snapshot-guid}"));
    ASSERT_NE(snapshot.GetObject(), nullptr);
    EXPECT_EQ(snapshot->mSnapshotName, Symbol("{snapshot-guid}"));
    EXPECT_EQ(snapshot->mSnapshot, Symbol("{snapshot-guid}"));
    EXPECT_NE(snapshot.GetHandleObjectInfo()->mFlags.load() & HandleObjectInfo::eFlag_NonPurgable, 0u);
    EXPECT_EQ(FindOrCreateSoundEventSnapshotData(Symbol("{snapshot-guid}")).GetObject(), snapshot.GetObject());
    EXPECT_NE(static_cast<void*>(snapshot.GetObject()), static_cast<void*>(event.GetObject()));
}

} // namespace

namespace
{
TEST(SoundEventParametersTest, OnlyGameControlledParametersOtherThanTheTriggersAreRandomized)
{
    struct Case
    {
        const char* name;
        int32_t type;
        bool randomized;
    };
    const Case cases[] = {
        {"Intensity", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, true},
        {"Stop Trigger", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, false},
        {"langres trigger", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, false}, // Symbols ignore case
        {"Distance", 1, false},                                            // set by FMOD
        {"Stop Trigger", 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FMOD_STUDIO_PARAMETER_DESCRIPTION parameter;
        parameter.name = c.name;
        parameter.type = c.type;
        EXPECT_EQ(IsRandomizableEventParameter(parameter), c.randomized);
    }
}
} // namespace
