// The ambience and music passes of the sound frame.

#include "scene/sound/SceneAmbienceMusic.h"

#include "core/thread/FrameTimer.h"
#include "playback/PlaybackController.h"
#include "properties/PropertyKeyWalk.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/sound/SoundAmbienceInterface.h"
#include "scene/sound/SoundEventPreloadInterface.h"
#include "scene/sound/SoundListenerInterface.h"
#include "scene/sound/SoundMusicInterface.h"
#include "scene/sound/SoundReverbInterface.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelUpdate.h"
#include "sound/SoundData.h"
#include "sound/SoundSystemImplementation.h"

#include <algorithm>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{
// The keys of the sound interface modules, which the music agent's parameters leave out: every
// interface module's key test belongs in this table.
bool (*const kSoundInterfaceKeyTests[])(Symbol key) = {
    &SoundMusicInterface::IsInterfaceKey,        &SoundAmbienceInterface::IsInterfaceKey,
    &SoundReverbInterface::IsInterfaceKey,       &SoundListenerInterface::IsInterfaceKey,
    &SoundEventPreloadInterface::IsInterfaceKey,
};

bool IsSoundInterfaceKey(Symbol key)
{
    for (bool (*test)(Symbol) : kSoundInterfaceKeyTests)
        if (test(key))
            return true;
    return false;
}

Symbol SceneNameOf(const Scene& scene)
{
    return Symbol(scene.GetName());
}

// The open scene of that name; none for the empty name (a detached entry).
Scene* FindOpenScene(Symbol name)
{
    return name == Symbol() ? nullptr : Scene::FindScene(name);
}

ChannelState* FindChannel(SoundSystem::Implementation& system, int32_t id)
{
    const auto found = system.mChannels.find(id);
    return found != system.mChannels.end() ? &found->second : nullptr;
}

// The scene's agent of that name, when it lives.
Agent* FindSceneAgent(Scene& scene, Symbol name)
{
    if (name == Symbol())
        return nullptr;
    SceneAgentInfo* info = scene.FindAgentInfo(name);
    return info != nullptr ? info->mpAgent.Get() : nullptr;
}

template <class Module>
Module* FindModule(Agent* agent)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<Module>() : nullptr;
}

SoundAmbienceInterface* FindAmbienceModule(Scene& scene)
{
    return FindModule<SoundAmbienceInterface>(FindSceneAgent(scene, scene.mAmbienceAgentName));
}

SoundMusicInterface* FindMusicModule(Scene& scene)
{
    return FindModule<SoundMusicInterface>(FindSceneAgent(scene, scene.mMusicAgentName));
}

// Still: inactive or stopped in time. Shown: the bottom scene, or one the bottom scene does not
// render below.
bool IsSceneStill(const Scene& scene)
{
    return !scene.IsActive() || scene.GetTimeScale() == 0.0f;
}

bool IsSceneShown(const Scene& scene, const Scene* bottom)
{
    return &scene == bottom || (bottom != nullptr && bottom->GetRenderOrder() >= scene.GetRenderOrder());
}

bool HasPendingRequest(const std::vector<SoundScenePendingRequest>& pending, Symbol name)
{
    return std::any_of(pending.begin(), pending.end(),
                       [name](const SoundScenePendingRequest& request) { return request.mSceneName == name; });
}

template <class Entry>
Entry* FindEntry(std::vector<Entry>& entries, Symbol name)
{
    for (Entry& entry : entries)
        if (entry.mSceneName == name)
            return &entry;
    return nullptr;
}

// The scene's entry, inserted before the first entry whose scene order is not less than the
// scene's when there is none (so the list stays sorted). Its index.
template <class Entry>
size_t FindOrInsertEntry(std::vector<Entry>& entries, Scene& scene)
{
    const Symbol name = SceneNameOf(scene);
    for (size_t index = 0; index < entries.size(); ++index)
        if (entries[index].mSceneName == name)
            return index;
    const int32_t order = scene.GetRenderOrder();
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [order](const Entry& entry) { return !(entry.mSceneOrder < order); });
    Entry entry;
    entry.mSceneName = name;
    entry.mSceneOrder = order;
    const auto inserted = entries.insert(at, entry);
    return static_cast<size_t>(inserted - entries.begin());
}

