#include "meta/IntrinsicTypes.h"

#include <cstring>
#include <new>

#include "containers/ContainerInterface.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{
// The object functions of the scalar intrinsics: New allocates the class size on the general heap
// set to 0, Construct sets to 0, CopyConstruct copies the bytes, Destroy does nothing.
template <size_t N>
struct ScalarFunctions
{
    static void* New()
    {
        void* p = ::operator new(N, std::nothrow);
        if (p)
            std::memset(p, 0, N);
        return p;
    }
    static void Delete(void* p) { ::operator delete(p); }
    static void Construct(void* p) { std::memset(p, 0, N); }
    static void CopyConstruct(void* pDest, const void* pSrc) { std::memcpy(pDest, pSrc, N); }
    static void Destroy(void*) {}
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

void DescribeScalar(MetaClassDescription* d, const char* name, uint32_t flags, int32_t size,
                    const MetaObjectFunctions* functions)
{
    d->mFlags |= flags;
    d->Initialize(name);
    d->mClassSize = size;
    d->mpVTable = functions;
}

// --- ContainerInterface operations ------------------------------------------------------------------

int32_t ContainerScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    static_cast<ContainerInterface*>(pObj)->mbScriptLocked = true;
    return eMetaOp_Succeed;
}

int32_t ContainerScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    static_cast<ContainerInterface*>(pObj)->mbScriptLocked = false;
    return eMetaOp_Succeed;
}

// Runs `id` on every element of the container, through the iterator slots, with the fallback.
int32_t RunOnElements(ContainerInterface* pContainer, int32_t id, MetaOperation fallback, void* pUserData,
                      bool requireSuccess)
{
    MetaClassDescription* element = pContainer->GetContainerDataClassDescription();
    bool ok = true;
    ContainerIterator it;
    pContainer->AllocateIterator(it);
    for (; !pContainer->IteratorAtEnd(it); pContainer->IteratorNext(it))
    {
        void* value = pContainer->GetIteratorElement(it);
        if (!value)
            break;
        const int32_t result = PerformMetaOperation(value, element, nullptr, id, fallback, pUserData);
        ok = ok && (requireSuccess ? result != eMetaOp_Fail : true);
    }
    if (it.mpfnRelease)
        it.mpfnRelease(it.mpState);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// The state CRC of containers without one of their own (Set, Deque): every element through its own
// type's state CRC. (Folding the first 4 bytes at each element's address would make the CRC of a
// set of strings or pointers depend on addresses, and that of wider values on their first 4 bytes.)
int32_t ContainerStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    RunOnElements(static_cast<ContainerInterface*>(pObj), eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default,
                  pUserData, false);
    return eMetaOp_Succeed;
}

int32_t ContainerCollectObjects(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    RunOnElements(static_cast<ContainerInterface*>(pObj), eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData,
                  false);
    return eMetaOp_Succeed;
}

void ContainerDelete(void* pObj)
{
    delete static_cast<ContainerInterface*>(pObj);
}

void ContainerDestroy(void* pObj)
{
    static_cast<ContainerInterface*>(pObj)->~ContainerInterface();
}

void ContainerCastToConcreteObject(void** ppObj, MetaClassDescription** ppDescription)
{
    ContainerInterface* container = static_cast<ContainerInterface*>(*ppObj);
    *ppDescription = container->GetMetaClassDescription();
    *ppObj = container->GetObjectPointer();
}

constexpr MetaObjectFunctions kContainerInterfaceFunctions = {
    nullptr, &ContainerDelete, nullptr, nullptr, &ContainerDestroy, &ContainerCastToConcreteObject,
};
} // namespace

#define META_SCALAR_GETTER(Type, Name, Flags)                                               \
    template <>                                                                             \
    MetaClassDescription* GetMetaClassDescription<Type>()                                   \
    {                                                                                       \
        static MetaClassDescription sDescription;                                           \
        static int32_t sLockWord;                                                           \
        return GetBuiltDescription(&sDescription, &sLockWord, [](MetaClassDescription* d) { \
            DescribeScalar(d, Name, Flags, static_cast<int32_t>(sizeof(Type)),              \
                           &ScalarFunctions<sizeof(Type)>::kTable);                         \
        });                                                                                 \
    }

