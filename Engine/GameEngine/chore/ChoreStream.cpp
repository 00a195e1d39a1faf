#include "chore/ChoreStream.h"

#include <new>

#include "animation/Animation.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The stream flag a reader sets when it dropped data it could not keep.
constexpr uint32_t kChoreStreamChangedFlag = 0x1;
// Before version 2 a look-at resource stored an animation in place of its own data.
constexpr int32_t kLookAtDataVersion = 2;

int32_t SerializeChoreElement(MetaStream& stream, void* element, MetaClassDescription* type)
{
    const int token = stream.BeginAnonObject(element);
    const int32_t result =
        PerformMetaOperation(element, type, nullptr, eMetaOpId_Serialize, &MetaOperation_SerializeDefault, &stream);
    stream.EndAnonObject(token);
    return result;
}

// A type name of an embedded object: a Symbol, or (records of version 0) a String.
Symbol SerializeEmbeddedTypeName(MetaStream& stream, int32_t version, Symbol name)
{
    if (version == 0)
    {
        String text;
        stream.SerializeString(&text);
        return Symbol(text);
    }
    stream.SerializeSymbol(&name);
    return name;
}

int32_t WriteEmbeddedObject(MetaStream& stream, ChoreResource& resource)
{
    HandleObjectInfo* record = resource.mhObject.GetHandleObjectInfo();
    MetaClassDescription* type = record->GetType();
    if (type == nullptr)
        return eMetaOp_Fail;
    Symbol concrete = type->GetNameSymbol();
    Symbol declared = type->GetNameSymbol();
    SerializeEmbeddedTypeName(stream, resource.mVersion, concrete);
    SerializeEmbeddedTypeName(stream, resource.mVersion, declared);
    return MetaSerializeObject(&stream, record->GetObject(), type);
}

// Reads what an old look-at record stored (an animation) and drops it; the object keeps its defaults.
int32_t SkipLookAtAnimation(MetaStream& stream)
{
    Animation discarded;
    const int32_t result = MetaSerializeObject(&stream, &discarded, GetMetaClassDescription<Animation>());
    if (result == eMetaOp_Succeed)
        stream.SetStreamFlag(kChoreStreamChangedFlag);
    return result;
}

int32_t ReadEmbeddedObjectBody(MetaStream& stream, ChoreResource& resource)
{
    const Symbol concreteName = SerializeEmbeddedTypeName(stream, resource.mVersion, Symbol());
    const Symbol declaredName = SerializeEmbeddedTypeName(stream, resource.mVersion, Symbol());
    MetaClassDescription* concrete = FindMetaClassDescription(concreteName);
    MetaClassDescription* declared = FindMetaClassDescription(declaredName);
    if (concrete == nullptr || declared == nullptr)
        return RefuseDataWith(eMetaOp_Fail, "Chore", "embedded resource of an unknown type");
    void* object = concrete->New();
    if (object == nullptr)
        return eMetaOp_OutOfMemory;
    void* asDeclared = concrete == declared ? object : concrete->CastToBase(object, declared);
    if (asDeclared == nullptr)
    {
        concrete->Delete(object);
        return RefuseDataWith(eMetaOp_Fail, "Chore", "embedded %s is no %s", concrete->GetName().c_str(),
                              declared->GetName().c_str());
    }
    int32_t result;
    if (resource.mVersion < kLookAtDataVersion && concrete->GetName() == "Procedural_LookAt")
        result = SkipLookAtAnimation(stream);
    else
        result = MetaSerializeObject(&stream, object, concrete);
    if (result != eMetaOp_Succeed)
    {
        concrete->Delete(object);
        return result;
    }
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    HandleBase handle =
        table != nullptr ? table->CreateRecord(resource.mResName, asDeclared, declared, true) : HandleBase();
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr || record == HandleObjectInfo::GetSharedEmptyRecord())
    {
        concrete->Delete(object);
        return eMetaOp_OutOfMemory;
    }
    if (resource.mFlags.Test(ChoreResource::eFlag_Cut))
        resource.SetEmbeddedResourceChore(asDeclared, declared, record);
    resource.mhObject = handle;
    record->ModifyLockCount(1);
    record->SetNonPurgable(true);
    return eMetaOp_Succeed;
}

int32_t ReadEmbeddedObject(MetaStream& stream, ChoreResource& resource)
{
    // Embedded chores can hold embedded chores: the stream's nesting bound ends a chain that the
    // data would otherwise let run as deep as its bytes allow.
    if (!stream.EnterNesting())
        return RefuseDataWith(eMetaOp_Fail, "Chore", "embedded resources nested too deeply");
    const int32_t result = ReadEmbeddedObjectBody(stream, resource);
    stream.LeaveNesting();
    if (result != eMetaOp_Succeed)
        resource.mhObject.Clear();
    return result;
}

// Room for `count` more elements; false when it cannot be had.
template <class T>
bool ReserveChoreList(DCArray<Ptr<T>>& list, int32_t count)
{
    const int32_t missing = count - (list.mCapacity - list.GetSize());
    return missing <= 0 || list.AddCapacity(missing);
}

