// What the sound update asks a scene about its reverb and bus snapshots.

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/sound/SoundReverbInterface.h"
#include "sound/SoundEventName.h"

Handle<SoundReverbDefinition> Scene::GetReverbDefinition()
{
    // The active camera's own reverb wins while its resource can be had.
    if (const Camera* camera = GetCamera())
    {
        const Handle<SoundReverbDefinition>& own = camera->GetAudioReverbOverride();
        if (!own.IsEmpty() && own.GetObject() != nullptr)
            return own;
    }
    return mhReverbDefinition;
}

Handle<SoundBusSnapshot::SnapshotSuite> Scene::GetSnapshotSuite() const
{
    return mhSnapshotSuite;
}

namespace
{
// Where a class holding `base` (itself or through base classes) keeps it; -1 when it holds none.
int64_t OffsetOfBase(const MetaClassDescription* type, const MetaClassDescription* base, int depth = 0)
{
    if (type == base)
        return 0;
    if (type == nullptr || depth > 8)
        return -1;
    for (const MetaMemberDescription* m = type->mpFirstMember; m; m = m->mpNextMember)
    {
        if ((m->mFlags & MetaMemberDescription::eFlag_BaseClass) == 0)
            continue;
        const int64_t inner = OffsetOfBase(m->mpMemberDesc, base, depth + 1);
        if (inner >= 0)
            return m->mOffset + inner;
    }
    return -1;
}

// The two names of a sound event name held in a key, whichever kind of name the key holds. False
// when the key is missing or holds another type.
bool ReadSoundEventNameKey(PropertySet& props, const Symbol& key, Symbol& eventGuid, Symbol& eventDisplayName)
{
    PropertySet::KeyInfo* info = props.FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return false;
    const int64_t offset = OffsetOfBase(info->mValue.GetType(), GetMetaClassDescription<SoundEventNameBase>());
    if (offset < 0)
        return false;
    const auto* name =
        reinterpret_cast<const SoundEventNameBase*>(static_cast<const char*>(info->mValue.GetValuePtr()) + offset);
    eventGuid = name->mEventGuid;
    eventDisplayName = name->mEventDisplayName;
    return true;
}
} // namespace

SoundEventName<1> Scene::GetReverbSnapshot()
{
    // The active camera's own snapshot, when it names an event id.
    SoundEventName<1> snapshot;
    Camera* camera = GetCamera();
    Agent* agent = camera ? camera->GetAgent() : nullptr;
    PropertySet* props = agent ? agent->GetAgentProps() : nullptr;
    static const Symbol sOverrideKey("Audio Reverb Event Snapshot Override");
    if (props != nullptr &&
        ReadSoundEventNameKey(*props, sOverrideKey, snapshot.mEventGuid, snapshot.mEventDisplayName) &&
        !snapshot.mEventGuid.IsEmpty())
        return snapshot;
    // Else the reverb interface module of the scene's reverb agent.
    if (const SoundReverbInterface* module = SoundReverbInterface::Find(mReverbAgentName))
        return module->mSnapshot;
    return SoundEventName<1>();
}
