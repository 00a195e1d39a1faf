// The audio thread's replies about channels, handled on the main thread at the
// start of the sound frame.

#include "core/diag/Diagnostics.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

// "ChannelStopped" {int32 id, uint8 event missing}: the channel's record goes (its playback with its
// last holder).
void OnReplyChannelStopped(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    int32_t id = -1;
    std::memcpy(&id, payload, sizeof(id));
    EngineLog(LogLevel::Diagnostic, kSoundChannelTraceCategory, "channel %d stopped\n", id);
    impl->mChannels.erase(id);
}

// "ChannelPlayed" {int32 id, uint8 started}: only music channels ask for it, and the music system
// is what answers it; until then there is nothing to change.
void OnReplyChannelPlayed(void*, const uint8_t*) {}
