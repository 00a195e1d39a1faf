#include "sound/AudioDialogSoundPosition.h"

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"

#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
// Any address unique to this process would do; this one's object is never read.
const char kDialogSoundTagObject = 0;

// The tagged channels under `group`, depth first; stops at the first when `firstOnly`.
void CollectTaggedChannels(FMOD::ChannelGroup* group, bool firstOnly, std::vector<FMOD::Channel*>& out)
{
    if (group == nullptr)
        return;
    int32_t groupCount = 0;
    if (group->getNumGroups(&groupCount) == FMOD_OK)
        for (int32_t i = 0; i < groupCount && !(firstOnly && !out.empty()); ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK)
                CollectTaggedChannels(child, firstOnly, out);
        }
    int32_t channelCount = 0;
    if (group->getNumChannels(&channelCount) != FMOD_OK)
        return;
    for (int32_t i = 0; i < channelCount && !(firstOnly && !out.empty()); ++i)
    {
        FMOD::Channel* channel = nullptr;
        FMOD::Sound* sound = nullptr;
        void* userData = nullptr;
        if (group->getChannel(i, &channel) == FMOD_OK && channel->getCurrentSound(&sound) == FMOD_OK &&
            sound != nullptr && sound->getUserData(&userData) == FMOD_OK && userData == DialogSoundTag())
            out.push_back(channel);
    }
}
} // namespace

void* DialogSoundTag()
{
    return const_cast<char*>(&kDialogSoundTagObject);
}

int32_t SetDialogSoundPosition(FMOD::ChannelGroup* group, float seconds)
{
    std::vector<FMOD::Channel*> channels;
    CollectTaggedChannels(group, false, channels);
    int32_t set = 0;
    for (FMOD::Channel* channel : channels)
        if (channel->setPosition(static_cast<uint32_t>(seconds * 1000.0f), FMOD_TIMEUNIT_MS) == FMOD_OK)
            ++set;
    return set;
}

bool GetDialogSoundPosition(FMOD::ChannelGroup* group, float& seconds)
{
    std::vector<FMOD::Channel*> channels;
    CollectTaggedChannels(group, true, channels);
    uint32_t milliseconds = 0;
    if (channels.empty() || channels.front()->getPosition(&milliseconds, FMOD_TIMEUNIT_MS) != FMOD_OK)
        return false;
    seconds = static_cast<float>(milliseconds) * 0.001f;
    return true;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
