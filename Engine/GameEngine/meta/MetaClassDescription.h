#pragma once

// Run-time type descriptions.
//
// Every type that the engine handles generically has exactly one MetaClassDescription: its name,
// size, members (base classes included, as members named "Baseclass_<type>"), the numbered meta
// operations it supplies and a table of object functions that make, copy and destroy objects of
// the type without knowing it at compile time. GetMetaClassDescription<T>() answers the one
// description of T, building it on the first call from any thread; descriptions are recognised by
// address. Built descriptions are linked into one process-wide registry and can be found by the
// Symbol of their name or by resource file extension.
//
// Names. A described type's name is stored already normalised (no "class ", "struct ", "enum ",
// "std::" and no spaces): "DCArray<String>", "unsignedint", "Map<String,float,less<String>>". The
// name always comes from an explicit registration or name trait (MetaTypeName, in
// meta/MetaTypeDescriber.h), never from the compiler's run-time type information. A type that
// nobody has named yet still gets a description (size, object functions, operations) but no name:
// it is not found by name lookups and its name hash is 0. Its owner names it when it lands.
//
// Descriptions made at run time (class flag 0x400) are heap objects (new), as are their member,
// value and operation records marked 0x400; their name texts come from malloc. ShutdownAll frees
// them that way.
//
// Building. A fast path tests the initialised flag (acquire); otherwise a per-type lock word
// serialises the build (a spin lock holding the building thread's token, 1 ms sleeps after 1000
// failed tries), the fill step runs, and Insert publishes the flag (release) under the meta lock.
// A builder that reaches its own getter again is a program error: debug builds assert, others
// answer the unfinished description rather than wait forever. Building anything before the master
// registration has begun (meta/MetaTypeRegistration.h) is asserted the same way.
// MetaClassDescription::ShutdownAll returns every description to the unbuilt state, so an engine
// restart in the same process rebuilds them on demand.

#include "meta/MetaFwd.h"

#include <cstddef>
#include <cstdint>

class String;
class Symbol;
class MetaClassDescription;
class MetaMemberDescription;
struct SerializedVersionInfo;

// Results answered by meta operations. Element operations may pass other values back unchanged.
enum MetaOpResult : int32_t
{
    eMetaOp_Fail = 0,
    eMetaOp_Succeed = 1,
    eMetaOp_Skipped = 2,     // not handled: no function and no default, or nothing to do
    eMetaOp_OutOfMemory = 3, // storage for elements could not be allocated while reading
};

// The operation ids that engine code registers or requests.
enum MetaOperationId : int32_t
{
    eMetaOpId_SetupChoreResource = 2,
    eMetaOpId_AttachToController = 3,
    eMetaOpId_NoName4 = 4, // registered by some types with a function answering 1; never requested
    eMetaOpId_ConvertFrom = 6,
    eMetaOpId_CreateAnimMixer = 7,
    eMetaOpId_CreateKeyframedValue = 8,
    eMetaOpId_Equivalence = 9,
    eMetaOpId_FromString = 10,
    eMetaOpId_GetLength = 11,
    eMetaOpId_Interpolate = 12,
    eMetaOpId_Load = 13,
    eMetaOpId_StateCrc = 15,
    eMetaOpId_ScriptLock = 18,
    eMetaOpId_ScriptUnlock = 19,
    eMetaOpId_SerializedVersionInfo = 21,
    eMetaOpId_SetObjectName = 22,
    eMetaOpId_ToString = 23,
    eMetaOpId_GetName = 24,
    eMetaOpId_GetResourceInfo = 25,
    eMetaOpId_CollectObjects = 28,
    eMetaOpId_RenewIDs = 31,
    eMetaOpId_Comparison = 41,
    eMetaOpId_Arithmetic = 42,
    eMetaOpId_CreateComputedValue = 48,
    eMetaOpId_PreloadReferences = 54,
    eMetaOpId_CollectReferencedHandles = 62,
    eMetaOpId_Save = 68,
    eMetaOpId_CopyResource = 70,
    eMetaOpId_DeleteResource = 71,
    eMetaOpId_HandleObjectSet = 72,
    eMetaOpId_HandleObjectCleared = 73,
    eMetaOpId_Serialize = 74,
    eMetaOpId_SerializeComplete = 75,
    eMetaOpId_DeleteObject = 76,
    eMetaOpId_GetMemorySize = 77,
    eMetaOpId_FinishLoadKey = 79,
    eMetaOpId_SaveKeyValue = 80,
};

