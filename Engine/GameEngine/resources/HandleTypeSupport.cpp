#include "resources/HandleTypeSupport.h"

#include "address/ResourceAddress.h"
#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"

namespace
{
class LockAccess : public HandleBase
{
public:
    static void Lock(const HandleBase& handle, int32_t delta)
    {
        static_cast<const LockAccess&>(handle).ModifyLock(delta);
    }
};

// The destination takes the temporary's record: the temporary's record is locked before the old
// lock is dropped, so an object shared by both is never without a lock.
void TakeOverLocked(HandleBase& destination, HandleBase& temporary)
{
    LockAccess::Lock(temporary, 1);
    LockAccess::Lock(destination, -1);
    destination.Clear();
    destination.SetObject(temporary.GetHandleObjectInfo());
    LockAccess::Lock(destination, 1);
    LockAccess::Lock(temporary, -1);
    temporary.Clear();
}

bool IsStringType(const MetaClassDescription* pDescription)
{
    return pDescription == GetMetaClassDescription<String>();
}
} // namespace

namespace TypedHandleSupport
{
int32_t Serialize(void* pObj, MetaClassDescription* pResourceType, void* pUserData)
{
    HandleBase* handle = static_cast<HandleBase*>(pObj);
    MetaStream* stream = static_cast<MetaStream*>(pUserData);
    if (handle == nullptr || stream == nullptr)
        return eMetaOp_Succeed;
    if (!stream->IsRead())
    {
        Symbol name = handle->GetObjectName();
        stream->SerializeSymbol(&name);
        return eMetaOp_Succeed;
    }
    Symbol name;
    if (stream->GetStreamVersion() >= 5 || stream->GetStreamType() == 1)
    {
        stream->SerializeSymbol(&name);
    }
    else
    {
        String text;
        stream->SerializeString(&text);
        name = text.empty() ? Symbol() : Symbol(text);
    }
    // An empty name leaves the handle as it was.
    if (!name.IsEmpty())
    {
        handle->SetObject(ResourceAddress(name), pResourceType);
        AsyncLoadQueue::QueueReadReference(stream, handle->GetHandleObjectInfo());
    }
    return eMetaOp_Succeed;
}

int32_t ConvertFrom(void* pObj, MetaClassDescription* pResourceType, MetaClassDescription* pObjDescription,
                    MetaMemberDescription* pContext, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj == nullptr || from == nullptr || from->mpFrom == nullptr || from->mpFromDescription == nullptr)
        return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
    HandleBase temporary;
    if (IsStringType(from->mpFromDescription))
        temporary.SetObject(ResourceAddress::FromDataText(*static_cast<const String*>(from->mpFrom)), pResourceType);
    else if ((from->mpFromDescription->mFlags & MetaClassDescription::eFlag_Handle) != 0)
        temporary.SetObject(ResourceAddress(static_cast<const HandleBase*>(from->mpFrom)->GetObjectName()),
                            pResourceType);
    else
        return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
    HandleBase* destination = static_cast<HandleBase*>(pObj);
    destination->Clear();
    destination->SetObject(temporary.GetHandleObjectInfo());
    return eMetaOp_Succeed;
}

int32_t FromString(void* pObj, MetaClassDescription* pResourceType, void* pUserData)
{
    String* text = static_cast<String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    const bool isEmptyHandle = *text == " (empty)";
    const char* ext = pResourceType != nullptr ? pResourceType->mpExt : nullptr;
    if (ext != nullptr && *ext != '\0' && !text->empty() && !isEmptyHandle && text->Extension().empty())
        text->SetExtension(ext);
    if (!text->empty() && !isEmptyHandle)
    {
        // A record of another type must never end up behind a Handle<T>.
        const MetaClassDescription* named = FindMetaClassDescriptionByExtension(text->Extension().c_str());
        if (named != nullptr && pResourceType != nullptr && !named->IsDerivedFrom(pResourceType))
        {
            EngineLog(LogLevel::Ordinary, nullptr, "%s", text->c_str());
            return eMetaOp_Fail;
        }
    }
    return HandleBase::MetaOperation_FromString(pObj, GetMetaClassDescription<HandleBase>(), nullptr, text);
}

int32_t Load(void* pObj, MetaClassDescription*, MetaMemberDescription* pContext, void* pUserData)
{
    return HandleBase::MetaOperation_Load(pObj, GetMetaClassDescription<HandleBase>(), pContext, pUserData);
}

