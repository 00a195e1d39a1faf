#pragma once

// The part of the reflection layer that the core containers use today: the type description
// record, its operation list, the operation ids and result codes, and the per-type getter.
//
// Descriptions are recognised by address: GetMetaClassDescription<T>() answers the one
// description of T for the whole program. Names, members and object functions are filled in by
// the type registration that builds on this header; until a type registers operations, callers
// run each operation's default.

#include <cstdint>

class MetaClassDescription;
class MetaMemberDescription;

// Every meta operation: (object, its description, member description or null, user data).
typedef int32_t (*MetaOperation)(void* pObj, MetaClassDescription* pObjDescription,
                                 MetaMemberDescription* pContextDescription, void* pUserData);

// Results answered by meta operations. Element operations may pass other values back unchanged.
enum MetaOpResult : int32_t
{
    eMetaOp_Fail = 0,
    eMetaOp_Succeed = 1,
    eMetaOp_Skipped = 2,     // nothing to do for this value
    eMetaOp_OutOfMemory = 3, // storage for elements could not be allocated while reading
};

// Operation ids used by the core runtime and the containers.
enum MetaOperationId : int32_t
{
    eMetaOpId_ConvertFrom = 6,
    eMetaOpId_Equivalence = 9,
    eMetaOpId_FromString = 10,
    eMetaOpId_StateCrc = 15,
    eMetaOpId_ScriptLock = 18,
    eMetaOpId_ScriptUnlock = 19,
    eMetaOpId_ToString = 23,
    eMetaOpId_CollectObjects = 28,
    eMetaOpId_PreloadReferences = 54,
    eMetaOpId_Serialize = 74,
    eMetaOpId_SerializeComplete = 75,
};

// One registered operation of a type.
struct MetaOperationDescription
{
    int32_t id = 0;
    MetaOperation mpOpFn = nullptr;
    MetaOperationDescription* mpNext = nullptr;
};

class MetaClassDescription
{
public:
    enum : int32_t
    {
        eFlag_NotSerialised = 0x1,
        eFlag_Container = 0x100,
        eFlag_RuntimeCreated = 0x400,
        eFlag_NoStateCrc = 0x2000,
        eFlag_Initialised = 0x20000000,
    };

    // The function registered for `id`, or null (the caller then runs the operation's default).
    MetaOperation GetOperation(int32_t id) const;

    // Adds `pOp` at the head of the list. When an operation with that id is already registered the
    // first registration wins: that record is answered and nothing is added; otherwise null.
    MetaOperationDescription* AddOperation(MetaOperationDescription* pOp);

    const char* mpTypeInfoName = nullptr;
    int32_t mFlags = 0;
    int32_t mClassSize = 0;
    MetaMemberDescription* mpFirstMember = nullptr;
    MetaOperationDescription* mMetaOperationsList = nullptr;
    MetaClassDescription* mpNext = nullptr;
    void** mpVTable = nullptr;
};

// The one description of T. Built on first use (thread-safe), never destroyed before exit.
template <class T>
MetaClassDescription* GetMetaClassDescription()
{
    static MetaClassDescription sDescription = [] {
        MetaClassDescription d;
        d.mClassSize = static_cast<int32_t>(sizeof(T));
        d.mFlags = MetaClassDescription::eFlag_Initialised;
        return d;
    }();
    return &sDescription;
}