// Counts read from the data: never negative, and never more records than the bytes left can hold.
int32_t CheckChoreCount(MetaStream& stream, int32_t count, uint32_t minBytes, const char* what)
{
    if (count < 0)
        return RefuseDataWith(eMetaOp_Fail, "Chore", "negative %s count %d", what, count);
    if (!stream.CountFits(count, minBytes))
        return RefuseDataWith(eMetaOp_Fail, "Chore", "%d %s records do not fit in the bytes left", count, what);
    return eMetaOp_Succeed;
}

// Reads (a new element per record, owned by the list, its chore set first) or writes the records
// of one of the chore's lists.
template <class T>
int32_t SerializeChoreList(MetaStream& stream, Chore& chore, DCArray<Ptr<T>>& list, int32_t count, uint32_t minBytes,
                           const char* what)
{
    const bool reading = !stream.IsWrite();
    if (reading)
    {
        const int32_t checked = CheckChoreCount(stream, count, minBytes, what);
        if (checked != eMetaOp_Succeed)
            return checked;
        if (!ReserveChoreList(list, count))
            return eMetaOp_OutOfMemory;
    }
    MetaClassDescription* type = GetMetaClassDescription<T>();
    for (int32_t i = 0; i < count; ++i)
    {
        T* element = reading ? new (std::nothrow) T() : list[i].Get();
        if (reading && (element == nullptr || list.Push(Ptr<T>(element)) == nullptr))
        {
            delete element;
            return eMetaOp_OutOfMemory;
        }
        element->mpChore = &chore;
        const int32_t result = SerializeChoreElement(stream, element, type);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

// Agent resource indices must name a resource of the chore; others are dropped with one line.
void DropInvalidAgentIndices(Chore& chore)
{
    int32_t dropped = 0;
    for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
    {
        ChoreAgent& agent = *chore.GetAgent(a);
        int32_t kept = 0;
        for (int32_t i = 0; i < agent.mResources.GetSize(); ++i)
        {
            const int32_t index = agent.mResources[i];
            if (index >= 0 && index < chore.mNumResources)
                agent.mResources[kept++] = index;
            else
                ++dropped;
        }
        agent.mResources.Truncate(kept);
    }
    if (dropped > 0)
        EngineLog(LogLevel::Ordinary, "Chore", "chore \"%s\": dropped %d agent resource indices outside [0, %d)\n",
                  chore.mName.c_str(), dropped, chore.mNumResources);
}
} // namespace

int32_t ChoreStream::SerializeResource(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    auto* resource = static_cast<ChoreResource*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (resource == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (stream->IsWrite())
    {
        resource->mVersion = ChoreResource::kWrittenVersion;
        HandleObjectInfo* record = resource->mhObject.GetHandleObjectInfo();
        if (resource->mbEmbedded && (record == nullptr || record->GetObject() == nullptr))
            resource->mbEmbedded = false;
    }
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    if (resource->mbEmbedded)
    {
        const int32_t embedded =
            stream->IsWrite() ? WriteEmbeddedObject(*stream, *resource) : ReadEmbeddedObject(*stream, *resource);
        if (embedded != eMetaOp_Succeed)
            return embedded;
    }
    if (!stream->IsWrite() && resource->mbIsAgentResource)
        resource->mhObject.Clear();
    return eMetaOp_Succeed;
}

int32_t ChoreStream::SerializeChore(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                    void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    if (chore == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    const int32_t result = SerializeChoreParts(*chore, pType, pMember, *static_cast<MetaStream*>(pUserData));
    // Whatever a failed read left, the counts describe the lists.
    chore->mNumResources = chore->mResources.GetSize();
    chore->mNumAgents = chore->mAgents.GetSize();
    return result;
}

int32_t ChoreStream::SerializeChoreParts(Chore& chore, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                         MetaStream& stream)
{
    const bool reading = !stream.IsWrite();
    if (!reading)
    {
        chore.mNumResources = chore.mResources.GetSize();
        chore.mNumAgents = chore.mAgents.GetSize();
    }
    int32_t result = MetaOperation_SerializeDefault(&chore, pType, pMember, &stream);
    if (result != eMetaOp_Succeed)
        return result;
    result = SerializeChoreList(stream, chore, chore.mResources, chore.mNumResources, kMinResourceBytes, "resource");
    if (reading)
    {
        for (int32_t i = 0; i < chore.GetNumResources(); ++i)
        {
            if (chore.mResources[i]->mFlags.Test(ChoreResource::eFlag_Cut))
                chore.mCuts.Push(chore.mResources[i]);
        }
    }
    if (result != eMetaOp_Succeed)
        return result;

    if (reading && !chore.mFlags.Test(Chore::eFlag_SkipClipLinking | Chore::eFlag_IsCut))
    {
        Chore::LinkClipResources(chore);
        for (int32_t c = 0; c < chore.GetNumCuts(); ++c)
        {
            Chore* cut = chore.GetCutChore(c);
            if (cut != nullptr && cut != &chore)
                Chore::LinkClipResources(*cut);
        }
    }

    result = SerializeChoreList(stream, chore, chore.mAgents, chore.mNumAgents, kMinAgentBytes, "agent");
    if (result == eMetaOp_Succeed && reading)
        DropInvalidAgentIndices(chore);
    return result;
}
