// An event's sample data: its embedded wave decoded on the loader thread while loads are counted.

#include "fmod/FmodSoundState.h"
#include "fmod/FmodStudioState.h"

using fmodstandin::EventDescriptionState;
using fmodstandin::Find;
using fmodstandin::StudioSystemState;

namespace
{
using SampleLock = std::lock_guard<std::recursive_mutex>;

constexpr FMOD_MODE kSampleDataMode = FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_NONBLOCKING;

int32_t SampleLoadingState(const EventDescriptionState& event)
{
    if (event.sampleLoads == 0)
        return FMOD_STUDIO_LOADING_STATE_UNLOADED;
    if (event.wave == nullptr)
        return FMOD_STUDIO_LOADING_STATE_LOADED;
    const auto* sound = fmodstandin::FindHeld<fmodstandin::SoundState>(event.sampleSound);
    if (event.sampleFailed || sound == nullptr || sound->openState == FMOD_OPENSTATE_ERROR)
        return FMOD_STUDIO_LOADING_STATE_ERROR;
    return sound->openState == FMOD_OPENSTATE_READY ? FMOD_STUDIO_LOADING_STATE_LOADED
                                                    : FMOD_STUDIO_LOADING_STATE_LOADING;
}

void DropSampleSound(EventDescriptionState& event)
{
    if (event.sampleSound != nullptr)
        static_cast<FMOD::Sound*>(event.sampleSound)->release();
    event.sampleSound = nullptr;
    event.sampleFailed = false;
}
} // namespace

namespace FMOD
{
namespace Studio
{

FMOD_RESULT EventDescription::loadSampleData()
{
    SampleLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(this);
    if (event == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    ++event->sampleLoads;
    if (event->wave == nullptr || event->sampleSound != nullptr || event->sampleFailed)
        return FMOD_OK;
    StudioSystemState* studio = Find<StudioSystemState>(event->studio);
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.length = static_cast<uint32_t>(event->wave->size());
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT created =
        studio == nullptr || studio->lowLevel == nullptr
            ? FMOD_ERR_UNINITIALIZED
            : studio->lowLevel->createSound(event->wave->data(), kSampleDataMode, &info, &sound);
    if (created != FMOD_OK)
    {
        // The load is counted all the same: its state is the error until it is undone.
        event->sampleFailed = true;
        return created;
    }
    event->sampleSound = sound;
    return FMOD_OK;
}

FMOD_RESULT EventDescription::unloadSampleData()
{
    SampleLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(this);
    if (event == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return fmodstandin::GiveBackSample(*event) ? FMOD_OK : FMOD_ERR_STUDIO_NOT_LOADED;
}

FMOD_RESULT EventDescription::getSampleLoadingState(int32_t* state)
{
    SampleLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(this);
    if (event == nullptr || state == nullptr)
        return event == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *state = SampleLoadingState(*event);
    return FMOD_OK;
}

} // namespace Studio
} // namespace FMOD

namespace fmodstandin
{

void ReleaseSampleData(EventDescriptionState& event)
{
    DropSampleSound(event);
    event.sampleLoads = 0;
}

void* TakeLoadedSample(EventDescriptionState& event)
{
    if (event.wave == nullptr || SampleLoadingState(event) != FMOD_STUDIO_LOADING_STATE_LOADED)
        return nullptr;
    ++event.sampleLoads;
    return event.sampleSound;
}

bool GiveBackSample(EventDescriptionState& event)
{
    if (event.sampleLoads == 0)
        return false;
    if (--event.sampleLoads == 0)
        DropSampleSound(event);
    return true;
}

} // namespace fmodstandin
