#include "fmod/FmodEventInstance.h"

#include "fmod/FmodChannelState.h"
#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodSoundState.h"
#include "fmod/FmodStudioState.h"

#include <algorithm>
#include <memory>
#include <string>

using fmodstandin::BankEventPlays;
using fmodstandin::EventDescriptionState;
using fmodstandin::Find;
using fmodstandin::FindHeld;
using fmodstandin::StudioSystemState;

namespace
{
using InstanceLock = std::lock_guard<std::recursive_mutex>;

constexpr FMOD_MODE kEventWaveMode = FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE;
constexpr const char* kStopTriggerName = "Stop Trigger";
constexpr const char* kMasterBusPath = "bus:/";

// Who the sound an instance plays belongs to, and so how it is given back when the playing ends.
enum class InstanceSound
{
    None,
    Own,        // decoded for this start; released
    SampleData, // the event's loaded sample data; one load undone
    Programmer, // the game's; handed back through the destroy-programmer-sound callback
};

struct EventInstanceState : fmodstandin::Object
{
    static constexpr fmodstandin::ObjectKind kKind = fmodstandin::ObjectKind::EventInstance;
    EventInstanceState() : Object(kKind) {}

    void* studio = nullptr;
    void* description = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    FMOD::Channel* channel = nullptr;
    FMOD::Sound* sound = nullptr;
    InstanceSound soundOwner = InstanceSound::None;
    int32_t playback = FMOD_STUDIO_PLAYBACK_STOPPED;
    // Counts the starts and stops, so a loader job of an earlier start knows it is out of date.
    uint64_t generation = 0;
    bool released = false;
    // Destroy-programmer-sound callbacks queued on the loader thread; a released instance waits
    // for them before it is destroyed.
    int32_t callbacksQueued = 0;
    bool paused = false;
    float volume = 1.0f;
    FMOD_3D_ATTRIBUTES attributes;
    int32_t startMs = 0;
    void* userData = nullptr;
    FMOD_STUDIO_EVENT_CALLBACK callback = nullptr;
    uint32_t callbackMask = 0;
    std::vector<void*> parameters;
};

struct ParameterInstanceState : fmodstandin::Object
{
    static constexpr fmodstandin::ObjectKind kKind = fmodstandin::ObjectKind::ParameterInstance;
    ParameterInstanceState() : Object(kKind) {}

