#include "sound/AudioEventSystemBus.h"

#include "fmod/FmodStudio.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

void PtrModifyRefCount(Bus* bus, int delta)
{
    if (bus != nullptr && bus->mRefCount.fetch_add(delta) + delta == 0)
        delete bus;
}

// The Studio bus's results are not checked: a bus whose GUID is not catalogued keeps a null handle,
// which changes nothing.
void EventSystemBus::SetUserVolume(float volume)
{
    mUserVolume = volume;
    if (mpStudioBus != nullptr)
        mpStudioBus->setFaderLevel(volume);
}

void EventSystemBus::SetPaused(bool paused)
{
    if (mpStudioBus != nullptr)
        mpStudioBus->setPaused(paused);
}

FMOD::ChannelGroup* EventSystemBus::GetChannelGroup()
{
    FMOD::ChannelGroup* group = nullptr;
    if (mpStudioBus != nullptr && mpStudioBus->isValid())
        mpStudioBus->getChannelGroup(&group);
    return group;
}

void EventSystemBus::ApplyMute()
{
    if (mpStudioBus != nullptr)
        mpStudioBus->setMute(mbSystemMute != 0 || mbUserMute != 0);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
