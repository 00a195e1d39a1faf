#include "meta/MetaOperations.h"

#include <cstdlib>
#include <cstring>

#include "containers/ContainerInterface.h"
#include "core/CoreRuntime.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "core/math/Color.h"
#include "core/math/ColorHDR.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"

namespace
{
MetaOperation gSerializeDefault = nullptr;
MetaOperation gSerializeCompleteDefault = nullptr;

// An element (or key) converted into the destination's type: the source itself when the types
// match, else a new object converted through the destination type's operation
// eMetaOpId_ConvertFrom.
struct ConvertedValue
{
    const void* mpValue = nullptr;
    void* mpOwned = nullptr;
    MetaClassDescription* mpOwnedDescription = nullptr;

    ~ConvertedValue()
    {
        if (mpOwned)
            mpOwnedDescription->Delete(mpOwned);
    }

    // False when the value cannot be had: the destination type cannot be made generically or the
    // conversion failed.
    bool Convert(const void* pSource, MetaClassDescription* pSourceDescription, MetaClassDescription* pDestDescription)
    {
        if (pSourceDescription == pDestDescription)
        {
            mpValue = pSource;
            return true;
        }
        if (!pDestDescription || !pSourceDescription)
            return false;
        void* made = pDestDescription->New();
        if (!made)
            return false; // a type without object functions is treated as unknown
        mpOwned = made;
        mpOwnedDescription = pDestDescription;
        MetaOperationConvertFrom from{const_cast<void*>(pSource), pSourceDescription};
        const int32_t result = PerformMetaOperation(made, pDestDescription, nullptr, eMetaOpId_ConvertFrom,
                                                    &MetaOperation_ConvertFrom_Default, &from);
        if (result != eMetaOp_Succeed)
            return false;
        mpValue = made;
        return true;
    }
};

// Containers: element by element (keys too). An element whose key or value cannot be converted is
// left out, and the conversion then answers 0.
int32_t ConvertContainer(ContainerInterface* pDest, ContainerInterface* pSource)
{
    bool ok = true;
    MetaClassDescription* destValue = pDest->GetContainerDataClassDescription();
    MetaClassDescription* sourceValue = pSource->GetContainerDataClassDescription();
    MetaClassDescription* destKey = pDest->IsKeyed() ? pDest->GetContainerKeyClassDescription() : nullptr;
    MetaClassDescription* sourceKey = pSource->IsKeyed() ? pSource->GetContainerKeyClassDescription() : nullptr;
    for (int32_t i = 0; i < pSource->GetSize(); ++i)
    {
        ConvertedValue key;
        int32_t indexKey = i;
        if (destKey)
        {
            const bool keyOk = sourceKey ? key.Convert(pSource->GetKey(i), sourceKey, destKey)
                                         : key.Convert(&indexKey, GetMetaClassDescription<int>(), destKey);
            if (!keyOk)
            {
                ok = false;
                continue;
            }
        }
        ConvertedValue value;
        if (!value.Convert(pSource->GetElement(i), sourceValue, destValue))
        {
            ok = false;
            continue;
        }
        pDest->AddElementAndNotify(i, key.mpValue, value.mpValue, destValue);
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}
} // namespace

void MetaOperationCollectObjects::Release()
{
    std::free(mppObjects);
    mppObjects = nullptr;
    mCount = 0;
    mCapacity = 0;
}

int32_t PerformMetaOperation(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                             int32_t id, MetaOperation pDefault, void* pUserData)
{
    MetaOperation op = pDescription ? pDescription->GetOperation(id) : nullptr;
    if (!op)
        op = pDefault;
    return op ? op(pObj, pDescription, pContext, pUserData) : eMetaOp_Skipped;
}

int32_t MetaGetMemorySize(void* pObj, MetaClassDescription* pDescription)
{
    int32_t size = 0;
    PerformMetaOperation(pObj, pDescription, nullptr, eMetaOpId_GetMemorySize, &MetaOperation_GetMemorySize_Default,
                         &size);
    return size;
}

int32_t MetaOperation_RunOnMembers(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription*, int32_t id,
                                   MetaOperation pFallback, void* pUserData)
{
    bool ok = true;
    if (!pDescription)
        return eMetaOp_Succeed;
    for (MetaMemberDescription* member = pDescription->mpFirstMember; member; member = member->mpNextMember)
    {
        MetaClassDescription* type = member->mpMemberDesc;
        void* sub = static_cast<char*>(pObj) + member->mOffset;
        MetaOperation op = type ? type->GetOperation(id) : nullptr;
        if (!op)
            op = pFallback;
        const int32_t result = op ? op(sub, type, member, pUserData) : eMetaOp_Skipped;
        ok = ok && result != eMetaOp_Fail;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

void SetMetaSerializeDefaults(MetaOperation serializeDefault, MetaOperation serializeCompleteDefault)
{
    gSerializeDefault = serializeDefault;
    gSerializeCompleteDefault = serializeCompleteDefault;
}

int32_t MetaSerializeObject(MetaStream* pStream, void* pObj, MetaClassDescription* pDescription)
{
    const int32_t result =
        PerformMetaOperation(pObj, pDescription, nullptr, eMetaOpId_Serialize, gSerializeDefault, pStream);
    if (result != eMetaOp_Succeed)
        return result;
    return PerformMetaOperation(pObj, pDescription, nullptr, eMetaOpId_SerializeComplete, gSerializeCompleteDefault,
                                pStream);
}

// --- Defaults ----------------------------------------------------------------------------------------

int32_t MetaOperation_StateCrc_Default(void* pObj, MetaClassDescription* pObjDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (!pObjDescription || (pObjDescription->mFlags & MetaClassDescription::eFlag_NoStateCrc))
        return eMetaOp_Succeed;
    if (pContextDescription && (pContextDescription->mFlags & MetaMemberDescription::eFlag_NoStateCrc))
        return eMetaOp_Succeed;
    bool ok = true;
    for (MetaMemberDescription* member = pObjDescription->mpFirstMember; member; member = member->mpNextMember)
    {
        MetaClassDescription* type = member->mpMemberDesc;
        if (!type || (member->mFlags & MetaMemberDescription::eFlag_NoStateCrc) ||
            (type->mFlags & MetaClassDescription::eFlag_NoStateCrc))
            continue;
        const int32_t result = PerformMetaOperation(static_cast<char*>(pObj) + member->mOffset, type, member,
                                                    eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, pUserData);
        ok = ok && result != eMetaOp_Fail;
    }
    const auto* crc = static_cast<const MetaOperationStateCrc*>(pUserData);
    if (crc && crc->mbTrace)
        EngineLog(LogLevel::Ordinary, "Meta", "%s\n", pObjDescription->GetName().c_str());
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t MetaOperation_Equivalence_Default(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription*,
                                          void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (!record || !pObjDescription)
        return eMetaOp_Fail;
    if (!pObjDescription->mpFirstMember)
    {
        record->mbEqual = pObj == record->mpOther ||
                          (pObj && record->mpOther &&
                           std::memcmp(pObj, record->mpOther, static_cast<size_t>(pObjDescription->mClassSize)) == 0);
        return eMetaOp_Fail;
    }
    record->mbEqual = true;
    for (MetaMemberDescription* member = pObjDescription->mpFirstMember; member; member = member->mpNextMember)
    {
        MetaOperationEquivalence memberRecord{false, static_cast<char*>(record->mpOther) + member->mOffset};
        PerformMetaOperation(static_cast<char*>(pObj) + member->mOffset, member->mpMemberDesc, member,
                             eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &memberRecord);
        if (!memberRecord.mbEqual)
        {
            record->mbEqual = false;
            break;
        }
    }
    return eMetaOp_Succeed;
}

int32_t MetaOperation_ConvertFrom_Default(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription*,
                                          void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (!pObj || !pObjDescription || !from || !from->mpFrom || !from->mpFromDescription)
        return eMetaOp_Fail;
    MetaClassDescription* source = from->mpFromDescription;
    MetaClassDescription* container = GetMetaClassDescription<ContainerInterface>();
    if (pObjDescription->IsDerivedFrom(container) && source->IsDerivedFrom(container))
    {
        auto* dest = static_cast<ContainerInterface*>(pObjDescription->CastToBase(pObj, container));
        auto* src = static_cast<ContainerInterface*>(source->CastToBase(from->mpFrom, container));
        if (!dest || !src)
            return eMetaOp_Fail;
        return ConvertContainer(dest, src);
    }
    if (pObjDescription == GetMetaClassDescription<bool>() && source == GetMetaClassDescription<int>())
    {
        *static_cast<bool*>(pObj) = *static_cast<const int32_t*>(from->mpFrom) != 0;
        return eMetaOp_Succeed;
    }
    if (source == GetMetaClassDescription<TextAlignmentType>())
    {
        const int32_t value = static_cast<const TextAlignmentType*>(from->mpFrom)->mAlignmentType;
        if (pObjDescription == GetMetaClassDescription<EnumHTextAlignmentType>())
        {
            static_cast<EnumHTextAlignmentType*>(pObj)->mVal = value == 1 ? 1 : value == 2 ? 2 : value == 4 ? 3 : 0;
            return eMetaOp_Succeed;
        }
        if (pObjDescription == GetMetaClassDescription<EnumVTextAlignmentType>())
        {
            static_cast<EnumVTextAlignmentType*>(pObj)->mVal = value == 8 ? 1 : value == 16 ? 2 : value == 32 ? 3 : 0;
            return eMetaOp_Succeed;
        }
    }
    if (source == GetMetaClassDescription<float>())
    {
        const float f = *static_cast<const float*>(from->mpFrom);
        if (pObjDescription == GetMetaClassDescription<Vector2>())
        {
            *static_cast<Vector2*>(pObj) = Vector2{f, f};
            return eMetaOp_Succeed;
        }
        if (pObjDescription == GetMetaClassDescription<Vector3>())
        {
            *static_cast<Vector3*>(pObj) = Vector3{f, f, f};
            return eMetaOp_Succeed;
        }
        if (pObjDescription == GetMetaClassDescription<Vector4>())
        {
            Vector4& v = *static_cast<Vector4*>(pObj);
            v.x = v.y = v.z = v.w = f;
            return eMetaOp_Succeed;
        }
    }
    if (pObjDescription == GetMetaClassDescription<ColorHDR>() && source == GetMetaClassDescription<Color>())
    {
        const Color& c = *static_cast<const Color*>(from->mpFrom);
        *static_cast<ColorHDR*>(pObj) = ColorHDR{c.r, c.g, c.b, 1.0f};
        return eMetaOp_Succeed;
    }
    if (pObjDescription == GetMetaClassDescription<Color>() && source == GetMetaClassDescription<ColorHDR>())
    {
        const ColorHDR& c = *static_cast<const ColorHDR*>(from->mpFrom);
        *static_cast<Color*>(pObj) = Color(c.r * c.intensity, c.g * c.intensity, c.b * c.intensity, 1.0f);
        return eMetaOp_Succeed;
    }
    return eMetaOp_Fail;
}

int32_t MetaOperation_ToString_Default(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

int32_t MetaOperation_FromString_Default(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

int32_t MetaOperation_CreateAnimMixer_Default(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

int32_t MetaOperation_PreloadReferences_Default(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Skipped;
}

int32_t MetaOperation_GetLength_Default(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<float*>(pUserData) = 0.0f;
    return eMetaOp_Fail;
}

int32_t MetaOperation_GetMemorySize_Default(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<int32_t*>(pUserData) = 0;
    return eMetaOp_Succeed;
}

int32_t MetaOperation_GetName_Default(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<String*>(pUserData) = "QX Object";
    return eMetaOp_Fail;
}

int32_t CollectObjectsOfType(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                             void* pUserData)
{
    auto* collect = static_cast<MetaOperationCollectObjects*>(pUserData);
    if (!collect || !pObjDescription)
        return eMetaOp_Fail;
    void* found = nullptr;
    if (pObjDescription == collect->mpWanted)
        found = pObj;
    else if ((collect->mFlags & MetaOperationCollectObjects::eFlag_AcceptDerived) &&
             pObjDescription->IsDerivedFrom(collect->mpWanted))
        found = pObjDescription->CastToBase(pObj, collect->mpWanted);
    if (found)
    {
        if (collect->mCount == collect->mCapacity)
        {
            const int32_t capacity = collect->mCapacity > 0 ? collect->mCapacity * 2 : 8;
            void* grown = std::realloc(collect->mppObjects, sizeof(void*) * static_cast<size_t>(capacity));
            if (!grown)
                return eMetaOp_Fail;
            collect->mppObjects = static_cast<void**>(grown);
            collect->mCapacity = capacity;
        }
        collect->mppObjects[collect->mCount++] = found;
        return eMetaOp_Succeed;
    }
    return MetaOperation_RunOnMembers(pObj, pObjDescription, pContext, eMetaOpId_CollectObjects, &CollectObjectsOfType,
                                      pUserData);
}

int32_t MetaOperation_RenewIDs_Default(void* pObj, MetaClassDescription* pObjDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData)
{
    return MetaOperation_RunOnMembers(pObj, pObjDescription, pContextDescription, eMetaOpId_RenewIDs,
                                      &MetaOperation_RenewIDs_Default, pUserData);
}
