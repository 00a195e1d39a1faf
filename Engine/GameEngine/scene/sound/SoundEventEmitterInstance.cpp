// The event emitter module: its keys, its hooks of the frame's step (the event or the legacy sound,
// the forwarded float keys), its module file and its description.

#include "scene/sound/SoundEventEmitterInstance.h"

#include <iterator>
#include <map>

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertyKeyWalk.h"
#include "scene/sound/SoundGenericPlaybackModule.inl"
#include "scene/sound/SoundModuleSetup.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundData.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundSystemImplementation.h"

template class SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>;

namespace
{
using SoundEmitterBase = SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>;
using Emitter = SoundEventEmitterInstance;
namespace Keys = SoundModuleKeys;

// The emitter's own float keys, which are never sent as event parameters.
struct EmitterOwnFloatKeys
{
    Symbol volume{Keys::kSoundEventEmitter[6].mpKey};
    Symbol minDistance{Keys::kSoundEventEmitter[4].mpKey};
    Symbol maxDistance{Keys::kSoundEventEmitter[5].mpKey};
};
const EmitterOwnFloatKeys& OwnFloatKeys()
{
    static const EmitterOwnFloatKeys sKeys;
    return sKeys;
}
} // namespace

const Emitter::KeyBinding Emitter::kKeyBindings[10] = {
    {&Keys::kSoundEventEmitter[0], &StoreSoundModuleEventName<Emitter, &Emitter::mEvent, 0>},
    {&Keys::kSoundEventEmitter[1], &StoreSoundModuleHandle<Emitter, &Emitter::mhLegacySound, SoundData>},
    {&Keys::kSoundEventEmitter[2], &StoreSoundModuleBool<Emitter, &Emitter::mbLegacy3d>},
    {&Keys::kSoundEventEmitter[3], &StoreSoundModuleBool<Emitter, &Emitter::mbLegacyStream>},
    {&Keys::kSoundEventEmitter[4], &StoreSoundModuleFloat<Emitter, &Emitter::mMinDistance>},
    {&Keys::kSoundEventEmitter[5], &StoreSoundModuleFloat<Emitter, &Emitter::mMaxDistance>},
    {&Keys::kSoundEventEmitter[6], &StoreSoundModuleFloat<Emitter, &SoundEmitterBase::mVolume>},
    {&Keys::kSoundEventEmitter[7], &StoreSoundModuleBool<Emitter, &SoundEmitterBase::mbLoop>},
    {&Keys::kSoundEventEmitter[8], &StoreSoundModuleBool<Emitter, &SoundEmitterBase::mbPlay>},
    {&Keys::kSoundEventEmitter[9], &StoreSoundModuleNothing<Emitter>},
};

Emitter::SoundEventEmitterInstance(Agent* agent) : SoundEmitterBase(agent)
{
    BindKeys();
}

Emitter::~SoundEventEmitterInstance()
{
    Release();
}

void Emitter::BuildSoundReference(SoundReference& reference)
{
    reference.mEventName = Symbol();
    if (!mEvent.mEventGuid.IsEmpty())
    {
        reference.mhSound = FindOrCreateSoundEventData(mEvent.mEventGuid);
        reference.mKind = SoundReference::eKind_EventData;
        return;
    }
    if (SoundData* sound = mhLegacySound.GetObject())
        sound->SetPlaybackFlag(mbLegacyStream);
    reference.mhSound = mhLegacySound;
    reference.mKind = SoundReference::eKind_SoundData;
}

void Emitter::PreparePlayParameters(SoundPlayParameters& parameters)
{
    if (mEvent.mEventGuid.IsEmpty() && mhLegacySound.GetObject() != nullptr)
        parameters.mb3D = mbLegacy3d;
}

void Emitter::ApplyChannelParameters(SoundSystem* system, const SoundModulePlaying& playing)
{
    ForwardFloatProperties(system, playing.mChannelId);
    SoundSystem::SetChannel3dDistances(system, playing.mChannelId, mMinDistance, mMaxDistance);
}

void Emitter::ForwardFloatProperties(SoundSystem* system, int32_t channelId)
{
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    const EmitterOwnFloatKeys& own = OwnFloatKeys();
    MetaClassDescription* const floatType = GetMetaClassDescription<float>();
    // The keys come in ascending order, as the watched list and the channel's parameters are kept:
    // a cursor walks the list alongside, and each parameter is stored where the one before it went
    // (what SoundSystem::SetChannelEventParameter stores, without a search of the map per key).
    size_t watched = 0;
    std::map<Symbol, float>* parameters = nullptr;
    if (SoundSystem::Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr)
    {
        const auto playing = impl->mPlaybacks.find(channelId);
        if (playing != impl->mPlaybacks.end() && playing->second.mpPlayback)
            parameters = &playing->second.mpPlayback->mEventParameterValues;
    }
    std::map<Symbol, float>::iterator next;
    if (parameters != nullptr)
        next = parameters->begin();
    ForEachKeyInfo(*props, true, [&](PropertySet::KeyInfo& info) {
        if (info.mValue.GetType() != floatType)
            return;
        const Symbol key = info.mKeyName;
        if (key == own.volume || key == own.minDistance || key == own.maxDistance)
            return;
        const float* value = static_cast<const float*>(info.mValue.GetValuePtr());
        if (parameters != nullptr)
            next = std::next(parameters->insert_or_assign(next, key, value != nullptr ? *value : 0.0f));

        while (watched < mWatchedKeys.size() && mWatchedKeys[watched] < key)
            ++watched;
        if (watched < mWatchedKeys.size() && mWatchedKeys[watched] == key)
            return;
        FunctionBase* delegate = NewMethodDelegate<SoundEmitterBase>(this, &SoundEmitterBase::OnParametersChanged);
        if (delegate != nullptr && props->AddKeyCallback(key, delegate))
            mWatchedKeys.insert(mWatchedKeys.begin() + static_cast<ptrdiff_t>(watched), key);
    });
}

bool Emitter::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, Keys::kSoundEventEmitter);
    return WritePropertySetToLocation(location,
                                      String(GetModulePropertyFileRow(ModuleId::SoundEventEmitter).mpFileName), module);
}

void Emitter::SetupModule(Agent* agent)
{
    AddSoundModuleInstance<Emitter>(agent, ModuleId::SoundEventEmitter);
}

namespace
{
void DescribeSoundEventEmitterInstance(MetaClassDescription* d)
{
    BeginDescription<SoundEventEmitterInstance>(d, "SoundEventEmitterInstance");
}
} // namespace

META_DESCRIPTION_GETTER(SoundEventEmitterInstance, &DescribeSoundEventEmitterInstance)
