#include "sound/AudioChannelGroupWalk.h"

#include "fmod/FmodLowLevel.h"

#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

int32_t StopChannelsPlayingSound(FMOD::ChannelGroup* group, FMOD::Sound* sound)
{
    if (group == nullptr || sound == nullptr)
        return 0;
    int32_t stopped = 0;
    int32_t groupCount = 0;
    if (group->getNumGroups(&groupCount) == FMOD_OK)
        for (int32_t i = 0; i < groupCount; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK)
                stopped += StopChannelsPlayingSound(child, sound);
        }
    // The matches are gathered first: a stopped channel leaves the group's list.
    int32_t channelCount = 0;
    std::vector<FMOD::Channel*> matches;
    if (group->getNumChannels(&channelCount) == FMOD_OK)
        for (int32_t i = 0; i < channelCount; ++i)
        {
            FMOD::Channel* channel = nullptr;
            FMOD::Sound* current = nullptr;
            if (group->getChannel(i, &channel) == FMOD_OK && channel->getCurrentSound(&current) == FMOD_OK &&
                current == sound)
                matches.push_back(channel);
        }
    for (FMOD::Channel* channel : matches)
        if (channel->stop() == FMOD_OK)
            ++stopped;
    return stopped;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
