#pragma once

// Shared helpers of the chore tests: chores listed in the object cache under a name, embedded
// objects in records of their own, agent index lists as vectors, stream round trips and checksums.

#include <vector>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "support/MetaStreamTestSupport.h"

// A chore owned by the test and found by its name (as a loaded resource is) while the holder lives.
struct ListedChore
{
    explicit ListedChore(const char* name)
    {
        chore.mName = name;
        handle = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), &chore, GetMetaClassDescription<Chore>());
        if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        {
            record->AddFlags(HandleObjectInfo::eFlag_ExternalObject);
            record->SetNonPurgable(true);
        }
    }
    ~ListedChore()
    {
        if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        {
            record->SetNonPurgable(false);
            record->SetObject(nullptr);
        }
    }
    ListedChore(const ListedChore&) = delete;
    ListedChore& operator=(const ListedChore&) = delete;

    Chore chore;
    HandleBase handle;
};

// A handle on a new unlisted record that owns a new object of T (what an embedded resource holds).
template <class T>
HandleBase NewOwnedRecord(const char* name, T** ppObject = nullptr)
{
    T* object = new T();
    if (ppObject != nullptr)
        *ppObject = object;
    return HandleObjectInfoTable::Get()->CreateRecord(Symbol(name), object, GetMetaClassDescription<T>(), true);
}

inline std::vector<int32_t> ChoreAgentIndices(const ChoreAgent& agent)
{
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < agent.GetNumResources(); ++i)
        indices.push_back(agent.GetResourceIndex(i));
    return indices;
}

inline Bytes WriteChore(Chore& chore, int32_t* pResult = nullptr)
{
    return WriteObject(chore, pResult);
}

inline int32_t ReadChore(const Bytes& bytes, Chore& chore)
{
    return ReadObject(bytes, chore);
}

inline uint32_t ChoreStateCrc(Chore& chore)
{
    MetaOperationStateCrc crc;
    PerformMetaOperation(&chore, GetMetaClassDescription<Chore>(), nullptr, eMetaOpId_StateCrc, nullptr, &crc);
    return crc.mCrc;
}
