#pragma once

// The definitions of SoundGenericPlaybackModuleInstance<T>, included by the unit of each module
// class (which instantiates the template for its class), and the store functions its key bindings
// are made of.

#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/sound/SoundGenericPlaybackModule.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundEventName.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundReference.h"
#include "sound/SoundSystem.h"

// ---- Store functions of the key bindings ----------------------------------------------------------
// Each reads the row's key through the set's parents; a value of another type, or none, reads as
// the row's default. True when the stored field changed.

// Floats change only by ordered inequality, so a NaN never counts as a change.
template <class T, auto Field>
bool StoreSoundModuleFloat(T& instance, PropertySet& props, const SoundModuleKeyRow& row)
{
    const float* value = props.GetKeyValue<float>(Symbol(row.mpKey));
    const float read = value != nullptr ? *value : row.mDefault;
    float& field = instance.*Field;
    if (!(read < field || read > field))
        return false;
    field = read;
    return true;
}

template <class T, auto Field>
bool StoreSoundModuleBool(T& instance, PropertySet& props, const SoundModuleKeyRow& row)
{
    const bool* value = props.GetKeyValue<bool>(Symbol(row.mpKey));
    const bool read = value != nullptr ? *value : row.mDefault != 0.0f;
    bool& field = instance.*Field;
    if (read == field)
        return false;
    field = read;
    return true;
}

// Handles compare as handles (the same resource record).
template <class T, auto Field, class Resource>
bool StoreSoundModuleHandle(T& instance, PropertySet& props, const SoundModuleKeyRow& row)
{
    const Handle<Resource>* value = props.GetKeyValue<Handle<Resource>>(Symbol(row.mpKey));
    Handle<Resource>& field = instance.*Field;
    const Handle<Resource> read = value != nullptr ? *value : Handle<Resource>();
    if (read == field)
        return false;
    field = read;
    return true;
}

// Event names change when their ids differ; both symbols are copied.
template <class T, auto Field, int Kind>
bool StoreSoundModuleEventName(T& instance, PropertySet& props, const SoundModuleKeyRow& row)
{
    const SoundEventName<Kind>* value = props.GetKeyValue<SoundEventName<Kind>>(Symbol(row.mpKey));
    const SoundEventName<Kind> read = value != nullptr ? *value : SoundEventName<Kind>();
    SoundEventName<Kind>& field = instance.*Field;
    const bool changed = !(read.mEventGuid == field.mEventGuid);
    field.TakeNames(read);
    return changed;
}

// A key that is stored nowhere.
template <class T>
bool StoreSoundModuleNothing(T&, PropertySet&, const SoundModuleKeyRow&)
{
    return false;
}

// ---- The instance ------------------------------------------------------------------------------------

template <class T>
SoundGenericPlaybackModuleInstance<T>::SoundGenericPlaybackModuleInstance(Agent* agent) : mpAgent(agent)
{
    MarkDirty(eDirty_Sound);
}