    void* instance = nullptr;
    int32_t index = 0;
    float value = 0.0f;
};

EventDescriptionState* DescriptionOf(const EventInstanceState& instance)
{
    return FindHeld<EventDescriptionState>(instance.description);
}

fmodstandin::BankLoader* LoaderOf(const EventInstanceState& instance)
{
    StudioSystemState* studio = FindHeld<StudioSystemState>(instance.studio);
    return studio != nullptr && studio->initialized ? &studio->loader : nullptr;
}

void DestroyInstance(void* handle);

// Hands a programmer sound back to the game on the loader thread. A released instance that stopped
// is destroyed once the callback has run, so the callback may still ask it for its user data.
void QueueProgrammerSoundDestroy(EventInstanceState& instance, void* handle, FMOD::Sound* sound)
{
    fmodstandin::BankLoader* loader = LoaderOf(instance);
    if ((instance.callbackMask & FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND) == 0 ||
        instance.callback == nullptr || loader == nullptr)
        return;
    const FMOD_STUDIO_EVENT_CALLBACK callback = instance.callback;
    ++instance.callbacksQueued;
    const bool queued = loader->Post([callback, handle, sound] {
        FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES properties;
        properties.sound = sound;
        callback(FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND, static_cast<FMOD::Studio::EventInstance*>(handle),
                 &properties);
        InstanceLock lock(fmodstandin::ObjectLock());
        EventInstanceState* state = FindHeld<EventInstanceState>(handle);
        if (state != nullptr && --state->callbacksQueued == 0 && state->released &&
            state->playback == FMOD_STUDIO_PLAYBACK_STOPPED)
            DestroyInstance(handle);
    });
    if (!queued)
        --instance.callbacksQueued;
}

// Ends what the instance plays: its channel stops and its sound goes back to whom it belongs.
void EndPlaying(EventInstanceState& instance, void* handle)
{
    if (instance.channel != nullptr)
        instance.channel->stop();
    instance.channel = nullptr;
    FMOD::Sound* sound = instance.sound;
    const InstanceSound owner = instance.soundOwner;
    instance.sound = nullptr;
    instance.soundOwner = InstanceSound::None;
    if (owner == InstanceSound::Own && sound != nullptr)
        sound->release();
    else if (owner == InstanceSound::SampleData)
    {
        if (EventDescriptionState* event = DescriptionOf(instance))
            fmodstandin::GiveBackSample(*event);
    }
    else if (owner == InstanceSound::Programmer && sound != nullptr)
        QueueProgrammerSoundDestroy(instance, handle, sound);
}

// The next start begins at the start of the sound unless a timeline position is set meanwhile.
void StopNow(EventInstanceState& instance, void* handle)
{
    ++instance.generation;
    EndPlaying(instance, handle);
    instance.playback = FMOD_STUDIO_PLAYBACK_STOPPED;
    instance.startMs = 0;
}

// Events play into the master bus ("bus:/") while its channel group exists (it or a bus below it
// is locked), so its fader, mute and pause reach them; otherwise straight into the master group.
void RouteInstanceGroup(EventInstanceState& instance, StudioSystemState& studio)
{
    FMOD::ChannelGroup* parent = nullptr;
    for (const auto& [guid, handle] : studio.buses)
        if (auto* bus = FindHeld<fmodstandin::StudioBusState>(handle); bus != nullptr && bus->path == kMasterBusPath)
            parent = bus->group;
    if (parent == nullptr)
        studio.lowLevel->getMasterChannelGroup(&parent);
    if (parent != nullptr && instance.group != nullptr)
        parent->addGroup(instance.group, true);
}

// Starts the instance's sound on a channel of its group, with what was set on the instance.
FMOD_RESULT PlayInstanceSound(EventInstanceState& instance)
{
    EventDescriptionState* event = DescriptionOf(instance);
    StudioSystemState* studio = FindHeld<StudioSystemState>(instance.studio);
    if (event == nullptr || studio == nullptr || studio->lowLevel == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    RouteInstanceGroup(instance, *studio);
    FMOD::Channel* channel = nullptr;
    const FMOD_RESULT played = studio->lowLevel->playSound(instance.sound, instance.group, true, &channel);
    if (played != FMOD_OK)
        return played;
    const bool oneShot = event->attributes.oneShot;
    channel->setMode((oneShot ? FMOD_LOOP_OFF : FMOD_LOOP_NORMAL) | (event->attributes.is3D ? FMOD_3D : FMOD_2D));
    channel->setLoopCount(oneShot ? 0 : -1);
    channel->setVolume(instance.volume);
    channel->set3DAttributes(&instance.attributes.position, &instance.attributes.velocity);
    if (instance.startMs > 0)
        channel->setPosition(static_cast<uint32_t>(instance.startMs), FMOD_TIMEUNIT_MS);
    channel->setPaused(instance.paused);
    instance.channel = channel;
    instance.playback = FMOD_STUDIO_PLAYBACK_PLAYING;
    return FMOD_OK;
}

// A starting instance whose programmer sound is there: it plays once the sound is ready and stops
// when the sound failed to open.
void TryStartProgrammerSound(EventInstanceState& instance, void* handle)
{
    const auto* sound = FindHeld<fmodstandin::SoundState>(instance.sound);
    if (sound != nullptr && sound->openState == FMOD_OPENSTATE_LOADING)
        return;
    if (sound == nullptr || sound->openState != FMOD_OPENSTATE_READY || PlayInstanceSound(instance) != FMOD_OK)
        StopNow(instance, handle);
}

// Brings the playback state up to date: a sound that reached its end stops the instance, a
// programmer sound that became ready starts it; a released instance that stopped is destroyed.
void SettleInstance(void* handle)
{
    EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
    if (instance == nullptr)
        return;
    const bool playing =
        instance->playback == FMOD_STUDIO_PLAYBACK_PLAYING || instance->playback == FMOD_STUDIO_PLAYBACK_STOPPING;
    if (playing && instance->channel != nullptr && FindHeld<fmodstandin::ChannelState>(instance->channel) == nullptr)
        StopNow(*instance, handle);
    else if (instance->playback == FMOD_STUDIO_PLAYBACK_STARTING && instance->sound != nullptr)
        TryStartProgrammerSound(*instance, handle);
    if (instance->released && instance->playback == FMOD_STUDIO_PLAYBACK_STOPPED && instance->callbacksQueued == 0)
        DestroyInstance(handle);
}

void DestroyInstance(void* handle)
{
    EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
    if (instance == nullptr)
        return;
    EndPlaying(*instance, handle);
    if (instance->group != nullptr)
        instance->group->release();
    for (void* parameter : instance->parameters)
        fmodstandin::RemoveObject(parameter);
    if (StudioSystemState* studio = FindHeld<StudioSystemState>(instance->studio))
        studio->instances.erase(std::remove(studio->instances.begin(), studio->instances.end(), handle),
                                studio->instances.end());
    fmodstandin::RemoveObject(handle);
}

void SettleProgrammerSound(EventInstanceState& instance, void* handle, FMOD::Sound* sound);

// The loader thread's part of a programmer-sound start: the game is asked for the sound outside the
// lock; a start that was stopped meanwhile hands the sound straight back.
void CreateProgrammerSound(void* handle, uint64_t generation)
{
    FMOD_STUDIO_EVENT_CALLBACK callback = nullptr;
    std::string name;
    {
        InstanceLock lock(fmodstandin::ObjectLock());
        EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
        if (instance == nullptr || instance->generation != generation)
            return;
        if ((instance->callbackMask & FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND) != 0)
            callback = instance->callback;
        if (EventDescriptionState* event = DescriptionOf(*instance))
            name = event->path;
    }
    FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES properties;
    properties.name = name.c_str();
    if (callback != nullptr)
        callback(FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND, static_cast<FMOD::Studio::EventInstance*>(handle),
                 &properties);
    {
        InstanceLock lock(fmodstandin::ObjectLock());
        EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
        if (instance != nullptr && instance->generation == generation)
        {
            SettleProgrammerSound(*instance, handle, properties.sound);
            return;
        }
        if (instance != nullptr && properties.sound != nullptr)
        {
            QueueProgrammerSoundDestroy(*instance, handle, properties.sound);
            return;
        }
    }
    // The instance is gone: the sound goes straight back.
    if (callback != nullptr && properties.sound != nullptr)
        callback(FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND, static_cast<FMOD::Studio::EventInstance*>(handle),
                 &properties);
}

// The sound the game handed over joins the starting instance, which plays it once it is ready.
void SettleProgrammerSound(EventInstanceState& instance, void* handle, FMOD::Sound* sound)
{
    if (sound == nullptr)
    {
        StopNow(instance, handle);
        SettleInstance(handle);
        return;
    }
    instance.sound = sound;
    instance.soundOwner = InstanceSound::Programmer;
    TryStartProgrammerSound(instance, handle);
    // A sound the callback opened without blocking is opened by a job queued behind this one: a
    // settling job queued now runs after it.
    if (instance.playback == FMOD_STUDIO_PLAYBACK_STARTING)
        if (fmodstandin::BankLoader* loader = LoaderOf(instance))
            loader->Post([handle] {
                InstanceLock settleLock(fmodstandin::ObjectLock());
                SettleInstance(handle);
            });
    SettleInstance(handle);
}

// Runs `work` on a live instance, settled first, under the lock.
template <class Work>
FMOD_RESULT WithInstance(const void* handle, Work work)
{
    InstanceLock lock(fmodstandin::ObjectLock());
    SettleInstance(const_cast<void*>(handle));
    EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
    if (instance == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return work(*instance);
}

FMOD_RESULT StartInstance(void* handle)
{
    std::shared_ptr<const std::string> wave;
    FMOD::System* lowLevel = nullptr;
    {
        InstanceLock lock(fmodstandin::ObjectLock());
        SettleInstance(handle);
        EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
        if (instance == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        EventDescriptionState* event = DescriptionOf(*instance);
        StudioSystemState* studio = FindHeld<StudioSystemState>(instance->studio);
        if (event == nullptr || studio == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        // Started again while it plays: it starts over.
        if (instance->playback != FMOD_STUDIO_PLAYBACK_STOPPED)
            StopNow(*instance, handle);
        switch (event->attributes.plays)
        {
        case BankEventPlays::Programmer:
        {
            fmodstandin::BankLoader* loader = LoaderOf(*instance);
            const uint64_t generation = instance->generation;
            if (loader == nullptr || !loader->Post([handle, generation] { CreateProgrammerSound(handle, generation); }))
                return FMOD_ERR_UNINITIALIZED;
            instance->playback = FMOD_STUDIO_PLAYBACK_STARTING;
            return FMOD_OK;
        }
        case BankEventPlays::Wave:
            if (event->wave != nullptr)
            {
                if (void* sample = fmodstandin::TakeLoadedSample(*event))
                {
                    instance->sound = static_cast<FMOD::Sound*>(sample);
                    instance->soundOwner = InstanceSound::SampleData;
                    const FMOD_RESULT played = PlayInstanceSound(*instance);
                    if (played != FMOD_OK)
                        StopNow(*instance, handle);
                    return played;
                }
                wave = event->wave;
                lowLevel = studio->lowLevel;
                break;
            }
            [[fallthrough]];
        case BankEventPlays::Nothing: instance->playback = FMOD_STUDIO_PLAYBACK_PLAYING; return FMOD_OK;
        }
    }
    // Without loaded sample data the wave is decoded now, outside the lock.
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.length = static_cast<uint32_t>(wave->size());
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT created = lowLevel != nullptr ? lowLevel->createSound(wave->data(), kEventWaveMode, &info, &sound)
                                                    : FMOD_ERR_UNINITIALIZED;
    if (created != FMOD_OK)
        return created;
    InstanceLock lock(fmodstandin::ObjectLock());
    EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
    if (instance == nullptr || instance->playback != FMOD_STUDIO_PLAYBACK_STOPPED)
    {
        sound->release();
        return instance == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_OK;
    }
    instance->sound = sound;
    instance->soundOwner = InstanceSound::Own;
    const FMOD_RESULT played = PlayInstanceSound(*instance);
    if (played != FMOD_OK)
        StopNow(*instance, handle);
    return played;
}

// A parameter's instance, its event instance and the description of its parameter.
template <class Work>
FMOD_RESULT WithParameter(const void* handle, Work work)
{
    InstanceLock lock(fmodstandin::ObjectLock());
    ParameterInstanceState* parameter = FindHeld<ParameterInstanceState>(handle);
    EventInstanceState* instance = parameter != nullptr ? FindHeld<EventInstanceState>(parameter->instance) : nullptr;
    EventDescriptionState* event = instance != nullptr ? DescriptionOf(*instance) : nullptr;
    if (event == nullptr || static_cast<size_t>(parameter->index) >= event->attributes.parameters.size())
        return FMOD_ERR_INVALID_HANDLE;
    return work(*parameter, event->attributes.parameters[static_cast<size_t>(parameter->index)]);
}
} // namespace

namespace FMOD
{
namespace Studio
{

FMOD_RESULT EventDescription::createInstance(EventInstance** out)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    InstanceLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(this);
    if (event == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    StudioSystemState* studio = Find<StudioSystemState>(event->studio);
    if (studio == nullptr || studio->lowLevel == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    auto state = std::make_unique<EventInstanceState>();
    state->studio = event->studio;
    state->description = this;
    EventInstanceState* raw = state.get();
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(EventInstanceState));
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    studio->instances.push_back(handle);
    FMOD_RESULT result = studio->lowLevel->createChannelGroup(event->path.c_str(), &raw->group);
    for (size_t i = 0; result == FMOD_OK && i < event->attributes.parameters.size(); ++i)
    {
        auto parameter = std::make_unique<ParameterInstanceState>();
        parameter->instance = handle;
        parameter->index = static_cast<int32_t>(i);
        parameter->value = event->attributes.parameters[i].defaultValue;
        void* parameterHandle = fmodstandin::AddObject(std::move(parameter), sizeof(ParameterInstanceState));
        if (parameterHandle == nullptr)
            result = FMOD_ERR_MEMORY;
        else
            raw->parameters.push_back(parameterHandle);
    }
    if (result != FMOD_OK)
    {
        DestroyInstance(handle);
        return result;
    }
    *out = static_cast<EventInstance*>(handle);
    return FMOD_OK;
}

bool ParameterInstance::isValid()
{
    return WithParameter(this, [](ParameterInstanceState&, const fmodstandin::BankManifestParameter&) {
               return FMOD_OK;
           }) == FMOD_OK;
}

FMOD_RESULT ParameterInstance::getDescription(FMOD_STUDIO_PARAMETER_DESCRIPTION* description)
{
    if (description == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithParameter(this, [&](ParameterInstanceState& parameter, const fmodstandin::BankManifestParameter& p) {
        description->name = p.name.c_str();
        description->index = parameter.index;
        description->minimum = p.minimum;
        description->maximum = p.maximum;
        description->defaultvalue = p.defaultValue;
        description->type = p.type;
        return FMOD_OK;
    });
}

FMOD_RESULT ParameterInstance::getValue(float* value)
{
    if (value == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithParameter(this, [&](ParameterInstanceState& parameter, const fmodstandin::BankManifestParameter&) {
        *value = parameter.value;
        return FMOD_OK;
    });
}

FMOD_RESULT ParameterInstance::setValue(float value)
{
    if (value != value)
        return FMOD_ERR_INVALID_PARAM;
    return WithParameter(this, [&](ParameterInstanceState& parameter, const fmodstandin::BankManifestParameter& p) {
        parameter.value = std::clamp(value, std::min(p.minimum, p.maximum), std::max(p.minimum, p.maximum));
        // Events are made so that their stop trigger at its top ends them: the loop is let go.
        if (p.name == kStopTriggerName && parameter.value >= p.maximum && p.maximum > p.minimum)
            if (EventInstanceState* instance = FindHeld<EventInstanceState>(parameter.instance);
                instance != nullptr && instance->channel != nullptr)
                instance->channel->setLoopCount(0);
        return FMOD_OK;
    });
}

bool EventInstance::isValid()
{
    InstanceLock lock(fmodstandin::ObjectLock());
    return FindHeld<EventInstanceState>(this) != nullptr;
}

FMOD_RESULT EventInstance::getDescription(EventDescription** description)
{
    if (description == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *description = static_cast<EventDescription*>(instance.description);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::start()
{
    return StartInstance(this);
}

FMOD_RESULT EventInstance::stop(int32_t mode)
{
    if (mode != FMOD_STUDIO_STOP_ALLOWFADEOUT && mode != FMOD_STUDIO_STOP_IMMEDIATE)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        const bool fadesOut = mode == FMOD_STUDIO_STOP_ALLOWFADEOUT;
        if (instance.playback == FMOD_STUDIO_PLAYBACK_STOPPED ||
            (fadesOut && instance.playback == FMOD_STUDIO_PLAYBACK_STOPPING))
            return FMOD_OK;
        // Fading out, a playing sound plays out its current pass and the instance stops at its end.
        if (fadesOut && instance.playback == FMOD_STUDIO_PLAYBACK_PLAYING && instance.channel != nullptr &&
            instance.channel->setLoopCount(0) == FMOD_OK)
            instance.playback = FMOD_STUDIO_PLAYBACK_STOPPING;
        else
            StopNow(instance, this);
        SettleInstance(this);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::release()
{
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.released = true;
        SettleInstance(this);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getPlaybackState(int32_t* state)
{
    if (state == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *state = instance.playback;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::setPaused(bool paused)
{
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.paused = paused;
        if (instance.channel != nullptr)
            instance.channel->setPaused(paused);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getPaused(bool* paused)
{
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *paused = instance.paused;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::setVolume(float volume)
{
    if (!(volume >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.volume = volume;
        if (instance.channel != nullptr)
            instance.channel->setVolume(volume);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *volume = instance.volume;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::set3DAttributes(const FMOD_3D_ATTRIBUTES* attributes)
{
    if (attributes == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.attributes = *attributes;
        if (instance.channel != nullptr)
            instance.channel->set3DAttributes(&attributes->position, &attributes->velocity);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::get3DAttributes(FMOD_3D_ATTRIBUTES* attributes)
{
    if (attributes == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *attributes = instance.attributes;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::setTimelinePosition(int32_t position)
{
    if (position < 0)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.startMs = position;
        // A position past the sound's end leaves a playing sound where it is.
        if (instance.channel != nullptr)
            instance.channel->setPosition(static_cast<uint32_t>(position), FMOD_TIMEUNIT_MS);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getTimelinePosition(int32_t* position)
{
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        uint32_t at = 0;
        *position = instance.channel != nullptr && instance.channel->getPosition(&at, FMOD_TIMEUNIT_MS) == FMOD_OK
                        ? static_cast<int32_t>(at)
                        : instance.startMs;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *group = instance.group;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::setUserData(void* userData)
{
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.userData = userData;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *userData = instance.userData;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::setCallback(FMOD_STUDIO_EVENT_CALLBACK callback, uint32_t callbackMask)
{
    return WithInstance(this, [&](EventInstanceState& instance) {
        instance.callback = callback;
        instance.callbackMask = callbackMask;
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::triggerCue()
{
    return WithInstance(this, [&](EventInstanceState& instance) {
        EventDescriptionState* event = DescriptionOf(instance);
        if (event == nullptr || !event->attributes.hasCue)
            return FMOD_ERR_EVENT_NOTFOUND;
        if (instance.channel != nullptr)
            instance.channel->setLoopCount(0);
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getParameter(const char* name, ParameterInstance** parameter)
{
    if (name == nullptr || parameter == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *parameter = nullptr;
    return WithInstance(this, [&](EventInstanceState& instance) {
        EventDescriptionState* event = DescriptionOf(instance);
        for (size_t i = 0; event != nullptr && i < instance.parameters.size(); ++i)
            if (event->attributes.parameters[i].name == name)
            {
                *parameter = static_cast<ParameterInstance*>(instance.parameters[i]);
                return FMOD_OK;
            }
        return FMOD_ERR_EVENT_NOTFOUND;
    });
}

FMOD_RESULT EventInstance::getParameterCount(int32_t* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithInstance(this, [&](EventInstanceState& instance) {
        *count = static_cast<int32_t>(instance.parameters.size());
        return FMOD_OK;
    });
}

FMOD_RESULT EventInstance::getParameterByIndex(int32_t index, ParameterInstance** parameter)
{
    if (parameter == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *parameter = nullptr;
    return WithInstance(this, [&](EventInstanceState& instance) {
        if (index < 0 || static_cast<size_t>(index) >= instance.parameters.size())
            return FMOD_ERR_INVALID_PARAM;
        *parameter = static_cast<ParameterInstance*>(instance.parameters[static_cast<size_t>(index)]);
        return FMOD_OK;
    });
}

} // namespace Studio
} // namespace FMOD

namespace fmodstandin
{

void DestroyEventInstances(StudioSystemState& studio, const void* description)
{
    const std::vector<void*> instances = studio.instances;
    for (void* handle : instances)
        if (EventInstanceState* instance = FindHeld<EventInstanceState>(handle);
            instance != nullptr && (description == nullptr || instance->description == description))
            DestroyInstance(handle);
}

void SettleEventInstances(StudioSystemState& studio)
{
    const std::vector<void*> instances = studio.instances;
    for (void* handle : instances)
        SettleInstance(handle);
}

} // namespace fmodstandin
