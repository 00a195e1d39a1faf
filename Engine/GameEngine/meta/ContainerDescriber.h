#pragma once

// Descriptions of the container families (included by meta/MetaClassDescription.h).
//
// Every DCArray, Map, Set, List, Deque and SArray instantiation is a described type named
// "DCArray<T>", "Map<K,V,C>", "Set<T,C>", "List<T>", "Deque<T>" or "SArray<T,N>" from the
// spellings of its arguments (an argument without a spelling leaves the container unnamed). The
// description carries, by family:
//
//   family   flags  members                                        operations added, in order
//   DCArray  0x100  Baseclass_ContainerInterface, mSize, mCapacity 15, 9, 10, 23, 54
//   Map      0x100  Baseclass_ContainerInterface                   15, 9
//   Set      0x100  Baseclass_ContainerInterface                   9
//   List     0x100  Baseclass_ContainerInterface                   9, 15
//   Deque    0      Baseclass_ContainerInterface                   9
//   SArray   0      none                                           none
//
// Serialisation (eMetaOpId_Serialize, eMetaOpId_SerializeComplete) is added by the stream layer's
// container serialisers (RegisterContainerSerialize), which list the two as the family's first
// operations: a DCArray's list then reads 74, 75, 15, 9, 10, 23, 54 in the order of addition.
// Set and Deque fold their state CRC through the ContainerInterface description (base member).
//
// The container templates are only forward-declared here: the describers are instantiated where a
// container's GetMetaClassDescription is, and the common instantiations are compiled once in
// meta/ContainerInstantiations.cpp (extern template at the end of this file).

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "meta/MetaOperations.h"

template <class T>
class DCArray;
template <class T, int N>
class SArray;
template <class K, class V, class C>
class Map;
template <class T, class C>
class Set;
template <class T>
class List;
template <class T>
class Deque;

MetaOperationFn ContainerFromString;
MetaOperationFn ContainerToString;

namespace MetaDetail
{
// The description reported for elements: every counted pointer Ptr<X> shares Ptr<PtrBase>'s.
template <class T>
struct ElementDescriptionOf
{
    static MetaClassDescription* Get() { return GetMetaClassDescription<T>(); }
};
template <class X>
struct ElementDescriptionOf<Ptr<X>>
{
    static MetaClassDescription* Get() { return GetMetaClassDescription<Ptr<PtrBase>>(); }
};

// Fast paths for elements whose registered operation is one of the plain intrinsic byte forms.
// Equal when the two blocks of `count` elements are byte-identical and the element's equivalence
// is a byte comparison; answers -1 when the element's operation is not such a form.
int32_t BlockEquivalence(MetaOperation elementOp, const void* pA, const void* pB, int32_t count, int32_t elementSize);
// Folds `count` elements as the array state CRC does (element bytes, then +1), when the element's
// operation is a plain intrinsic byte form; false (nothing folded) otherwise.
bool BlockStateCrc(MetaOperation elementOp, const void* pElements, int32_t count, int32_t elementSize,
                   MetaOperationStateCrc* pCrc);

// Records one description's base member and its own object functions.
void AddContainerBaseMember(MetaClassDescription* pDescription, MetaMemberDescription* pMember, int64_t offset);

template <class C>
struct ContainerObjectFunctions
{
    static void* New() { return new (std::nothrow) C(); }
    static void Delete(void* pObj) { delete static_cast<C*>(pObj); }
    static void Construct(void* pStorage)
    {
        if (pStorage)
            ::new (pStorage) C();
    }
    static void CopyConstruct(void* pDest, const void* pSrc)
    {
        if constexpr (std::is_copy_constructible_v<C>)
        {
            if (pDest && pSrc)
                ::new (pDest) C(*static_cast<const C*>(pSrc));
        }
    }
    static constexpr void (*CopyConstructSlot())(void*, const void*)
    {
        if constexpr (std::is_copy_constructible_v<C>)
            return &CopyConstruct;
        else
            return nullptr;
    }
    static void Destroy(void* pObj)
    {
        if (pObj)
            static_cast<C*>(pObj)->~C();
    }
    // A container of exclusively owning elements cannot be copied: its CopyConstruct slot is empty.
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, CopyConstructSlot(), &Destroy, nullptr};
};

// Offset of the ContainerInterface part of a container of type C (measured on a real object, once
// per process: some containers allocate when made, and a re-registration allocates nothing).
template <class C>
int64_t ContainerInterfaceOffset()
{
    static const int64_t sOffset = [] {
        C probe;
        return static_cast<int64_t>(reinterpret_cast<char*>(static_cast<ContainerInterface*>(&probe)) -
                                    reinterpret_cast<char*>(&probe));
    }();
    return sOffset;
}