// One registered operation of a type. Compiled-in types keep one static record per operation.
struct MetaOperationDescription
{
    int32_t id = 0;
    MetaOperation mpOpFn = nullptr;
    MetaOperationDescription* mpNext = nullptr;
};

// A named value of an enum member (member flag 0x40 or 0x80) or a named bit of a flag-set member
// (member flag 0x40000; mEnumIntValue then holds the bit). Lists run from the last declared value
// to the first (values are pushed at the head).
struct MetaEnumDescription
{
    enum : uint32_t
    {
        eFlag_RuntimeCreated = 0x400,
    };

    const char* mpEnumName = nullptr;
    uint32_t mFlags = 0;
    int32_t mEnumIntValue = 0;
    MetaEnumDescription* mpNext = nullptr;
};

// One member of a described type, chained in declaration order.
class MetaMemberDescription
{
public:
    enum : uint32_t
    {
        eFlag_NotSerialised = 0x1,
        eFlag_NoSizeBlock = 0x2,
        eFlag_BaseClass = 0x10,
        eFlag_Flag20 = 0x20,
        eFlag_Enum = 0x40,
        eFlag_StringEnum = 0x80,
        eFlag_RuntimeCreated = 0x400,
        eFlag_NoStateCrc = 0x2000,
        eFlag_FlagSet = 0x40000,
        eFlag_EmbeddedResource = 0x800000,
    };

    // Pushes a named value at the head of the list (the caller keeps the record alive).
    void AddEnumValue(MetaEnumDescription* pValue);

    const char* mpName = nullptr;
    int64_t mOffset = 0;
    uint32_t mFlags = 0;
    MetaClassDescription* mpHostClass = nullptr;
    MetaMemberDescription* mpNextMember = nullptr;
    MetaEnumDescription* mpEnumDescriptions = nullptr;
    MetaClassDescription* mpMemberDesc = nullptr;
};

// The object functions of a type; any slot may be empty.
struct MetaObjectFunctions
{
    void* (*mpNew)() = nullptr;                    // a new object on the heap, or null
    void (*mpDelete)(void* pObj) = nullptr;        // destroys and frees
    void (*mpConstruct)(void* pStorage) = nullptr; // constructs in place
    void (*mpCopyConstruct)(void* pDest, const void* pSrc) = nullptr;
    void (*mpDestroy)(void* pObj) = nullptr; // destructor without freeing
    void (*mpCastToConcreteObject)(void** ppObj, MetaClassDescription** ppDescription) = nullptr;
};

class MetaClassDescription
{
public:
    enum : uint32_t
    {
        eFlag_NotSerialised = 0x1,
        eFlag_NoSizeBlock = 0x2,
        eFlag_Flag4 = 0x4,
        eFlag_Flag8 = 0x8,
        eFlag_Container = 0x100,
        eFlag_ScriptEnum = 0x200,
        eFlag_RuntimeCreated = 0x400,
        eFlag_NoStateCrc = 0x2000,
        eFlag_EnumWrapper = 0x8000,
        eFlag_Handle = 0x20000,
        eFlag_RenderResource = 0x200000,
        eFlag_Flag400000 = 0x400000,
        eFlag_NoResourceFile = 0x1000000,
        eFlag_NoAsyncPreload = 0x2000000,
        eFlag_Initialised = 0x20000000,
    };

    // True once the description is complete and registered (acquire: every field is visible).
    bool IsInitialised() const { return __atomic_load_n(&mPublished, __ATOMIC_ACQUIRE) != 0; }

    // Names the description: stores the (already normalised) name and its hash. A null name leaves
    // the description unnamed (hash 0). Flags set before the call stay.
    void Initialize(const char* pTypeName);
    void InitializeName(const char* pTypeName) { Initialize(pTypeName); }
    // Links the description at the head of the registry (when not yet linked) and sets the
    // initialised flag, under the meta lock.
    void Insert();

    // The normalised name ("" for an unnamed description) and its Symbol (equal to mHash).
    String GetName() const;
    Symbol GetNameSymbol() const;

    // Adds pOp at the head of the list. When an operation with that id is already registered the
    // first registration wins: that record is answered and nothing is added; otherwise null.
    MetaOperationDescription* AddOperation(MetaOperationDescription* pOp);
    // The function registered for id (a record with a null function counts as absent), or null.
    MetaOperation GetOperation(int32_t id) const;

    // Appends a member at the end of the chain and makes this description its host.
    void AddMember(MetaMemberDescription* pMember);
    // First member whose name equals pName exactly (case-sensitive), or null.
    MetaMemberDescription* FindMember(const char* pName) const;
    MetaMemberDescription* FindMember(const String& name) const;

