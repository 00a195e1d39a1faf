#pragma once

// The channel id a play call attached to a playback controller, kept in the controller's object
// data. Destroying the holder (with its controller) stops the sound with its ending.

#include "meta/MetaFwd.h"

#include <cstdint>

struct SoundChannelHolder
{
    SoundChannelHolder() = default;
    explicit SoundChannelHolder(int32_t id) : mId(id) {}
    SoundChannelHolder(const SoundChannelHolder&) = default;
    SoundChannelHolder& operator=(const SoundChannelHolder&) = default;
    // Stops the channel with its ending while the sound system exists.
    ~SoundChannelHolder();

    int32_t mId = -1;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundChannelHolder>)
{
    return "SoundSystem::Implementation::ChannelHolder";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundChannelHolder>();
