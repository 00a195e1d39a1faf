#include "sound/AudioEventChannel.h"

#include "fmod/FmodEventInstance.h"
#include "fmod/FmodStudio.h"
#include "os/CriticalSection.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioThreadState.h"

#include <atomic>
#include <cmath>
#include <new>

namespace SoundSystemInternal
{
namespace AudioThread
{

// What an instance's user data points at while its channel lives: the channel, cleared before the
// channel lets the instance go, and the lock that keeps the callback and that clearing apart.
struct EventCallbackContext
{
    explicit EventCallbackContext(EventChannel* channel) : owner(channel) {}

    EventChannel* owner = nullptr;
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
};

namespace
{
constexpr const char* kEventStopTriggerName = "Stop Trigger";
constexpr const char* kIgnorePlayerOriginProperty = "IgnorePlayerOrigin";

// The audio thread's callback lock, which the event callback must hold before it may read an
// instance's user data (a context is deleted only under it). There is one audio thread at a time.
std::atomic<CriticalSection*> gEventCallbackLock{nullptr};

FMOD_RESULT OnEventChannelCallback(uint32_t type, FMOD::Studio::EventInstance* event, void* parameters)
{
    if (type != FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND &&
        type != FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND)
        return FMOD_OK;
    CriticalSection* stateLock = gEventCallbackLock.load();
    if (stateLock == nullptr || event == nullptr)
        return FMOD_OK;
    stateLock->Enter();
    void* userData = nullptr;
    event->getUserData(&userData);
    if (auto* context = static_cast<EventCallbackContext*>(userData))
    {
        context->lock.Enter();
        // The channel keeps its sound: the destroy callback has nothing to give back.
        if (type == FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND && context->owner != nullptr &&
            parameters != nullptr)
        {
            auto* properties = static_cast<FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES*>(parameters);
            properties->sound = context->owner->GetProgrammerSound();
            properties->subsoundIndex = -1;
        }
        context->lock.Leave();
    }
    stateLock->Leave();
    return FMOD_OK;
}

FMOD_3D_ATTRIBUTES EventAttributesAt(const Vector3& position)
{
    FMOD_3D_ATTRIBUTES attributes{};
    attributes.position = FMOD_VECTOR{position.x, position.y, position.z};
    return attributes;
}
} // namespace

EventChannel::EventChannel(State& state, int32_t audioId, const ChannelParameters& parameters, Symbol eventKey,
                           ChannelKind kind)
    : Channel(state, audioId, kind, parameters, eventKey)
{
    if (state.mpCallbackLock != nullptr)
        gEventCallbackLock.store(state.mpCallbackLock);
    Resolve();
}

EventChannel::~EventChannel()
{
    ReleaseResources();
}

void EventChannel::Resolve()
{
    mpDescription = nullptr;
    const CatalogueEntry* entry = FindEventGuid(mOwner, GetKey());
    mbEventMissing = entry == nullptr;
    FMOD::Studio::EventDescription* description = nullptr;
    if (entry != nullptr && mOwner.mpStudio != nullptr &&
        mOwner.mpStudio->getEventByID(&entry->guid, &description) == FMOD_OK && description != nullptr &&
        description->isValid())
        mpDescription = description;
    else
        mbFailed = true;
}

void EventChannel::ForgetEvent()
{
    ReleaseResources();
    mpDescription = nullptr;
}

bool EventChannel::HasValidInstance()
{
    return mpInstance != nullptr && mpInstance->isValid();
}

bool EventChannel::CreateInstance()
{
    mpInstance = nullptr;
    FMOD::Studio::EventInstance* instance = nullptr;
    if (mpDescription == nullptr || !mpDescription->isValid() || mpDescription->createInstance(&instance) != FMOD_OK)
        return false;
    mpInstance = instance;
    return instance != nullptr;
}

bool EventChannel::Start(float startSeconds)
{
    if (!HasValidInstance() && !CreateInstance())
        return true;
    if (startSeconds > 0.0f)
        mpInstance->setTimelinePosition(static_cast<int32_t>(startSeconds * 1000.0f));
    bool is3D = false;
    if (mpDescription->is3D(&is3D) == FMOD_OK && is3D)
    {
        const FMOD_3D_ATTRIBUTES attributes =
            EventAttributesAt(PlaceRelativeToListener(mOwner, mParameters.GetPosition(), IgnoresPlayerOrigin()));
        mpInstance->set3DAttributes(&attributes);
    }
    for (const auto& [name, value] : mEventParameters)
        SetEventParameter(name, value);
    ApplyVolume(GetFadeGain() * mParameters.volume);
    if (mpContext == nullptr)
        mpContext = new (std::nothrow) EventCallbackContext(this);
    mpInstance->setUserData(mpContext);
    mpInstance->setCallback(&OnEventChannelCallback, FMOD_STUDIO_EVENT_CALLBACK_ALL);
    mpInstance->setPaused(mParameters.paused != 0);
    mpInstance->start();
    return true;
}

void EventChannel::Stop(bool immediate)
{
    if (!HasValidInstance())
        return;
    if (immediate || IsPaused())
    {
        mpInstance->stop(immediate ? FMOD_STUDIO_STOP_IMMEDIATE : FMOD_STUDIO_STOP_ALLOWFADEOUT);
        return;
    }
    FMOD::Studio::ParameterInstance* trigger = nullptr;
    if (mpInstance->getParameter(kEventStopTriggerName, &trigger) == FMOD_OK && trigger != nullptr)
    {
        trigger->setValue(1.0f);
        return;
    }
    bool hasCue = false;
    if (mpDescription != nullptr && mpDescription->hasCue(&hasCue) == FMOD_OK && hasCue)
    {
        mpInstance->triggerCue();
        return;
    }
    mpInstance->stop(FMOD_STUDIO_STOP_ALLOWFADEOUT);
}

float EventChannel::GetPosition()
{
    int32_t milliseconds = 0;
    if (!HasValidInstance() || mpInstance->getTimelinePosition(&milliseconds) != FMOD_OK)
        return 0.0f;
    return static_cast<float>(milliseconds) / 1000.0f;
}

float EventChannel::GetLength()
{
    int32_t milliseconds = 0;
    if (mpDescription == nullptr || mpDescription->getLength(&milliseconds) != FMOD_OK)
        return 0.0f;
    return static_cast<float>(milliseconds) / 1000.0f;
}

float EventChannel::GetAudibility()
{
    FMOD::ChannelGroup* group = nullptr;
    float audibility = 0.0f;
    if (!HasValidInstance() || mpInstance->getChannelGroup(&group) != FMOD_OK || group == nullptr ||
        group->getAudibility(&audibility) != FMOD_OK)
        return 0.0f;
    return audibility;
}

bool EventChannel::IsLooped()
{
    bool oneShot = true;
    return mpDescription != nullptr && mpDescription->isOneshot(&oneShot) == FMOD_OK && !oneShot;
}

Ptr<Channel> EventChannel::Recreate()
{
    return Ptr<Channel>(new EventChannel(mOwner, NextChannelId(mOwner), mParameters, GetKey(), GetKind()));
}

void EventChannel::Suspend()
{
    const float position = GetPosition();
    ForgetEvent();
    SuspendAt(position);
}

void EventChannel::Resume()
{
    mbFailed = false;
    Resolve();
    Channel::Resume();
}

void EventChannel::ReleaseResources()
{
    if (mpContext != nullptr)
    {
        mpContext->lock.Enter();
        mpContext->owner = nullptr;
        if (HasValidInstance())
            mpInstance->setUserData(nullptr);
        mpContext->lock.Leave();
        CriticalSection* stateLock = mOwner.mpCallbackLock;
        if (stateLock != nullptr)
            stateLock->Enter();
        delete mpContext;
        mpContext = nullptr;
        if (stateLock != nullptr)
            stateLock->Leave();
    }
    if (HasValidInstance())
        mpInstance->release();
    mpInstance = nullptr;
}

bool EventChannel::IgnoresPlayerOrigin()
{
    FMOD_STUDIO_USER_PROPERTY property;
    if (mpDescription == nullptr || mpDescription->getUserProperty(kIgnorePlayerOriginProperty, &property) != FMOD_OK)
        return false;
    switch (property.type)
    {
    case FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER: return property.intvalue != 0;
    case FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN: return property.boolvalue != 0;
    case FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT: return property.floatvalue != 0.0f;
    case FMOD_STUDIO_USER_PROPERTY_TYPE_STRING:
        return property.stringvalue != nullptr && Symbol(property.stringvalue) == Symbol("true");
    default: return false;
    }
}

void EventChannel::Set3DPosition(const Vector3& position)
{
    bool is3D = false;
    if (!HasValidInstance() || mpDescription == nullptr || mpDescription->is3D(&is3D) != FMOD_OK || !is3D)
        return;
    const FMOD_3D_ATTRIBUTES attributes = EventAttributesAt(position);
    mpInstance->set3DAttributes(&attributes);
}

void EventChannel::ApplyVolume(float level)
{
    if (HasValidInstance())
        mpInstance->setVolume(level);
}

void EventChannel::ApplyPaused(bool paused)
{
    if (HasValidInstance())
        mpInstance->setPaused(paused);
}

void EventChannel::SetEventParameter(Symbol name, float value)
{
    mEventParameters[name] = value;
    if (!HasValidInstance())
        return;
    int32_t count = 0;
    mpInstance->getParameterCount(&count);
    for (int32_t index = 0; index < count; ++index)
    {
        FMOD::Studio::ParameterInstance* parameter = nullptr;
        FMOD_STUDIO_PARAMETER_DESCRIPTION description;
        if (mpInstance->getParameterByIndex(index, &parameter) != FMOD_OK || parameter == nullptr ||
            parameter->getDescription(&description) != FMOD_OK)
            continue;
        if (description.type == FMOD_STUDIO_PARAMETER_GAME_CONTROLLED && description.name != nullptr &&
            Symbol(description.name) == name)
        {
            parameter->setValue(value);
            return;
        }
    }
}

void EventChannel::Seek(float seconds)
{
    int32_t milliseconds = 0;
    if (!HasValidInstance() || mpInstance->getTimelinePosition(&milliseconds) != FMOD_OK)
        return;
    const auto target = static_cast<int32_t>(seconds * 1000.0f);
    if (target != milliseconds)
        mpInstance->setTimelinePosition(target);
}

bool EventChannel::IsPlaying()
{
    int32_t playback = FMOD_STUDIO_PLAYBACK_STOPPED;
    if (!HasValidInstance() || mpInstance->getPlaybackState(&playback) != FMOD_OK)
        return false;
    return playback == FMOD_STUDIO_PLAYBACK_PLAYING || playback == FMOD_STUDIO_PLAYBACK_SUSTAINING ||
           playback == FMOD_STUDIO_PLAYBACK_STARTING || playback == FMOD_STUDIO_PLAYBACK_STOPPING;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