// Compares two sequences walked in step with one element operation.
template <class It>
bool SequenceEqual(It a, It aEnd, It b, It bEnd, MetaClassDescription* pElement, MetaOperation op)
{
    for (; a != aEnd && b != bEnd; ++a, ++b)
    {
        MetaOperationEquivalence record{false, const_cast<void*>(static_cast<const void*>(&*b))};
        op(const_cast<void*>(static_cast<const void*>(&*a)), pElement, nullptr, &record);
        if (!record.mbEqual)
            return false;
    }
    return true;
}

inline MetaOperation OperationOrDefault(MetaClassDescription* pDescription, int32_t id, MetaOperation fallback)
{
    MetaOperation op = pDescription->GetOperation(id);
    return op ? op : fallback;
}

template <class T>
struct DCArrayMetaOps
{
    static int32_t MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
        const DCArray<T>& a = *static_cast<const DCArray<T>*>(static_cast<ContainerInterface*>(pObj));
        const DCArray<T>& b = *static_cast<const DCArray<T>*>(record->mpOther);
        if (a.mSize != b.mSize)
        {
            record->mbEqual = false;
            return eMetaOp_Succeed;
        }
        MetaClassDescription* element = ElementDescriptionOf<T>::Get();
        MetaOperation op = OperationOrDefault(element, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default);
        const int32_t count = a.mSize;
        const int32_t block = BlockEquivalence(op, a.mpStorage, b.mpStorage, count, static_cast<int32_t>(sizeof(T)));
        if (block >= 0)
        {
            record->mbEqual = block == 1;
            return eMetaOp_Succeed;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            MetaOperationEquivalence elementRecord{false, const_cast<T*>(b.mpStorage + i)};
            op(const_cast<T*>(a.mpStorage + i), element, nullptr, &elementRecord);
            if (!elementRecord.mbEqual)
            {
                record->mbEqual = false;
                return eMetaOp_Succeed;
            }
        }
        record->mbEqual = true;
        return eMetaOp_Succeed;
    }

    static int32_t MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* crc = static_cast<MetaOperationStateCrc*>(pUserData);
        DCArray<T>& a = *static_cast<DCArray<T>*>(static_cast<ContainerInterface*>(pObj));
        MetaClassDescription* element = ElementDescriptionOf<T>::Get();
        MetaOperation op = OperationOrDefault(element, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default);
        if (BlockStateCrc(op, a.mpStorage, a.mSize, static_cast<int32_t>(sizeof(T)), crc))
            return eMetaOp_Succeed;
        bool ok = true;
        for (int32_t i = 0; i < a.mSize; ++i)
        {
            const int32_t result = op(a.mpStorage + i, element, nullptr, crc);
            crc->mCrc += 1;
            ok = ok && result == eMetaOp_Succeed;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }

    static int32_t MetaOperation_PreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        DCArray<T>& a = *static_cast<DCArray<T>*>(static_cast<ContainerInterface*>(pObj));
        MetaClassDescription* element = ElementDescriptionOf<T>::Get();
        MetaOperation op =
            OperationOrDefault(element, eMetaOpId_PreloadReferences, &MetaOperation_PreloadReferences_Default);
        for (int32_t i = 0; i < a.mSize; ++i)
            op(a.mpStorage + i, element, nullptr, pUserData);
        return eMetaOp_Succeed;
    }
};

// List, Set and Deque compare in step after a count check.
template <class C, class T>
struct SequenceMetaOps
{
    static const C& From(void* pObj) { return *static_cast<const C*>(static_cast<ContainerInterface*>(pObj)); }

    static int32_t MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
        const C& a = From(pObj);
        const C& b = *static_cast<const C*>(record->mpOther);
        if (a.size() != b.size())
        {
            record->mbEqual = false;
            return eMetaOp_Succeed;
        }
        MetaClassDescription* element = ElementDescriptionOf<T>::Get();
        MetaOperation op = OperationOrDefault(element, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default);
        record->mbEqual = SequenceEqual(a.begin(), a.end(), b.begin(), b.end(), element, op);
        return eMetaOp_Succeed;
    }

    // Lists: each element's own state CRC (looked up per element), any non-zero result counts.
    static int32_t MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        const C& a = From(pObj);
        bool ok = true;
        for (const T& value : a)
        {
            MetaClassDescription* element = ElementDescriptionOf<T>::Get();
            MetaOperation op = OperationOrDefault(element, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default);
            ok = op(const_cast<T*>(&value), element, nullptr, pUserData) != eMetaOp_Fail && ok;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
};

template <class K, class V, class Cmp>
struct MapMetaOps
{
    using M = Map<K, V, Cmp>;
    static const M& From(void* pObj) { return *static_cast<const M*>(static_cast<ContainerInterface*>(pObj)); }

