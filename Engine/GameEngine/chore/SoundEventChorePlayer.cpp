#include "chore/SoundEventChorePlayer.h"

#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "chore/SoundChoreTrackValues.h"
#include "language/LanguageRes.h"
#include "language/LipSync2.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/Agent.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystem.h"

namespace
{
bool HoldsLanguageLine(const ChoreResource& resource)
{
    return resource.GetObjectHandle().GetTypeDescription() == GetMetaClassDescription<LanguageRes>();
}
} // namespace

void FillSoundPlayRequestFromChoreResource(SoundPlayRequest& request, ChoreResource& resource, Agent* agent,
                                           PlaybackController* controller, const HandleBase& sound)
{
    const bool lineBuffers = HoldsLanguageLine(resource) && LipSync2::AreLineBuffersEnabled();
    request = SoundPlayRequest();
    request.mhProperties = resource.GetResourceProperties().GetHandle();
    request.mhSound = sound;
    request.mpAgent = agent;
    request.mpController = controller;
    PlaybackController* parent = controller != nullptr ? controller->GetParent().Get() : nullptr;
    if (lineBuffers)
        parent = parent != nullptr ? parent->GetParent().Get() : nullptr;
    request.mpParentController = parent;
    request.mpChoreResource = &resource;
    const float startBuffer = lineBuffers ? LipSync2::GetLineBufferTimeA() : 0.0f;
    const float endBuffer = lineBuffers ? LipSync2::GetLineBufferTimeB() : 0.0f;
    for (int32_t i = 0; i < resource.mBlocks.GetSize(); ++i)
    {
        const ChoreResource::Block& block = resource.mBlocks[i];
        request.mRanges.Push({block.mStartTime + startBuffer, block.mEndTime - endBuffer});
    }
}

int32_t PlaySoundEventForChoreResource(SoundEventData& event, void* attachRequest)
{
    auto* record = static_cast<AttachToControllerInfo*>(attachRequest);
    if (record == nullptr || record->mpResource == nullptr || record->mpController == nullptr)
        return 0;
    SoundPlayRequest request;
    Agent* agent = record->mpAgentInst != nullptr ? record->mpAgentInst->GetAgent() : nullptr;
    FillSoundPlayRequestFromChoreResource(request, *record->mpResource, agent, record->mpController,
                                          HandleBase(event.mpHandleObjectInfo.Get()));
    if (HoldsLanguageLine(*record->mpResource))
    {
        if (const auto* res = static_cast<const LanguageRes*>(record->mpResource->GetObjectHandle().GetObject()))
        {
            request.mbLanguage = true;
            request.mLineAnimationName = res->CopyAnimationHandle().GetObjectName();
            request.mLineId = res->mIDAlias != 0 ? res->mIDAlias : res->mID;
            request.mhVoiceData = res->GetVoiceHandle(false);
        }
    }
    return SoundEventData::PlayPrepared(request);
}

int32_t PlaySoundEventSnapshotForChoreResource(SoundEventSnapshotData& snapshot, void* attachRequest)
{
    auto* record = static_cast<AttachToControllerInfo*>(attachRequest);
    if (record == nullptr || record->mpResource == nullptr || record->mpController == nullptr)
        return 0;
    SoundPlayRequest request;
    Agent* agent = record->mpAgentInst != nullptr ? record->mpAgentInst->GetAgent() : nullptr;
    FillSoundPlayRequestFromChoreResource(request, *record->mpResource, agent, record->mpController,
                                          HandleBase(snapshot.mpHandleObjectInfo.Get()));
    request.mbStopAtRangeEnd = true;
    return SoundEventData::PlayPrepared(request);
}

namespace
{
// A chore longer than this streams its sound file rather than loading it whole.
constexpr float kStreamedChoreSeconds = 10.0f;
} // namespace

int32_t PlaySoundDataForChoreResource(SoundData& sound, void* attachRequest)
{
    auto* record = static_cast<AttachToControllerInfo*>(attachRequest);
    if (record == nullptr || record->mpResource == nullptr || record->mpController == nullptr)
        return 0;
    // The controller stays alive for the call, whatever the play does to it.
    const Ptr<PlaybackController> controller(record->mpController);
    Agent* agent = record->mpAgentInst != nullptr ? record->mpAgentInst->GetAgent() : nullptr;
    const bool voiceLine = HoldsLanguageLine(*record->mpResource);
    Symbol bus;
    if (voiceLine)
        bus = SoundSystem::IsEventMode() ? Symbol("/Voice") : (agent != nullptr ? agent->GetNameSymbol() : Symbol());
    sound.SetPlaybackFlag(controller->mLength > kStreamedChoreSeconds);

    SoundPlayRequest request;
    FillSoundPlayRequestFromChoreResource(request, *record->mpResource, agent, controller.Get(),
                                          HandleBase(sound.mpHandleObjectInfo));
    request.mBus = bus;
    request.mbLanguage = voiceLine;

    const ObjCacheMgr* cache = ObjCacheMgr::Get();
    SoundSystem::QueueSoundDataForPreload(
        SoundSystem::Get(), HandleObjectInfo::smCurrentPreloadBatch.load(std::memory_order_relaxed) - 1, sound.mName,
        sound.GetLocationName(), cache != nullptr ? cache->GetCacheTime() : 0.0f, -1.0f, true);
    return SoundEventData::PlayPrepared(request);
}

namespace
{
// The audio property lists a chore resource gives the sound it plays.
PropertySet* ChoreResourceSoundProperties(ChoreResource* resource)
{
    return resource != nullptr ? &resource->GetResourceProperties() : nullptr;
}
} // namespace

bool InstallSoundEventChorePlayer()
{
    SoundChoreHooks& hooks = GetSoundSceneHooks().chores;
    hooks.resourceProperties = &ChoreResourceSoundProperties;
    hooks.resourceValue = &FindChoreResourceTrackValue;
    hooks.resourceValues = &ListChoreResourceTrackValues;
    hooks.choreAgentValue = &FindChoreAgentTrackValue;
    SoundEventData::SetChoreResourcePlayer(&PlaySoundEventForChoreResource);
    SoundData::SetChoreResourcePlayer(&PlaySoundDataForChoreResource);
    SoundEventSnapshotData::SetChoreResourcePlayer(&PlaySoundEventSnapshotForChoreResource);
    return true;
}

void RemoveSoundEventChorePlayer()
{
    GetSoundSceneHooks().chores = SoundChoreHooks();
    SoundEventData::SetChoreResourcePlayer(nullptr);
    SoundData::SetChoreResourcePlayer(nullptr);
    SoundEventSnapshotData::SetChoreResourcePlayer(nullptr);
}