template <class T>
PropertySet* SoundGenericPlaybackModuleInstance<T>::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::MarkDirty(int32_t level)
{
    if (mDirtyLevel >= level)
        return;
    if (!mbInDirtyList)
    {
        mpDirtyPrev = sDirtyList.mpTail;
        mpDirtyNext = nullptr;
        if (sDirtyList.mpTail != nullptr)
            sDirtyList.mpTail->mpDirtyNext = this;
        else
            sDirtyList.mpHead = this;
        sDirtyList.mpTail = this;
        ++sDirtyList.mCount;
        mbInDirtyList = true;
    }
    mDirtyLevel = level;
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::Unlink()
{
    if (!mbInDirtyList)
        return;
    if (mpDirtyPrev != nullptr)
        mpDirtyPrev->mpDirtyNext = mpDirtyNext;
    else
        sDirtyList.mpHead = mpDirtyNext;
    if (mpDirtyNext != nullptr)
        mpDirtyNext->mpDirtyPrev = mpDirtyPrev;
    else
        sDirtyList.mpTail = mpDirtyPrev;
    mpDirtyPrev = nullptr;
    mpDirtyNext = nullptr;
    --sDirtyList.mCount;
    mbInDirtyList = false;
}

template <class T>
template <size_t I>
void SoundGenericPlaybackModuleInstance<T>::OnKeyChanged()
{
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    const KeyBinding& binding = T::kKeyBindings[I];
    if (binding.mpStore(static_cast<T&>(*this), *props, *binding.mpRow) && binding.mpRow->mDirtyLevel > 0)
        MarkDirty(binding.mpRow->mDirtyLevel);
}

template <class T>
template <size_t... I>
void SoundGenericPlaybackModuleInstance<T>::AddKeyCallbacks(PropertySet& props, std::index_sequence<I...>)
{
    (
        [&] {
            if (FunctionBase* delegate = NewMethodDelegate<Base>(this, &Base::template OnKeyChanged<I>))
                props.AddKeyCallback(Symbol(T::kKeyBindings[I].mpRow->mpKey), delegate);
        }(),
        ...);
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::BindKeys()
{
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    AddKeyCallbacks(*props, std::make_index_sequence<std::size(T::kKeyBindings)>());
    props->CallAllCallbacks(static_cast<const void*>(this));
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::StopAll()
{
    // Taken first: ending a controller may reach this instance again.
    std::vector<SoundModulePlaying> playing;
    playing.swap(mPlaying);
    for (SoundModulePlaying& entry : playing)
    {
        if (!entry.mpController)
            continue;
        entry.mpController->mFlags.Set(PlaybackController::eController_EndReached);
        entry.mpController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
    }
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::OnPlaybackStopped(PlaybackController* controller)
{
    for (auto entry = mPlaying.begin(); entry != mPlaying.end(); ++entry)
    {
        if (entry->mpController.Get() == controller || !entry->mpController)
        {
            mPlaying.erase(entry);
            break;
        }
    }
    // A controller played again must not call an instance that may be gone by then.
    if (controller != nullptr)
        controller->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::Release()
{
    if (PropertySet* props = GetAgentProps())
        props->RemoveAllCallbacks(this, Symbol());
    StopAll();
    mDirtyLevel = eDirty_Clean;
    Unlink();
    mpAgent = nullptr;
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::Start(SoundSystem* system)
{
    T& self = static_cast<T&>(*this);
    SoundReference reference;
    self.BuildSoundReference(reference);
    if (!reference.IsPlayable())
        return;
    SoundPlayParameters parameters;
    if (mpAgent != nullptr)
    {
        parameters.mTarget.mpAgent = mpAgent;
        if (Scene* scene = mpAgent->GetScene())
        {
            parameters.mTarget.mpScene = scene;
            parameters.mTarget.mpSceneID = scene;
        }
    }
    parameters.mContribution = mVolume;
    parameters.mControllerFlags = PlaybackController::eController_TimeSyncDisabled;
    parameters.mbLoop = mbLoop;
    parameters.mbStart = true;
    parameters.mFadeInTime = 0.0f;
    self.PreparePlayParameters(parameters);
    SoundPlayResult result = SoundSystem::Play(system, reference.mhSound, parameters);
    if (!result.mpController)
        return;
    if (FunctionBase* delegate =
            NewMethodDelegate<Base, PlaybackController*>(this, &Base::OnPlaybackStopped))
        if (!result.mpController->GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
    mPlaying.push_back({result.mpController, result.mChannelId});
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::Update(SoundSystem* system)
{
    int32_t level = mDirtyLevel;
    if (level >= eDirty_Sound)
    {
        StopAll();
        level = eDirty_PlayState;
    }
    if (level == eDirty_PlayState)
    {
        // A one-shot may overlap the one still playing; a loop is replaced.
        if (mbLoop || !mbPlay)
            StopAll();
        if (mbPlay)
            Start(system);
    }
    T& self = static_cast<T&>(*this);
    for (size_t index = 0; index < mPlaying.size(); ++index)
    {
        const SoundModulePlaying entry = mPlaying[index];
        self.ApplyChannelParameters(system, entry);
        if (!entry.mpController)
            continue;
        entry.mpController->SetContribution(mVolume);
        if (mbLoop)
            entry.mpController->mFlags.Set(PlaybackController::eController_Looping);
        else
            entry.mpController->mFlags.Clear(PlaybackController::eController_Looping);
    }
    mDirtyLevel = eDirty_Clean;
    Unlink();
}

template <class T>
void SoundGenericPlaybackModuleInstance<T>::UpdateDirtyInstances()
{
    SoundSystem* system = SoundSystem::Get();
    Base* next = nullptr;
    for (Base* instance = sDirtyList.mpHead; instance != nullptr; instance = next)
    {
        next = instance->mpDirtyNext;
        if (instance->mDirtyLevel == eDirty_Clean)
        {
            instance->Unlink();
            continue;
        }
        if (!SoundSystem::IsReadyForPlayback(system))
            continue;
        instance->Update(system);
    }
}
