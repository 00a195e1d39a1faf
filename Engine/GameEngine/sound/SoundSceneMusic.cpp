// The ambience and music lists of the sound system: the requests that feed them and stopping a
// music entry.

#include "sound/SoundSceneMusic.h"

#include "playback/PlaybackController.h"
#include "sound/SoundSystemImplementation.h"

void StoreScenePendingRequest(std::vector<SoundScenePendingRequest>& pending, Symbol sceneName,
                              const SoundReference& reference)
{
    for (SoundScenePendingRequest& request : pending)
    {
        if (request.mSceneName == sceneName)
        {
            request.mReference = reference;
            return;
        }
    }
    pending.push_back({sceneName, reference});
}

void StopMusicEntry(SoundSystem::Implementation& system, SoundMusicEntry& entry)
{
    // A paused controller (the music of a still or covered scene) never runs its fade to the end,
    // so its channel would play on, silent, for ever: that channel stops at once instead.
    if (entry.mFadeTime > 0.0f && entry.mpController && !entry.mpController->IsPaused())
        entry.mpController->FadeOut(entry.mFadeTime, 0);
    else
        system.StopWithCoda(entry.mChannelId);
    entry.mChannelId = -1;
}

void SoundSystem::SetSceneAmbience(SoundSystem* system, Symbol sceneName, const SoundReference& reference)
{
    if (Implementation* impl = system != nullptr ? system->mpImplementation : nullptr)
        StoreScenePendingRequest(impl->mAmbience.mPending, sceneName, reference);
}

void SoundSystem::SetSceneMusic(SoundSystem* system, Symbol sceneName, const SoundReference& reference)
{
    if (Implementation* impl = system != nullptr ? system->mpImplementation : nullptr)
        StoreScenePendingRequest(impl->mMusic.mPending, sceneName, reference);
}

void SoundSystem::StartMusicDriftForSceneChange(SoundSystem* system, Symbol sceneName)
{
    Implementation* impl = system != nullptr ? system->mpImplementation : nullptr;
    if (impl == nullptr)
        return;
    for (SoundMusicEntry& entry : impl->mMusic.mEntries)
    {
        if (!entry.mbDetached && entry.mSceneName == sceneName)
        {
            entry.mbDriftRequested = true;
            return;
        }
    }
}
