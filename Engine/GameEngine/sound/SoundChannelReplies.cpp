// The audio thread's replies about channels, handled on the main thread at the
// start of the sound frame.

#include "core/diag/Diagnostics.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>
#include <vector>

// "ChannelStopped" {int32 id, uint8 event missing}: the channel's record goes (its playback with its
// last holder); an event channel whose event was missing takes its music entries with it.
void OnReplyChannelStopped(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    int32_t id = -1;
    std::memcpy(&id, payload, sizeof(id));
    EngineLog(LogLevel::Diagnostic, kSoundChannelTraceCategory, "channel %d stopped\n", id);
    impl->mChannels.erase(id);
    if (payload[4] != 0)
        std::erase_if(impl->mMusic.mEntries, [id](const SoundMusicEntry& entry) { return entry.mChannelId == id; });
}

// "ChannelPlayed" {int32 id, uint8 started}: only music channels ask for it. A music channel that
// did not start is stopped and its entry lets go of its controller and its scene; the frame's music
// pass removes the entry once the channel is gone. A start changes nothing.
void OnReplyChannelPlayed(void* owner, const uint8_t* payload)
{
    if (payload[4] != 0)
        return;
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    int32_t id = -1;
    std::memcpy(&id, payload, sizeof(id));
    for (SoundMusicEntry& entry : impl->mMusic.mEntries)
    {
        if (entry.mChannelId != id)
            continue;
        StopMusicEntry(*impl, entry);
        entry.mpController = nullptr;
        entry.mSceneName = Symbol();
    }
}