// New scenes (neither a request nor an entry) ask their module for what it wants now; playable
// requests join the pending list. Then every request of an open scene starts, and the list empties.
template <class Entry, class FindModuleOf, class ReferenceOf, class Start>
void ServeRequests(SoundSystem::Implementation& system, std::vector<Entry>& entries,
                   std::vector<SoundScenePendingRequest>& pending, FindModuleOf findModule, ReferenceOf referenceOf,
                   Start start)
{
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene != nullptr; scene = LinkedList<Scene>::Next(scene))
    {
        const Symbol name = SceneNameOf(*scene);
        if (HasPendingRequest(pending, name) || FindEntry(entries, name) != nullptr)
            continue;
        if (auto* module = findModule(*scene))
        {
            const SoundReference reference = referenceOf(*module);
            if (reference.IsPlayable())
                pending.push_back({name, reference});
        }
    }
    for (size_t index = 0; index < pending.size(); ++index)
        if (Scene* scene = FindOpenScene(pending[index].mSceneName))
            start(system, scene, pending[index].mReference);
    pending.clear();
}

ChannelUpdateContext UpdateContextOf(const SoundSystem::Implementation& system)
{
    return ChannelUpdateContext{system.mbMixerMode, system.mbEventMode, &system.mBuses, FrameTimer::GetTimeScale()};
}

// A new channel record under the next id, playing the playback.
ChannelState& NewChannel(SoundSystem::Implementation& system, ChannelPlayback* playback)
{
    const int32_t id = system.mNextChannelId++;
    ChannelState& channel = system.mChannels[id];
    channel.mId = id;
    channel.mpPlayback = playback;
    return channel;
}

// ---- Ambience ----------------------------------------------------------------------------------------

void RefreshAmbience(Scene& scene, ChannelState& channel)
{
    static const Symbol kAmbienceBus("/Ambience");
    ChannelPlayback* playback = channel.mpPlayback.Get();
    if (playback != nullptr)
        playback->mBus = kAmbienceBus;
    if (SoundAmbienceInterface* module = FindAmbienceModule(scene))
    {
        channel.SetVolume(module->mVolume);
        if (playback != nullptr)
            playback->mVolume = module->mVolume;
    }
}

// ---- Music ---------------------------------------------------------------------------------------------

// The music agent's float keys (its parents' among them, the interface modules' left out) become
// the channel's event parameters, read from the key records as the walk meets them: a refresh
// gathers no key list and looks no key up.
void RefreshMusic(SoundMusicEntry& entry, Scene& scene, ChannelState* channel)
{
    static const Symbol kMusicBus("/Music");
    ChannelPlayback* playback = channel != nullptr ? channel->mpPlayback.Get() : nullptr;
    if (playback != nullptr)
        playback->mBus = kMusicBus;
    Agent* agent = FindSceneAgent(scene, scene.mMusicAgentName);
    if (agent == nullptr)
        return;
    PropertySet* props = agent->GetAgentProps();
    if (channel != nullptr && props != nullptr)
    {
        MetaClassDescription* const floatType = GetMetaClassDescription<float>();
        ForEachKeyInfo(*props, true, [channel, floatType](PropertySet::KeyInfo& info) {
            if (info.mValue.GetType() != floatType || IsSoundInterfaceKey(info.mKeyName))
                return;
            if (const float* value = static_cast<const float*>(info.mValue.GetValuePtr()))
                channel->SetEventParameter(info.mKeyName, *value);
        });
    }
    SoundMusicInterface* module = FindModule<SoundMusicInterface>(agent);
    if (module == nullptr)
        return;
    if (channel != nullptr)
    {
        channel->SetVolume(module->mVolume);
        if (playback != nullptr)
            playback->mVolume = module->mVolume;
        channel->SetLooped(module->mbLooping);
    }
    entry.mFadeTime = module->mFadeTime;
    entry.mbDontDrift = module->mbDontDrift;
    if (PlaybackController* controller = entry.mpController.Get())
    {
        if (module->mbLooping)
            controller->mFlags.Set(PlaybackController::eController_TimeSyncDisabled |
                                   PlaybackController::eController_Looping);
        else
        {
            controller->mFlags.Clear(PlaybackController::eController_Looping);
            if (!entry.mbDetached)
                controller->mFlags.Clear(PlaybackController::eController_TimeSyncDisabled);
        }
    }
}

// The entry leaves its scene and plays on in real time.
void DetachMusicEntry(SoundMusicEntry& entry)
{
    if (entry.mpController)
        entry.mpController->mFlags.Set(PlaybackController::eController_TimeSyncDisabled);
    entry.mSceneName = Symbol();
    entry.mSceneOrder = -1;
    entry.mbDetached = true;
}

