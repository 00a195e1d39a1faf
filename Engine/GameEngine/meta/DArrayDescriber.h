#pragma once

// Description of DArray<T>, the light array used inside records ("DArray<T>" from its argument's
// spelling). It has no base-class member and no container flag: its members are "mSize" and
// "mCapacity" (int), and of its operations only the state CRC lives here; the stream layer adds
// serialisation (streams/DArraySerialize.h). The state CRC folds every element with the caller's
// context and, unlike DCArray, adds nothing between elements.
//
// ContainerDescriber (reached through meta/MetaClassDescription.h) supplies the naming and operation
// helpers. Include this header wherever GetMetaClassDescription<DArray<T>> is instantiated, so that every
// unit builds the same description.

#include <cstdint>

#include "containers/DArray.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace MetaDetail
{
template <class T>
struct TypeNameAppender<DArray<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("DArray<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};

template <class T>
struct DArrayMetaOps
{
    static int32_t MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        DArray<T>& a = *static_cast<DArray<T>*>(pObj);
        MetaClassDescription* element = ElementDescriptionOf<T>::Get();
        MetaOperation op = OperationOrDefault(element, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default);
        bool ok = true;
        for (int32_t i = 0; i < a.mSize; ++i)
            ok = op(a.mpStorage + i, element, nullptr, pUserData) == eMetaOp_Succeed && ok;
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
};
} // namespace MetaDetail

template <class T>
struct MetaTypeDescriber<DArray<T>>
{
    static void Describe(MetaClassDescription* pDescription)
    {
        static MetaOperationDescription sStateCrc;
        static MetaMemberDescription sSize;
        static MetaMemberDescription sCapacity;
        pDescription->Initialize(MetaDetail::ContainerName<DArray<T>>());
        pDescription->mClassSize = static_cast<int32_t>(sizeof(DArray<T>));
        pDescription->mpVTable = &MetaDetail::ObjectFunctionsOf<DArray<T>>::kTable;
        sStateCrc = {eMetaOpId_StateCrc, &MetaDetail::DArrayMetaOps<T>::MetaOperation_StateCrc, nullptr};
        pDescription->AddOperation(&sStateCrc);
        DArray<T> probe;
        const char* base = reinterpret_cast<const char*>(&probe);
        sSize = MetaMemberDescription();
        sSize.mpName = "mSize";
        sSize.mOffset = reinterpret_cast<const char*>(&probe.mSize) - base;
        sSize.mpMemberDesc = GetMetaClassDescription<int>();
        pDescription->AddMember(&sSize);
        sCapacity = MetaMemberDescription();
        sCapacity.mpName = "mCapacity";
        sCapacity.mOffset = reinterpret_cast<const char*>(&probe.mCapacity) - base;
        sCapacity.mpMemberDesc = GetMetaClassDescription<int>();
        pDescription->AddMember(&sCapacity);
    }
};
