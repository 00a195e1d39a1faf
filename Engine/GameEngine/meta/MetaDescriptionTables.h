#pragma once

// Table helpers for descriptions written by hand (value types, enum wrappers, the intrinsic
// operation registrars, and the described records of tests, benchmarks and fuzz targets).
//
// Records handed to a description stay linked into it for the life of the process, so every helper
// fills records that the caller owns as statics: the helper never keeps storage of its own, and
// two callers can never share a record.

#include <cstddef>
#include <cstdint>

#include "meta/DescriptionStorage.h"
#include "meta/MetaClassDescription.h"

// Offset of the base part B inside an object of type C (the base-class member rows of a
// description).
template <class C, class B>
int64_t BaseOffset()
{
    alignas(C) static const unsigned char sProbe[sizeof(C)] = {};
    const C* object = reinterpret_cast<const C*>(sProbe);
    return reinterpret_cast<const unsigned char*>(static_cast<const B*>(object)) - sProbe;
}

// One member: its name, its byte offset in the object, the getter of its type's description and
// its member flags.
struct MetaMemberRow
{
    const char* mpName;
    int64_t mOffset;
    MetaClassDescription* (*mpType)();
    uint32_t mFlags = 0;
};

// One type's function for an operation id (see RegisterOperationRows).
struct MetaOperationRow
{
    MetaClassDescription* (*mpType)();
    MetaOperation mpFunction;
};

// The header fields of a description: adds `flags` to the flags already set, names it, and sets
// its size and object functions.
inline void BeginDescription(MetaClassDescription* d, const char* pName, uint32_t flags, int32_t size,
                             const MetaObjectFunctions* pFunctions)
{
    d->mFlags |= flags;
    d->Initialize(pName);
    d->mClassSize = size;
    d->mpVTable = pFunctions;
}

// The same for T with the object functions of its C++ special members.
template <class T>
void BeginDescription(MetaClassDescription* d, const char* pName, uint32_t flags = 0)
{
    BeginDescription(d, pName, flags, static_cast<int32_t>(sizeof(T)), &MetaDetail::ObjectFunctionsOf<T>::kTable);
}

// Fills `members` from `rows` (cleared first) and appends them to the description in row order.
template <size_t N>
void AddMemberRows(MetaClassDescription* d, MetaMemberDescription (&members)[N], const MetaMemberRow (&rows)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        members[i] = MetaMemberDescription();
        members[i].mpName = rows[i].mpName;
        members[i].mOffset = rows[i].mOffset;
        members[i].mpMemberDesc = rows[i].mpType();
        members[i].mFlags = rows[i].mFlags;
        d->AddMember(&members[i]);
    }
}

// Copies `rows` into `records` and adds them to the description in row order.
template <size_t N>
void AddOperationRows(MetaClassDescription* d, MetaOperationDescription (&records)[N],
                      const MetaOperationDescription (&rows)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        records[i] = rows[i];
        records[i].mpNext = nullptr;
        d->AddOperation(&records[i]);
    }
}

// Attaches operation `id` to each row's type with the row's function, using records[i] for row i.
// A type that already has a function for `id` keeps it and its record stays unused, so running a
// registrar twice adds nothing.
template <size_t N>
void RegisterOperationRows(int32_t id, MetaOperationDescription (&records)[N], const MetaOperationRow (&rows)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        MetaClassDescription* description = rows[i].mpType();
        if (description->GetOperation(id))
            continue;
        records[i] = {id, rows[i].mpFunction, nullptr};
        description->AddOperation(&records[i]);
    }
}

// The body of a getter whose describe function is named explicitly: the built description at once,
// otherwise the build.
inline MetaClassDescription* GetBuiltDescription(MetaClassDescription* d, int32_t* pLockWord,
                                                 void (*describe)(MetaClassDescription*))
{
    if (d->IsInitialised())
        return d;
    return MetaDetail::BuildDescription(d, pLockWord, describe);
}

// Defines GetMetaClassDescription<Type>() as built by `Describe` (a void(MetaClassDescription*)).
// Its description and lock word sit with the other descriptions that start-up registration fills
// (meta/DescriptionStorage.h), where the link gathers them; elsewhere they are plain zero-filled data.
#define META_DESCRIPTION_GETTER(Type, Describe)                             \
    template <>                                                             \
    MetaClassDescription* GetMetaClassDescription<Type>()                   \
    {                                                                       \
        META_REGISTRATION_STORAGE static MetaClassDescription sDescription; \
        META_REGISTRATION_STORAGE static int32_t sLockWord;                 \
        return GetBuiltDescription(&sDescription, &sLockWord, Describe);    \
    }