int32_t LockConvertFrom(void* pObj, MetaClassDescription* pResourceType, MetaClassDescription* pHandleOfT,
                        MetaClassDescription* pObjDescription, MetaMemberDescription* pContext, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj == nullptr || from == nullptr || from->mpFrom == nullptr)
        return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
    HandleBase* destination = static_cast<HandleBase*>(pObj);
    if (IsStringType(from->mpFromDescription))
    {
        HandleBase temporary;
        temporary.SetObject(ResourceAddress::FromDataText(*static_cast<const String*>(from->mpFrom)), pResourceType);
        TakeOverLocked(*destination, temporary);
        return eMetaOp_Succeed;
    }
    if (from->mpFromDescription == pHandleOfT)
    {
        HandleBase source(*static_cast<const HandleBase*>(from->mpFrom));
        TakeOverLocked(*destination, source);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
}

int32_t LockFromString(void* pObj, MetaClassDescription* pResourceType, void* pUserData)
{
    const String* text = static_cast<const String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    HandleBase temporary;
    temporary.SetObject(ResourceAddress::FromDataText(*text), pResourceType);
    TakeOverLocked(*static_cast<HandleBase*>(pObj), temporary);
    return eMetaOp_Succeed;
}

void Describe(MetaClassDescription* pDescription, MetaClassDescription* pResourceType,
              MetaOperationDescription (&operations)[9], MetaMemberDescription& baseMember,
              const MetaObjectFunctions* pObjectFunctions, MetaOperation serialize, MetaOperation convertFrom,
              MetaOperation fromString, MetaOperation createComputedValue)
{
    const String resourceName = pResourceType != nullptr ? pResourceType->GetName() : String();
    const char* name = nullptr;
    if (!resourceName.empty())
    {
        const String text = String("Handle<") + resourceName + ">";
        name = MetaDetail::KeepName(text.c_str(), static_cast<uint32_t>(text.length()));
    }
    BeginDescription(pDescription, name, MetaClassDescription::eFlag_Handle | MetaClassDescription::eFlag_Flag4,
                     static_cast<int32_t>(sizeof(HandleBase)), pObjectFunctions);

    baseMember = MetaMemberDescription();
    baseMember.mpName = "Baseclass_HandleBase";
    baseMember.mOffset = 0;
    baseMember.mFlags = MetaMemberDescription::eFlag_BaseClass;
    baseMember.mpMemberDesc = GetMetaClassDescription<HandleBase>();
    pDescription->AddMember(&baseMember);

    // Registration order of the engine.
    AddOperationRows(pDescription, operations,
                     {
                         {eMetaOpId_Serialize, serialize, nullptr},
                         {eMetaOpId_StateCrc, &HandleBase::MetaOperation_StateCrc, nullptr},
                         {eMetaOpId_Equivalence, &HandleBase::MetaOperation_Equivalence, nullptr},
                         {eMetaOpId_ConvertFrom, convertFrom, nullptr},
                         {eMetaOpId_Load, &TypedHandleSupport::Load, nullptr},
                         {eMetaOpId_GetName, &HandleBase::MetaOperation_GetName, nullptr},
                         {eMetaOpId_CreateComputedValue, createComputedValue, nullptr},
                         {eMetaOpId_FromString, fromString, nullptr},
                         {eMetaOpId_PreloadReferences, &HandleBase::MetaOperation_PreloadReferences, nullptr},
                     });
}
} // namespace TypedHandleSupport

// --- The untyped handle's description -------------------------------------------------------------

namespace
{
void DescribeHandleBase(MetaClassDescription* pDescription)
{
    static MetaOperationDescription sOperations[8];
    BeginDescription<HandleBase>(pDescription, "HandleBase");
    AddOperationRows(pDescription, sOperations,
                     {
                         {eMetaOpId_Serialize, &HandleBase::MetaOperation_Serialize, nullptr},
                         {eMetaOpId_ConvertFrom, &HandleBase::MetaOperation_ConvertFrom, nullptr},
                         {eMetaOpId_StateCrc, &HandleBase::MetaOperation_StateCrc, nullptr},
                         {eMetaOpId_Load, &HandleBase::MetaOperation_Load, nullptr},
                         {eMetaOpId_GetName, &HandleBase::MetaOperation_GetName, nullptr},
                         {eMetaOpId_Equivalence, &HandleBase::MetaOperation_Equivalence, nullptr},
                         {eMetaOpId_FromString, &HandleBase::MetaOperation_FromString, nullptr},
                         {eMetaOpId_PreloadReferences, &HandleBase::MetaOperation_PreloadReferences, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(HandleBase, &DescribeHandleBase)