// The length a new music controller runs for: an event's as the audio thread knows it, a legacy
// file's as measured (the file then streams).
float MusicLength(const SoundReference& reference)
{
    if (reference.mKind == SoundReference::eKind_EventByName)
        return SoundSystem::QuerySoundEventLength(SoundSystem::Get(), reference.mEventName);
    auto* sound = reference.mKind == SoundReference::eKind_SoundData
                      ? static_cast<SoundData*>(reference.mhSound.GetObject())
                      : nullptr;
    if (sound == nullptr)
        return 0.0f;
    sound->SetPlaybackFlag(true);
    return sound->GetLength();
}
} // namespace

void UpdateSceneAmbienceAndMusic(SoundSystem::Implementation& system)
{
    UpdateAmbience(system);
    UpdateMusic(system);
}

void StartSceneAmbience(SoundSystem::Implementation& system, Scene* scene, const SoundReference& reference)
{
    if (scene == nullptr)
        return;
    std::vector<SoundAmbienceEntry>& entries = system.mAmbience.mEntries;
    SoundAmbienceEntry& entry = entries[FindOrInsertEntry(entries, *scene)];
    const bool oldPlayable = entry.mSound.IsPlayable();
    const bool newEmpty = !reference.IsPlayable();
    const bool same = entry.mSound == reference;
    if (entry.mChannelId != -1 && !(same && !newEmpty))
    {
        system.StopWithCoda(entry.mChannelId);
        entry.mChannelId = -1;
    }
    entry.mSound = reference;
    if (newEmpty || (oldPlayable && same))
        return;

    Ptr<ChannelPlayback> playback(new ChannelPlayback);
    playback->mReference = reference;
    playback->mbDirect = true;
    ChannelState& channel = NewChannel(system, playback.Get());
    channel.SetLooped(true);
    RefreshAmbience(*scene, channel);
    channel.UpdateFromPlayback(UpdateContextOf(system), false);
    channel.mDirty |= ChannelState::eDirty_New;
    entry.mChannelId = channel.mId;
}

void UpdateAmbience(SoundSystem::Implementation& system)
{
    Scene* const bottom = Scene::GetBottomScene();
    SoundAmbienceSystem& ambience = system.mAmbience;
    ServeRequests(
        system, ambience.mEntries, ambience.mPending, [](Scene& scene) { return FindAmbienceModule(scene); },
        [](SoundAmbienceInterface& module) { return module.GetAmbienceReference(); }, &StartSceneAmbience);
    for (SoundAmbienceEntry& entry : ambience.mEntries)
    {
        Scene* scene = FindOpenScene(entry.mSceneName);
        if (scene == nullptr)
        {
            system.StopWithCoda(entry.mChannelId);
            entry.mChannelId = -1;
            entry.mSound = SoundReference();
            continue;
        }
        if (ChannelState* channel = FindChannel(system, entry.mChannelId))
        {
            channel->SetPaused(IsSceneStill(*scene) || !IsSceneShown(*scene, bottom));
            RefreshAmbience(*scene, *channel);
        }
    }
    std::erase_if(ambience.mEntries, [&system](const SoundAmbienceEntry& entry) {
        return FindChannel(system, entry.mChannelId) == nullptr && FindOpenScene(entry.mSceneName) == nullptr;
    });
}

