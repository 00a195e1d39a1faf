// The event emitter module: its keys, its hooks of the frame's step (the event or the legacy sound,
// the forwarded float keys), its module file and its description.

#include "scene/sound/SoundEventEmitterInstance.h"

#include <algorithm>
#include <cstring>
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

// The parameter pass runs every frame a forwarded key changes, over every key of the agent and its
// parents. The walk's order depends only on the key indexes of the sets it merges, taken in lookup
// order: while those hold the same entries (the same key CRCs with the same records), the walk
// answers the same records, so a pass compares the indexes with the copy kept here and merges them
// again only when something differs. The records' values and types are read on every pass.
struct SoundEventEmitterInstance::KeyWalkMemo
{
    // The key index of each set walked, one after the other, and how many entries each holds.
    std::vector<PropertySet::KeyEntry> mEntries;
    std::vector<size_t> mCounts;
    // What the walk answered, in key order, the emitter's own float keys left out, each with whether
    // its key is known to have the emitter's callback.
    struct Record
    {
        PropertySet::KeyInfo* mpInfo;
        bool mbWatched;
    };
    std::vector<Record> mRecords;

    bool Matches(PropertyKeyWalk::Cursors& walk)
    {
        const size_t count = walk.Count();
        if (count != mCounts.size())
            return false;
        const PropertyKeyWalk::Cursor* cursors = walk.Data();
        const PropertySet::KeyEntry* kept = mEntries.data();
        for (size_t i = 0; i < count; ++i)
        {
            const size_t entries = static_cast<size_t>(cursors[i].mpEnd - cursors[i].mpNext);
            if (entries != mCounts[i] || std::memcmp(kept, cursors[i].mpNext, entries * sizeof(*kept)) != 0)
                return false;
            kept += entries;
        }
        return true;
    }

    void Rebuild(PropertySet& props, PropertyKeyWalk::Cursors& walk)
    {
        mEntries.clear();
        mCounts.clear();
        const PropertyKeyWalk::Cursor* cursors = walk.Data();
        for (size_t i = 0; i < walk.Count(); ++i)
        {
            mEntries.insert(mEntries.end(), cursors[i].mpNext, cursors[i].mpEnd);
            mCounts.push_back(static_cast<size_t>(cursors[i].mpEnd - cursors[i].mpNext));
        }
        mRecords.clear();
        const EmitterOwnFloatKeys& own = OwnFloatKeys();
        ForEachKeyInfo(props, true, [&](PropertySet::KeyInfo& info) {
            const Symbol key = info.mKeyName;
            if (!(key == own.volume || key == own.minDistance || key == own.maxDistance))
                mRecords.push_back(Record{&info, false});
        });
    }
};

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
    if (mpKeyWalk == nullptr)
        mpKeyWalk = std::make_unique<KeyWalkMemo>();
    {
        PropertyKeyWalk::Cursors walk;
        PropertyKeyWalk::Collect(*props, true, walk);
        if (!mpKeyWalk->Matches(walk))
            mpKeyWalk->Rebuild(*props, walk);
    }
    MetaClassDescription* const floatType = GetMetaClassDescription<float>();
    // The keys come in ascending order, as the channel's parameters are kept: a cursor walks them
    // alongside, and a parameter already on the channel is overwritten where the cursor stands (what
    // SoundSystem::SetChannelEventParameter stores, without a search per key).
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
    std::vector<KeyWalkMemo::Record>& records = mpKeyWalk->mRecords;
    const size_t count = records.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The records lie apart in their pool: the ones a few keys ahead are asked for early.
        constexpr size_t kAhead = 4;
        if (i + kAhead < count)
            __builtin_prefetch(records[i + kAhead].mpInfo);
        KeyWalkMemo::Record& record = records[i];
        const PropertySet::KeyInfo& info = *record.mpInfo;
        if (info.mValue.GetType() != floatType)
            continue;
        const Symbol key = info.mKeyName;
        if (parameters != nullptr)
        {
            const float read = *static_cast<const float*>(info.mValue.GetValuePtr());
            if (next != parameters->end() && next->first == key)
                (next++)->second = read;
            else
                next = std::next(parameters->insert_or_assign(next, key, read));
        }
        if (!record.mbWatched)
            record.mbWatched = Watch(*props, key);
    }
}

bool Emitter::Watch(PropertySet& props, Symbol key)
{
    const auto watched = std::lower_bound(mWatchedKeys.begin(), mWatchedKeys.end(), key);
    if (watched != mWatchedKeys.end() && *watched == key)
        return true;
    // Adding a callback leaves the sets' key indexes as they are.
    FunctionBase* delegate = NewMethodDelegate<SoundEmitterBase>(this, &SoundEmitterBase::OnParametersChanged);
    if (delegate == nullptr || !props.AddKeyCallback(key, delegate))
        return false;
    mWatchedKeys.insert(watched, key);
    return true;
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