// Named intrinsics.
META_SCALAR_GETTER(bool, "bool", 0x6)
META_SCALAR_GETTER(signed char, "int8", 0x2)
META_SCALAR_GETTER(unsigned char, "uint8", 0x2)
META_SCALAR_GETTER(short, "int16", 0x2)
META_SCALAR_GETTER(unsigned short, "uint16", 0x2)
META_SCALAR_GETTER(int, "int32", 0x6)
META_SCALAR_GETTER(unsigned int, "uint32", 0x2)
META_SCALAR_GETTER(long, "int64", 0x2)
META_SCALAR_GETTER(unsigned long, "uint64", 0x2)
META_SCALAR_GETTER(float, "float", 0x6)
META_SCALAR_GETTER(double, "double", 0x2)
// Run-time-named intrinsics.
META_SCALAR_GETTER(char, "char", 0x2)
META_SCALAR_GETTER(MetaRuntimeInt::UChar, "unsignedchar", 0x2)
META_SCALAR_GETTER(MetaRuntimeInt::Short, "short", 0x2)
META_SCALAR_GETTER(MetaRuntimeInt::UShort, "unsignedshort", 0x2)
META_SCALAR_GETTER(MetaRuntimeInt::Int, "int", 0x2)
META_SCALAR_GETTER(MetaRuntimeInt::UInt, "unsignedint", 0x2)
META_SCALAR_GETTER(long32, "long", 0x2)
META_SCALAR_GETTER(ulong32, "unsignedlong", 0x2)
META_SCALAR_GETTER(long long, "__int64", 0x2)
META_SCALAR_GETTER(unsigned long long, "unsigned__int64", 0x2)

static_assert(sizeof(long) == 8 && sizeof(long32) == 4 && sizeof(ulong32) == 4, "Windows widths");

template <>
MetaClassDescription* GetMetaClassDescription<String>()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    return GetBuiltDescription(&sDescription, &sLockWord, [](MetaClassDescription* d) {
        DescribeScalar(d, "String", 0x4, static_cast<int32_t>(sizeof(String)),
                       &MetaDetail::ObjectFunctionsOf<String>::kTable);
    });
}

template <>
MetaClassDescription* GetMetaClassDescription<Ptr<PtrBase>>()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    return GetBuiltDescription(&sDescription, &sLockWord, [](MetaClassDescription* d) {
        DescribeScalar(d, "Ptr<PtrBase>", MetaClassDescription::eFlag_NotSerialised,
                       static_cast<int32_t>(sizeof(void*)), nullptr);
    });
}

template <>
MetaClassDescription* GetMetaClassDescription<ContainerInterface>()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    return GetBuiltDescription(&sDescription, &sLockWord, [](MetaClassDescription* d) {
        static MetaOperationDescription sOps[4];
        DescribeScalar(d, "ContainerInterface", 0, static_cast<int32_t>(sizeof(ContainerInterface)),
                       &kContainerInterfaceFunctions);
        sOps[0] = {eMetaOpId_ScriptLock, &ContainerScriptLock, nullptr};
        sOps[1] = {eMetaOpId_ScriptUnlock, &ContainerScriptUnlock, nullptr};
        sOps[2] = {eMetaOpId_CollectObjects, &ContainerCollectObjects, nullptr};
        sOps[3] = {eMetaOpId_StateCrc, &ContainerStateCrc, nullptr};
        for (MetaOperationDescription& op : sOps)
            d->AddOperation(&op);
    });
}

void MetaDetail::AddContainerBaseMember(MetaClassDescription* pDescription, MetaMemberDescription* pMember,
                                        int64_t offset)
{
    pMember->mpName = "Baseclass_ContainerInterface";
    pMember->mOffset = offset;
    pMember->mFlags = MetaMemberDescription::eFlag_BaseClass;
    pMember->mpMemberDesc = GetMetaClassDescription<ContainerInterface>();
    pMember->mpEnumDescriptions = nullptr;
    pDescription->AddMember(pMember);
}

void RegisterRuntimeNamedIntrinsics()
{
    GetMetaClassDescription<char>();
    GetMetaClassDescription<MetaRuntimeInt::UChar>();
    GetMetaClassDescription<MetaRuntimeInt::Short>();
    GetMetaClassDescription<MetaRuntimeInt::UShort>();
    GetMetaClassDescription<MetaRuntimeInt::Int>();
    GetMetaClassDescription<MetaRuntimeInt::UInt>();
    GetMetaClassDescription<long32>();
    GetMetaClassDescription<ulong32>();
    GetMetaClassDescription<long long>();
    GetMetaClassDescription<unsigned long long>();
}