void StartSceneMusic(SoundSystem::Implementation& system, Scene* scene, const SoundReference& reference)
{
    if (scene == nullptr)
        return;
    std::vector<SoundMusicEntry>& entries = system.mMusic.mEntries;
    const size_t index = FindOrInsertEntry(entries, *scene);
    SoundMusicEntry& entry = entries[index];
    const bool oldPlayable = entry.mSound.IsPlayable();
    const bool newEmpty = !reference.IsPlayable();
    const bool same = entry.mSound == reference;
    if (entry.mChannelId != -1 && (!same || newEmpty))
    {
        RefreshMusic(entry, *scene, nullptr);
        StopMusicEntry(system, entry);
    }
    entry.mSound = reference;
    if (newEmpty || (oldPlayable && same))
        return;

    // A detached entry playing the same music is taken over without a break. The taken-over entry
    // keeps the detached flag it had, so the next music channel of any scene fades it out too.
    for (size_t other = 0; other < entries.size(); ++other)
    {
        SoundMusicEntry& detached = entries[other];
        if (other == index || detached.mSceneName != Symbol() || !detached.mpController ||
            !(detached.mSound == reference))
            continue;
        entry.mChannelId = detached.mChannelId;
        entry.mSound = detached.mSound;
        entry.mpController = detached.mpController;
        entry.mFadeTime = detached.mFadeTime;
        entry.mbDontDrift = detached.mbDontDrift;
        entry.mbDetached = detached.mbDetached;
        entry.mSceneName = SceneNameOf(*scene);
        entry.mSceneOrder = scene->GetRenderOrder();
        entry.mbDriftRequested = false;
        detached.mChannelId = -1;
        detached.mSound = SoundReference();
        if (ChannelState* channel = FindChannel(system, entry.mChannelId))
        {
            RefreshMusic(entry, *scene, channel);
            return;
        }
        entry.mChannelId = -1;
        break;
    }

    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return;
    Ptr<ChannelPlayback> playback(new ChannelPlayback);
    playback->mReference = reference;
    ChannelState& channel = NewChannel(system, playback.Get());
    RefreshMusic(entry, *scene, nullptr);
    entry.mpController = controller;
    controller->SetLength(MusicLength(reference));
    Symbol name = SceneNameOf(*scene);
    controller->SetName(name.Concat(" - Music"));
    controller->mFlags.Set(PlaybackController::eController_Drift);
    channel.mbMusic = true;
    playback->mpController = controller;
    if (entry.mFadeTime > 0.0f)
        controller->FadeIn(entry.mFadeTime, 0);
    else
        controller->Play();
    SoundSystem::AttachChannelID(controller.Get(), channel.mId);
    RefreshMusic(entry, *scene, &channel);
    channel.UpdateFromPlayback(UpdateContextOf(system), false);
    channel.mDirty |= ChannelState::eDirty_New;
    entry.mChannelId = channel.mId;
    entry.mbDetached = false;
    for (SoundMusicEntry& other : entries)
        if (other.mbDetached)
            StopMusicEntry(system, other);
}

namespace
{
// The music of a scene that is no longer open drifts on without a scene, or stops when it may not
// drift.
void LeaveClosedScene(SoundSystem::Implementation& system, SoundMusicEntry& entry)
{
    if (!entry.mbDontDrift)
    {
        entry.mSceneName = Symbol();
        entry.mSceneOrder = -1;
        entry.mbDetached = true;
    }
    else
    {
        StopMusicEntry(system, entry);
        entry.mSound = SoundReference();
    }
}
} // namespace

void UpdateMusic(SoundSystem::Implementation& system)
{
    Scene* const bottom = Scene::GetBottomScene();
    SoundMusicSystem& music = system.mMusic;
    // The music of scenes closed since the last pass leaves them before the requests are served: a
    // scene opened in place of another within one frame then takes over the same music instead of
    // starting it again beside the old channel, which would play on detached.
    for (SoundMusicEntry& entry : music.mEntries)
        if (FindOpenScene(entry.mSceneName) == nullptr)
            LeaveClosedScene(system, entry);
    ServeRequests(
        system, music.mEntries, music.mPending, [](Scene& scene) { return FindMusicModule(scene); },
        [](SoundMusicInterface& module) { return module.GetMusicReference(); }, &StartSceneMusic);
    for (SoundMusicEntry& entry : music.mEntries)
    {
        // Entries without an open scene left it above; serving requests opens or closes none.
        Scene* scene = FindOpenScene(entry.mSceneName);
        if (scene == nullptr)
            continue;
        ChannelState* channel = FindChannel(system, entry.mChannelId);
        if (channel == nullptr)
            continue;
        const bool still = IsSceneStill(*scene);
        const bool shown = IsSceneShown(*scene, bottom);
        PlaybackController* controller = channel->mpPlayback ? channel->mpPlayback->mpController.Get() : nullptr;
        if (controller == nullptr)
            channel->SetPaused(still || !shown);
        else if (shown)
        {
            if (still)
                controller->Pause();
            else if (controller->IsPaused())
                controller->Play();
        }
        else if (entry.mbDriftRequested || !entry.mbDontDrift)
            DetachMusicEntry(entry);
        else
            controller->Pause();
        RefreshMusic(entry, *scene, channel);
    }
    std::erase_if(music.mEntries, [&system](const SoundMusicEntry& entry) {
        return FindChannel(system, entry.mChannelId) == nullptr &&
               (entry.mSceneName == Symbol() || FindOpenScene(entry.mSceneName) == nullptr);
    });
}