    static int32_t MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
        const M& a = From(pObj);
        const M& b = *static_cast<const M*>(record->mpOther);
        record->mbEqual = false;
        if (a.size() != b.size())
            return eMetaOp_Succeed;
        record->mbEqual = true;
        auto ia = a.begin();
        auto ib = b.begin();
        for (; ia != a.end() && ib != b.end(); ++ia, ++ib)
        {
            MetaClassDescription* key = ElementDescriptionOf<K>::Get();
            MetaOperation keyOp = OperationOrDefault(key, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default);
            MetaOperationEquivalence keyRecord{false, const_cast<K*>(&ib->first)};
            keyOp(const_cast<K*>(&ia->first), key, nullptr, &keyRecord);
            if (!keyRecord.mbEqual)
            {
                record->mbEqual = false;
                break;
            }
            MetaClassDescription* value = ElementDescriptionOf<V>::Get();
            MetaOperation valueOp =
                OperationOrDefault(value, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default);
            MetaOperationEquivalence valueRecord{false, const_cast<V*>(&ib->second)};
            valueOp(const_cast<V*>(&ia->second), value, nullptr, &valueRecord);
            if (!valueRecord.mbEqual)
            {
                record->mbEqual = false;
                break;
            }
        }
        return eMetaOp_Succeed;
    }

    static int32_t MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        const M& a = From(pObj);
        bool ok = true;
        for (const auto& entry : a)
        {
            MetaClassDescription* key = ElementDescriptionOf<K>::Get();
            MetaClassDescription* value = ElementDescriptionOf<V>::Get();
            MetaOperation keyOp = OperationOrDefault(key, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default);
            MetaOperation valueOp = OperationOrDefault(value, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default);
            const int32_t keyResult = keyOp(const_cast<K*>(&entry.first), key, nullptr, pUserData);
            const int32_t valueResult = valueOp(const_cast<V*>(&entry.second), value, nullptr, pUserData);
            ok = ok && keyResult != eMetaOp_Fail && valueResult != eMetaOp_Fail;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
};

// Fills the parts every family but SArray shares: flags, object functions, base member.
template <class C>
void DescribeContainerBase(MetaClassDescription* pDescription, uint32_t flags)
{
    static MetaMemberDescription sBase;
    pDescription->mClassSize = static_cast<int32_t>(sizeof(C));
    pDescription->mFlags |= flags;
    pDescription->mpVTable = &ContainerObjectFunctions<C>::kTable;
    AddContainerBaseMember(pDescription, &sBase, ContainerInterfaceOffset<C>());
}
} // namespace MetaDetail

// --- Spellings of container types inside other names ---------------------------------------------

