// The bodies of the particle entry arrays and their descriptions, included only by the
// instantiation units (ParticleBucketInstantiations*.cpp), each of which instantiates four masks
// with PARTICLE_ENTRY_ARRAY_INSTANTIATE.

#include "particles/ParticleEntryArray.h"

#include <cstdint>

#include "meta/ContainerOperationOrder.h"
#include "streams/ContainerSerialize.h"

template <int N>
bool ResizeParticleEntries(DCArray<ParticleEntryOf<N>>& entries, int32_t delta)
{
    if (delta == 0)
        return true;
    const int64_t capacity = static_cast<int64_t>(entries.mCapacity) + delta;
    if (capacity <= INT32_MAX && entries.AddCapacity(delta))
        return true;
    // No block: nothing is kept, so nothing is left that the array cannot hold.
    entries.Truncate(0);
    FreeArrayStorage(entries.mpStorage);
    entries.mpStorage = nullptr;
    entries.mCapacity = 0;
    return false;
}

template <int N>
int32_t DropStatelessParticleEntries(DCArray<ParticleEntryOf<N>>& entries)
{
    int32_t dropped = 0;
    for (int32_t i = 0; i < entries.mSize;)
    {
        if (entries.mpStorage[i].mpEmitterState)
        {
            ++i;
            continue;
        }
        entries.mpStorage[i] = entries.mpStorage[entries.mSize - 1];
        entries.RemoveLast();
        ++dropped;
    }
    return dropped;
}

// Operations 74 and 75 of an entry array: the count, then each entry through the entry type's own
// serialiser (the default one, which stores nothing for a type without members).
template <int N>
struct ParticleEntryArraySerialize
{
    using Entry = ParticleEntryOf<N>;
    using Array = DCArray<Entry>;

    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        Array& entries = *static_cast<Array*>(static_cast<ContainerInterface*>(pObj));
        int32_t count = entries.mSize;
        stream->SerializeSignedLong(&count);
        stream->BeginObject("DCArray", nullptr);
        stream->SetObjectAsArrayType();
        int32_t result = eMetaOp_Succeed;
        if (count >= 1)
        {
            MetaClassDescription* element = GetMetaClassDescription<Entry>();
            MetaOperation op = GetSerializeOperation(element);
            if (stream->IsWrite())
            {
                for (int32_t i = 0; i < entries.mSize && result == eMetaOp_Succeed; ++i)
                {
                    const int token = stream->BeginAnonObject(entries.mpStorage + i);
                    result = op(entries.mpStorage + i, element, nullptr, stream);
                    stream->EndAnonObject(token);
                }
            }
            else if (count > kMaxStoredParticleEntries ||
                     static_cast<int64_t>(entries.mCapacity) + count > INT32_MAX ||
                     !ResizeParticleEntries<N>(entries, count))
            {
                result = eMetaOp_OutOfMemory;
            }
            else
            {
                for (int32_t i = 0; i < count && result == eMetaOp_Succeed; ++i)
                {
                    const int token = stream->BeginAnonObject(nullptr);
                    Entry* slot = entries.AddDefault(); // room was made above: never null
                    result = op(slot, element, nullptr, stream);
                    stream->EndAnonObject(token);
                }
            }
        }
        stream->EndObject("DCArray");
        return result;
    }
};

template <int N>
void RegisterParticleEntryArray()
{
    using Array = DCArray<ParticleEntryOf<N>>;
    static MetaOperationDescription sOps[2];
    GetMetaClassDescription<ParticleEntryOf<N>>();
    MetaClassDescription* description = GetMetaClassDescription<Array>();
    sOps[0] = {eMetaOpId_Serialize, &ParticleEntryArraySerialize<N>::MetaOperation_Serialize, sOps[0].mpNext};
    sOps[1] = {eMetaOpId_SerializeComplete, &DCArraySerialize<ParticleEntryOf<N>>::MetaOperation_SerializeComplete,
               sOps[1].mpNext};
    AddOperationsBeforeOthers(description, sOps, 2);
}

#define PARTICLE_ENTRY_ARRAY_INSTANTIATE(N)                                                             \
    template class DCArray<ParticleEntryOf<N>>;                                                        \
    template struct MetaTypeDescriber<DCArray<ParticleEntryOf<N>>>;                                    \
    template bool ResizeParticleEntries<N>(DCArray<ParticleEntryOf<N>>&, int32_t);                     \
    template int32_t DropStatelessParticleEntries<N>(DCArray<ParticleEntryOf<N>>&);                    \
    template void RegisterParticleEntryArray<N>();
