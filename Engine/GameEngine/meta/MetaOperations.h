#pragma once

// Meta operations: how generic code runs a numbered operation on a described value, the user-data
// records of the general-purpose operations and the engine defaults, run when a type registers no
// function for an id.
//
// Every caller asks the description for the id's function first; without one it runs the id's
// default, or takes result 2 (not handled) where there is none (PerformMetaOperation).

#include <cstdint>

#include "meta/MetaFwd.h"

class MetaStream;

// User data of MetaOperation_Equivalence (eMetaOpId_Equivalence): the operation writes mbEqual.
struct MetaOperationEquivalence
{
    bool mbEqual = false;
    void* mpOther = nullptr; // the second object, of the same type
};

// User data of MetaOperation_StateCrc (eMetaOpId_StateCrc): the running standard CRC-32, continued
// in place.
struct MetaOperationStateCrc
{
    uint32_t mCrc = 0;
    bool mbTrace = false; // the default writes the class names it handles to the console
};

// User data of MetaOperation_ConvertFrom (eMetaOpId_ConvertFrom): the source value and its
// description.
struct MetaOperationConvertFrom
{
    void* mpFrom = nullptr;
    MetaClassDescription* mpFromDescription = nullptr;
};

// User data of MetaOperation_PreloadReferences (eMetaOpId_PreloadReferences).
struct MetaOperationPreloadReferences
{
    float mPriority = 0.0f;
};

// User data of MetaOperation_CollectObjects (eMetaOpId_CollectObjects).
struct MetaOperationCollectObjects
{
    void** mppObjects = nullptr; // result array of object pointers (heap block)
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    MetaClassDescription* mpWanted = nullptr;
    uint32_t mFlags = 0; // 0x2: also accept types derived from mpWanted

    enum : uint32_t
    {
        eFlag_AcceptDerived = 0x2,
    };
    // Frees the result array.
    void Release();
};

// Runs operation `id` of pDescription on pObj: the registered function, else pDefault, else 2.
int32_t PerformMetaOperation(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                             int32_t id, MetaOperation pDefault, void* pUserData);

// For each member in declaration order, at the member's address: the member type's function for
// id (a record with a null function counts as none), else the fallback, else result 2. 1 when
// every call answered non-zero, else 0; every member is visited.
int32_t MetaOperation_RunOnMembers(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                                   int32_t id, MetaOperation pFallback, void* pUserData);

// Operation eMetaOpId_Serialize (the type's function or the serialise default), then, only when
// that answered 1, operation eMetaOpId_SerializeComplete on the same stream. Answers the last
// result.
int32_t MetaSerializeObject(MetaStream* pStream, void* pObj, MetaClassDescription* pDescription);
// The stream layer installs the defaults of eMetaOpId_Serialize and eMetaOpId_SerializeComplete
// (member-wise serialisation) when it starts; until then a type without its own eMetaOpId_Serialize
// answers 2.
void SetMetaSerializeDefaults(MetaOperation serializeDefault, MetaOperation serializeCompleteDefault);

// The memory an object keeps, as the object cache counts it: operation eMetaOpId_GetMemorySize with
// an answer starting at 0, or the default (0) when the type registers none.
int32_t MetaGetMemorySize(void* pObj, MetaClassDescription* pDescription);

// --- Defaults -------------------------------------------------------------------------------------

// eMetaOpId_StateCrc: folds the members (skipping those marked 0x2000 or typed with class flag
// 0x2000); a class with flag 0x2000 (or reached through a member with it) answers 1 and folds
// nothing.
MetaOperationFn MetaOperation_StateCrc_Default;
// eMetaOpId_Equivalence: a member-less class compares its class-size bytes; otherwise member by
// member, stopping at the first difference. Callers read only the flag.
MetaOperationFn MetaOperation_Equivalence_Default;
// eMetaOpId_ConvertFrom: containers element by element, bool from int32, float into vectors, Color
// and ColorHDR; 0 and the destination unchanged for any other pair.
MetaOperationFn MetaOperation_ConvertFrom_Default;
// eMetaOpId_ToString: writes nothing (the String stays as the caller left it) and answers 0.
MetaOperationFn MetaOperation_ToString_Default;
// eMetaOpId_FromString: answers 0, object unchanged.
MetaOperationFn MetaOperation_FromString_Default;
// eMetaOpId_CreateAnimMixer: answers 0, no mixer.
MetaOperationFn MetaOperation_CreateAnimMixer_Default;
// eMetaOpId_PreloadReferences: does nothing and answers 2.
MetaOperationFn MetaOperation_PreloadReferences_Default;
// eMetaOpId_GetLength: writes 0.0 into the float user data and answers 0.
MetaOperationFn MetaOperation_GetLength_Default;
// eMetaOpId_GetMemorySize: writes 0 into the int32 user data and answers 1.
MetaOperationFn MetaOperation_GetMemorySize_Default;
// eMetaOpId_GetName: writes "QX Object" into the String user data and answers 0.
MetaOperationFn MetaOperation_GetName_Default;
// eMetaOpId_CollectObjects: collects objects of the wanted type (MetaOperationCollectObjects),
// walking members of others.
MetaOperationFn CollectObjectsOfType;
// eMetaOpId_RenewIDs: walks the members with itself as the fallback.
MetaOperationFn MetaOperation_RenewIDs_Default;