namespace MetaDetail
{
template <class T>
struct TypeNameAppender<DCArray<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("DCArray<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};
template <class T, int N>
struct TypeNameAppender<SArray<T, N>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("SArray<");
        AppendTypeName<T>(name);
        name.Append(",");
        name.AppendInt(N);
        name.Append(">");
    }
};
template <class K, class V, class C>
struct TypeNameAppender<Map<K, V, C>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("Map<");
        AppendTypeName<K>(name);
        name.Append(",");
        AppendTypeName<V>(name);
        name.Append(",");
        AppendTypeName<C>(name);
        name.Append(">");
    }
};
template <class T, class C>
struct TypeNameAppender<Set<T, C>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("Set<");
        AppendTypeName<T>(name);
        name.Append(",");
        AppendTypeName<C>(name);
        name.Append(">");
    }
};
template <class T>
struct TypeNameAppender<List<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("List<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};
template <class T>
struct TypeNameAppender<Deque<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("Deque<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};

template <class C>
const char* ContainerName()
{
    NameBuilder name;
    AppendTypeName<C>(name);
    return FinishName(name);
}
} // namespace MetaDetail

// --- Describers ------------------------------------------------------------------------------------

template <class T>
struct MetaTypeDescriber<DCArray<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class T>
void MetaTypeDescriber<DCArray<T>>::Describe(MetaClassDescription* pDescription)
{
    using Ops = MetaDetail::DCArrayMetaOps<T>;
    static MetaOperationDescription sOps[5];
    static MetaMemberDescription sSize;
    static MetaMemberDescription sCapacity;
    pDescription->Initialize(MetaDetail::ContainerName<DCArray<T>>());
    MetaDetail::DescribeContainerBase<DCArray<T>>(pDescription, MetaClassDescription::eFlag_Container);
    sOps[0] = {eMetaOpId_StateCrc, &Ops::MetaOperation_StateCrc, nullptr};
    sOps[1] = {eMetaOpId_Equivalence, &Ops::MetaOperation_Equivalence, nullptr};
    sOps[2] = {eMetaOpId_FromString, &ContainerFromString, nullptr};
    sOps[3] = {eMetaOpId_ToString, &ContainerToString, nullptr};
    sOps[4] = {eMetaOpId_PreloadReferences, &Ops::MetaOperation_PreloadReferences, nullptr};
    for (MetaOperationDescription& op : sOps)
        pDescription->AddOperation(&op);
    DCArray<T> probe;
    const char* base = reinterpret_cast<const char*>(&probe);
    sSize.mpName = "mSize";
    sSize.mOffset = reinterpret_cast<const char*>(&probe.mSize) - base;
    sSize.mpMemberDesc = GetMetaClassDescription<int>();
    pDescription->AddMember(&sSize);
    sCapacity.mpName = "mCapacity";
    sCapacity.mOffset = reinterpret_cast<const char*>(&probe.mCapacity) - base;
    sCapacity.mpMemberDesc = GetMetaClassDescription<int>();
    pDescription->AddMember(&sCapacity);
}

template <class K, class V, class C>
struct MetaTypeDescriber<Map<K, V, C>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class K, class V, class C>
void MetaTypeDescriber<Map<K, V, C>>::Describe(MetaClassDescription* pDescription)
{
    using Ops = MetaDetail::MapMetaOps<K, V, C>;
    static MetaOperationDescription sOps[2];
    pDescription->Initialize(MetaDetail::ContainerName<Map<K, V, C>>());
    MetaDetail::DescribeContainerBase<Map<K, V, C>>(pDescription, MetaClassDescription::eFlag_Container);
    sOps[0] = {eMetaOpId_StateCrc, &Ops::MetaOperation_StateCrc, nullptr};
    sOps[1] = {eMetaOpId_Equivalence, &Ops::MetaOperation_Equivalence, nullptr};
    for (MetaOperationDescription& op : sOps)
        pDescription->AddOperation(&op);
}

template <class T, class C>
struct MetaTypeDescriber<Set<T, C>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class T, class C>
void MetaTypeDescriber<Set<T, C>>::Describe(MetaClassDescription* pDescription)
{
    using Ops = MetaDetail::SequenceMetaOps<Set<T, C>, T>;
    static MetaOperationDescription sOp;
    pDescription->Initialize(MetaDetail::ContainerName<Set<T, C>>());
    MetaDetail::DescribeContainerBase<Set<T, C>>(pDescription, MetaClassDescription::eFlag_Container);
    sOp = {eMetaOpId_Equivalence, &Ops::MetaOperation_Equivalence, nullptr};
    pDescription->AddOperation(&sOp);
}

template <class T>
struct MetaTypeDescriber<List<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class T>
void MetaTypeDescriber<List<T>>::Describe(MetaClassDescription* pDescription)
{
    using Ops = MetaDetail::SequenceMetaOps<List<T>, T>;
    static MetaOperationDescription sOps[2];
    pDescription->Initialize(MetaDetail::ContainerName<List<T>>());
    MetaDetail::DescribeContainerBase<List<T>>(pDescription, MetaClassDescription::eFlag_Container);
    sOps[0] = {eMetaOpId_Equivalence, &Ops::MetaOperation_Equivalence, nullptr};
    sOps[1] = {eMetaOpId_StateCrc, &Ops::MetaOperation_StateCrc, nullptr};
    for (MetaOperationDescription& op : sOps)
        pDescription->AddOperation(&op);
}

template <class T>
struct MetaTypeDescriber<Deque<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class T>
void MetaTypeDescriber<Deque<T>>::Describe(MetaClassDescription* pDescription)
{
    using Ops = MetaDetail::SequenceMetaOps<Deque<T>, T>;
    static MetaOperationDescription sOp;
    pDescription->Initialize(MetaDetail::ContainerName<Deque<T>>());
    MetaDetail::DescribeContainerBase<Deque<T>>(pDescription, 0);
    sOp = {eMetaOpId_Equivalence, &Ops::MetaOperation_Equivalence, nullptr};
    pDescription->AddOperation(&sOp);
}

template <class T, int N>
struct MetaTypeDescriber<SArray<T, N>>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <class T, int N>
void MetaTypeDescriber<SArray<T, N>>::Describe(MetaClassDescription* pDescription)
{
    pDescription->Initialize(MetaDetail::ContainerName<SArray<T, N>>());
    pDescription->mClassSize = static_cast<int32_t>(sizeof(SArray<T, N>));
    pDescription->mpVTable = &MetaDetail::ObjectFunctionsOf<SArray<T, N>>::kTable;
}

#include "meta/ContainerInstantiations.h"