    // True when pOther is this description or a base class reached through base-class members.
    bool IsDerivedFrom(const MetaClassDescription* pOther) const;
    // Address of the base sub-object of type pBase inside pObj (depth first over base-class
    // members in declaration order), or null when this type does not derive from pBase.
    void* CastToBase(const void* pObj, const MetaClassDescription* pBase) const;

    // The object-function slots. With no table or an empty slot New answers null and the others
    // do nothing; Delete and Destroy also do nothing for a null object.
    void* New() const;
    void Delete(void* pObj) const;
    void Construct(void* pStorage) const;
    void CopyConstruct(void* pDest, const void* pSrc) const;
    void Destroy(void* pObj) const;
    void CastToConcreteObject(void** ppObj, MetaClassDescription** ppDescription) const;

    // Installs the layout record when none is held yet (compare-exchange) and answers the record
    // the description holds afterwards; the caller frees its own when another thread won.
    SerializedVersionInfo* SetVersionInfo(SerializedVersionInfo* pInfo);

    // Engine shutdown: frees descriptions made at run time and returns every other one to the
    // unbuilt state; the registry becomes empty.
    static void ShutdownAll();
    // The stream layer owns the layout record and the serialise list it hangs on descriptions; it
    // hands over the functions that free them at shutdown (without them the fields are only
    // cleared).
    static void SetAttachmentReleasers(void (*releaseVersionInfo)(SerializedVersionInfo*),
                                       void (*releaseSerializeList)(void*));

    const char* mpExt = nullptr;
    const char* mpTypeInfoName = nullptr;
    uint64_t mHash = 0;
    uint32_t mFlags = 0;
    int32_t mClassSize = 0;
    SerializedVersionInfo* mpCompiledVersionSerializedVersionInfo = nullptr;
    MetaMemberDescription* mpFirstMember = nullptr;
    MetaOperationDescription* mMetaOperationsList = nullptr;
    MetaClassDescription* mpNext = nullptr;
    const MetaObjectFunctions* mpVTable = nullptr;
    void* mpSerializeAccelerator = nullptr;
    // Set (release) once the description is complete, after eFlag_Initialised. Readers that find the
    // description unfinished test this word, never mFlags, which its builder is still writing.
    uint32_t mPublished = 0;
};

// The description whose name hash equals `hash` (a Symbol's value), or null, through an index of
// the registry (the list order is left alone). Hash 0 (no name) finds nothing.
MetaClassDescription* FindMetaClassDescription(uint64_t hash);
MetaClassDescription* FindMetaClassDescription(const Symbol& name);
// The resource type with this file extension (ASCII case ignored), or null; a hit moves to the head
// of the registry. "ik", which two types carry, always answers the description named
// "InverseKinematics" (null until it is built). The audio extensions
// "wav", "vox", "aud", "mp3", "ogg", "aif", "wma", "wmv", "mid", "mod" (exact bytes) fall back to
// the description named "SoundData" once it is built.
MetaClassDescription* FindMetaClassDescriptionByExtension(const char* pExtension);
// Copies up to `max` registered descriptions, in list order (the newest first), into ppOut and
// answers how many the registry holds.
size_t GetMetaClassDescriptions(MetaClassDescription** ppOut, size_t max);
// A type name read from an older file with its first occurrence of a renamed type replaced.
String MapLegacyTypeName(const String& typeName);

// Building support used by the getters. Not for other callers.
namespace MetaDetail
{
// Runs the build of a lock-word getter: takes the lock word, and while the description is still
// unbuilt runs describe(pDescription) (naming, size, fill) and inserts it.
MetaClassDescription* BuildDescription(MetaClassDescription* pDescription, int32_t* pLockWord,
                                       void (*describe)(MetaClassDescription*));
// Keeps a name built at run time (container names) until shutdown, in storage that shutdown empties
// (heap only past its end); answers the kept copy, or null when no memory is left.
const char* KeepName(const char* pText, uint32_t length);
} // namespace MetaDetail

// How a type's description is filled: Describe(d) names it (d->Initialize), sets its size, flags,
// object functions, members and operations. The generic form describes an unnamed type by its
// size and its C++ special members; named types specialise it (meta/MetaTypeDescriber.h, container
// and intrinsic headers).
// The one description of T, built on the first call. Never null; callable from any thread.
template <class T>
MetaClassDescription* GetMetaClassDescription()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    if (sDescription.IsInitialised())
        return &sDescription;
    return MetaDetail::BuildDescription(&sDescription, &sLockWord, &MetaTypeDescriber<T>::Describe);
}

#include "meta/MetaTypeDescriber.h"
