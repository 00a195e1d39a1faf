#include "sound/SoundReference.h"

#include "sound/SoundAmbience.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"

SoundReference SoundReference::FromHandle(const HandleBase& handle)
{
    SoundReference reference;
    const MetaClassDescription* type = handle.IsEmpty() ? nullptr : handle.GetTypeDescription();
    if (type == nullptr)
        return reference;
    struct KindOfType
    {
        const MetaClassDescription* type;
        int32_t kind;
    };
    const KindOfType kinds[] = {
        {GetMetaClassDescription<SoundData>(), eKind_SoundData},
        {GetMetaClassDescription<SoundEventData>(), eKind_EventData},
        {GetMetaClassDescription<SoundEventSnapshotData>(), eKind_EventSnapshotData},
        {GetMetaClassDescription<SoundAmbience::AmbienceDefinition>(), eKind_Ambience},
    };
    for (const KindOfType& row : kinds)
    {
        if (row.type == type)
        {
            reference.mhSound = handle;
            reference.mKind = row.kind;
            break;
        }
    }
    return reference;
}

SoundReference SoundReference::FromEventName(Symbol eventName, int32_t nameKind)
{
    SoundReference reference;
    reference.mEventName = eventName;
    reference.mEventNameKind = nameKind;
    reference.mKind = eventName.GetCRC() != 0 ? eKind_EventByName : eKind_None;
    return reference;
}

bool operator==(const SoundReference& a, const SoundReference& b)
{
    if (a.mKind != b.mKind)
        return false;
    if (a.mKind == SoundReference::eKind_EventByName)
        return a.mEventName == b.mEventName;
    return a.mhSound == b.mhSound;
}
