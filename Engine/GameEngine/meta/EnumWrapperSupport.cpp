#include "meta/EnumWrapperSupport.h"

#include <cstring>
#include <new>

#include "core/diag/ConsoleBase.h"
#include "core/text/String.h"
#include "meta/MetaOperations.h"
#include "meta/TextAlignmentTypes.h"

namespace
{
// A new wrapper holds 0 rather than whatever the heap left there.
void* NewWord()
{
    void* word = ::operator new(4, std::nothrow);
    if (word)
        std::memset(word, 0, 4);
    return word;
}
void DeleteWord(void* p)
{
    ::operator delete(p);
}
void ConstructNothing(void*) {}
void CopyWord(void* pDest, const void* pSrc)
{
    if (pDest && pSrc)
        std::memcpy(pDest, pSrc, 4);
}
void DestroyNothing(void*) {}

// A failed conversion says nothing: the caller decides whether a name that matched nothing is
// worth a message. Whatever level and category were pending on the console are dropped, so that
// they do not colour the next line written.
void DropPendingConsoleMessage()
{
    if (ConsoleBase* console = GetEngineConsole())
        console->SetLevelAndCategory(LogLevel::Ordinary, nullptr);
}
} // namespace

namespace EnumWrapperSupport
{
const MetaObjectFunctions kObjectFunctions = {&NewWord,  &DeleteWord,     &ConstructNothing,
                                              &CopyWord, &DestroyNothing, nullptr};

int32_t ConvertFrom(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj && from && from->mpFrom && from->mpFromDescription == GetMetaClassDescription<int>())
    {
        std::memcpy(pObj, from->mpFrom, 4);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
}

int32_t FromString(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription*, void* pUserData)
{
    const String* text = static_cast<const String*>(pUserData);
    if (!pObj || !text || !pObjDescription || !pObjDescription->mpFirstMember)
        return eMetaOp_Fail;
    for (MetaEnumDescription* value = pObjDescription->mpFirstMember->mpEnumDescriptions; value; value = value->mpNext)
    {
        if (value->mpEnumName && std::strlen(value->mpEnumName) == text->length() &&
            std::memcmp(value->mpEnumName, text->c_str(), text->length()) == 0)
        {
            *static_cast<int32_t*>(pObj) = value->mEnumIntValue;
            return eMetaOp_Succeed;
        }
    }
    DropPendingConsoleMessage();
    return eMetaOp_Fail;
}

int32_t ToString(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData || !pObjDescription || !pObjDescription->mpFirstMember)
        return eMetaOp_Fail;
    const int32_t current = *static_cast<const int32_t*>(pObj);
    for (MetaEnumDescription* value = pObjDescription->mpFirstMember->mpEnumDescriptions; value; value = value->mpNext)
    {
        if (value->mEnumIntValue == current)
        {
            *static_cast<String*>(pUserData) = value->mpEnumName;
            return eMetaOp_Succeed;
        }
    }
    DropPendingConsoleMessage();
    return eMetaOp_Fail;
}

int32_t Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    record->mbEqual = *static_cast<const int32_t*>(pObj) == *static_cast<const int32_t*>(record->mpOther);
    return eMetaOp_Succeed;
}

void AddValueNames(MetaMemberDescription& member, MetaEnumDescription* pRecords, const EnumValueName* pNames,
                   size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        pRecords[i] = MetaEnumDescription();
        pRecords[i].mpEnumName = pNames[i].mpName;
        pRecords[i].mEnumIntValue = pNames[i].mValue;
        member.AddEnumValue(&pRecords[i]);
    }
}

void Describe(MetaClassDescription* d, const char* pName, int32_t classSize, int64_t valueOffset, int64_t baseOffset,
              Records& records, MetaEnumDescription* pValueRecords, const EnumValueName* pNames, size_t count)
{
    d->mFlags |= MetaClassDescription::eFlag_EnumWrapper | MetaClassDescription::eFlag_Flag8;
    d->Initialize(pName);
    d->mClassSize = classSize;
    d->mpVTable = &kObjectFunctions;
    records.mValue = MetaMemberDescription();
    records.mValue.mpName = "mVal";
    records.mValue.mFlags = MetaMemberDescription::eFlag_Enum;
    records.mValue.mOffset = valueOffset;
    records.mValue.mpMemberDesc = GetMetaClassDescription<int>();
    AddValueNames(records.mValue, pValueRecords, pNames, count);
    d->AddMember(&records.mValue);
    records.mBase = MetaMemberDescription();
    records.mBase.mpName = "Baseclass_EnumBase";
    records.mBase.mFlags = MetaMemberDescription::eFlag_BaseClass;
    records.mBase.mOffset = baseOffset;
    records.mBase.mpMemberDesc = GetMetaClassDescription<EnumBase>();
    d->AddMember(&records.mBase);
    const MetaOperationDescription rows[4] = {{eMetaOpId_ConvertFrom, &ConvertFrom, nullptr},
                                              {eMetaOpId_FromString, &FromString, nullptr},
                                              {eMetaOpId_ToString, &ToString, nullptr},
                                              {eMetaOpId_Equivalence, &Equivalence, nullptr}};
    for (int i = 0; i < 4; ++i)
    {
        records.mOperations[i] = rows[i];
        d->AddOperation(&records.mOperations[i]);
    }
}
} // namespace EnumWrapperSupport
