#include "resources/HandleBase.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/hashing/CRC.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "streams/MetaStream.h"

const HandleBase HandleBase::kEmpty;

HandleBase& HandleBase::operator=(HandleBase&& other) noexcept
{
    if (this != &other)
    {
        HandleObjectInfo* old = mpHandleObjectInfo;
        mpHandleObjectInfo = other.mpHandleObjectInfo;
        other.mpHandleObjectInfo = nullptr;
        if (old != nullptr)
            old->ReleaseReference();
    }
    return *this;
}

void HandleBase::Adopt(HandleObjectInfo* pRecord)
{
    HandleObjectInfo* old = mpHandleObjectInfo;
    mpHandleObjectInfo = pRecord;
    if (old != nullptr)
        old->ReleaseReference();
}

void HandleBase::SetObject(const ResourceAddress& address, MetaClassDescription* pType)
{
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    Adopt(table != nullptr ? table->FindOrCreate(address, pType) : nullptr);
}

bool HandleBase::IsEmpty() const
{
    return mpHandleObjectInfo == nullptr || mpHandleObjectInfo == HandleObjectInfo::GetSharedEmptyRecord();
}

Symbol HandleBase::GetObjectName() const
{
    return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetName() : Symbol();
}

MetaClassDescription* HandleBase::GetTypeDescription() const
{
    return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetType() : nullptr;
}

ResourceAddress HandleBase::GetResourceAddress() const
{
    return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetAddress() : ResourceAddress::sEmpty;
}

ResourceAddress HandleBase::GetLocationAddress() const
{
    return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetResourceAddress() : ResourceAddress::sEmpty;
}

Ptr<ResourceConcreteLocation> HandleBase::GetLocation() const
{
    return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetLocation() : Ptr<ResourceConcreteLocation>();
}

bool HandleBase::IsLoaded() const
{
    return mpHandleObjectInfo != nullptr && mpHandleObjectInfo->IsLoaded();
}

bool HandleBase::IsEvictable() const
{
    return mpHandleObjectInfo != nullptr && mpHandleObjectInfo->IsEvictable();
}

bool HandleBase::IsTemporary() const
{
    return mpHandleObjectInfo != nullptr && mpHandleObjectInfo->IsTemporary();
}

bool HandleBase::IsLoadable() const
{
    const HandleObjectInfo* record = mpHandleObjectInfo;
    if (record == nullptr)
        return false;
    if (record->IsLoaded())
        return true;
    const uint32_t blocked = HandleObjectInfo::eFlag_CacheRecord | HandleObjectInfo::eFlag_LoadFailed |
                             HandleObjectInfo::eFlag_ExternalObject;
    return !record->GetName().IsEmpty() && (record->mFlags & blocked) == 0;
}

bool HandleBase::HasLoadFailed() const
{
    return mpHandleObjectInfo != nullptr && (mpHandleObjectInfo->mFlags & HandleObjectInfo::eFlag_LoadFailed) != 0;
}

bool HandleBase::IsInTable() const
{
    return mpHandleObjectInfo != nullptr && (mpHandleObjectInfo->mFlags & HandleObjectInfo::eFlag_InTable) != 0;
}

bool HandleBase::Save()
{
    return mpHandleObjectInfo != nullptr && mpHandleObjectInfo->Save();
}

bool HandleBase::Reload()
{
    return mpHandleObjectInfo != nullptr && mpHandleObjectInfo->Reload();
}

bool operator==(const HandleBase& a, const HandleBase& b)
{
    const HandleObjectInfo* ra = a.mpHandleObjectInfo;
    const HandleObjectInfo* rb = b.mpHandleObjectInfo;
    if (ra == nullptr || rb == nullptr)
        return ra == rb;
    if (ra->GetObject() != nullptr && rb->GetObject() != nullptr)
        return ra->GetObject() == rb->GetObject();
    return ra == rb;
}

uint64_t HandleNameKey(const HandleBase& handle)
{
    const HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr ? record->GetName().GetCRC() : 0;
}

// --- Meta operations -----------------------------------------------------------------------------

int32_t HandleBase::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    HandleBase* handle = static_cast<HandleBase*>(pObj);
    MetaStream* stream = static_cast<MetaStream*>(pUserData);
    if (handle == nullptr || stream == nullptr)
        return eMetaOp_Succeed;
    if (!stream->IsRead())
    {
        const HandleObjectInfo* record = handle->mpHandleObjectInfo;
        MetaClassDescription* type = record != nullptr ? record->GetType() : nullptr;
        Symbol name = type != nullptr ? record->GetName() : Symbol();
        stream->SerializeSymbol(&name);
        if (!name.IsEmpty())
        {
            uint64_t typeHash = type->mHash;
            stream->SerializeUInt64(&typeHash);
        }
        return eMetaOp_Succeed;
    }
    // A JSON stream has no version of its own and always holds what the writer above wrote.
    if (stream->GetStreamVersion() >= 5 || stream->GetStreamType() == 1)
    {
        if (!stream->CountFits(1, 8))
            return RefuseDataWith(eMetaOp_Fail, "Handle", "handle name cut short");
        Symbol name;
        stream->SerializeSymbol(&name);
        if (name.IsEmpty())
            return eMetaOp_Succeed;
        if (!stream->CountFits(1, 8))
            return RefuseDataWith(eMetaOp_Fail, "Handle", "the type of handle %llu is cut short",
                                  static_cast<unsigned long long>(name.GetCRC()));
        uint64_t typeHash = 0;
        stream->SerializeUInt64(&typeHash);
        // A record without a type could never load: an unknown type fails the read.
        MetaClassDescription* type = FindMetaClassDescription(typeHash);
        if (type == nullptr)
            return RefuseDataWith(eMetaOp_Fail, "Handle", "handle %llu names type %016llx, which is not described",
                                  static_cast<unsigned long long>(name.GetCRC()),
                                  static_cast<unsigned long long>(typeHash));
        handle->SetObject(ResourceAddress(name), type);
        AsyncLoadQueue::QueueReadReference(stream, handle->mpHandleObjectInfo);
        return eMetaOp_Succeed;
    }
    String text;
    if (!stream->SerializeString(&text))
        return RefuseDataWith(eMetaOp_Fail, "Handle", "handle name cut short");
    if (text.empty())
        return eMetaOp_Succeed;
    MetaClassDescription* type = FindMetaClassDescriptionByExtension(text.Extension().c_str());
    if (type == nullptr)
        return RefuseDataWith(eMetaOp_Fail, "Handle", "no resource type for handle \"%s\"", text.c_str());
    // Names read from a file may name resources only, never files.
    handle->SetObject(ResourceAddress::FromDataText(text), type);
    AsyncLoadQueue::QueueReadReference(stream, handle->mpHandleObjectInfo);
    return eMetaOp_Succeed;
}

int32_t HandleBase::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pObjDescription,
                                              MetaMemberDescription* pContext, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj != nullptr && from != nullptr && from->mpFrom != nullptr && from->mpFromDescription != nullptr &&
        (from->mpFromDescription->mFlags & MetaClassDescription::eFlag_Handle) != 0)
    {
        static_cast<HandleBase*>(pObj)->SetObject(static_cast<const HandleBase*>(from->mpFrom)->mpHandleObjectInfo);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
}

int32_t HandleBase::MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* crc = static_cast<MetaOperationStateCrc*>(pUserData);
    const HandleBase* handle = static_cast<const HandleBase*>(pObj);
    if (crc != nullptr && handle != nullptr && handle->mpHandleObjectInfo != nullptr)
    {
        const uint64_t name = handle->mpHandleObjectInfo->GetName().GetCRC();
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(name >> (8 * i));
        crc->mCrc = CRC32(crc->mCrc, bytes, 8);
    }
    return eMetaOp_Succeed;
}

int32_t HandleBase::MetaOperation_Load(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    HandleBase* handle = static_cast<HandleBase*>(pObj);
    HandleObjectInfo* record = handle != nullptr ? handle->mpHandleObjectInfo : nullptr;
    if (record == nullptr || !record->Load())
        return eMetaOp_Fail;
    record->ModifyLockCount(1);
    void* object = handle->GetObject();
    const int32_t result =
        object != nullptr ? PerformMetaOperation(object, record->GetType(), nullptr, eMetaOpId_Load, nullptr, pUserData)
                          : eMetaOp_Fail;
    record->ModifyLockCount(-1);
    return result == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t HandleBase::MetaOperation_GetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const HandleBase* handle = static_cast<const HandleBase*>(pObj);
    String* out = static_cast<String*>(pUserData);
    if (handle != nullptr && out != nullptr && handle->mpHandleObjectInfo != nullptr)
        *out = String(static_cast<uint64_t>(handle->mpHandleObjectInfo->GetName().GetCRC()));
    return eMetaOp_Succeed;
}

int32_t HandleBase::MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                              void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    record->mbEqual = *static_cast<const HandleBase*>(pObj) == *static_cast<const HandleBase*>(record->mpOther);
    return eMetaOp_Succeed;
}

int32_t HandleBase::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    HandleBase* handle = static_cast<HandleBase*>(pObj);
    const String* text = static_cast<const String*>(pUserData);
    if (handle == nullptr || text == nullptr)
        return eMetaOp_Fail;
    if (*text == " (empty)")
    {
        *handle = kEmpty;
        return eMetaOp_Succeed;
    }
    MetaClassDescription* type = nullptr;
    if (!text->empty())
    {
        type = FindMetaClassDescriptionByExtension(text->Extension().c_str());
        if (type == nullptr)
            return eMetaOp_Fail;
    }
    // Handle texts come from data: they may name resources, never files outside the locations.
    handle->SetObject(ResourceAddress::FromDataText(*text, ResourceAddress::eScheme_Locator), type);
    if (handle->mpHandleObjectInfo == HandleObjectInfo::GetSharedEmptyRecord())
        handle->Clear();
    return eMetaOp_Succeed;
}

int32_t HandleBase::MetaOperation_PreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    const HandleBase* handle = static_cast<const HandleBase*>(pObj);
    if (handle == nullptr || handle->mpHandleObjectInfo == nullptr)
        return eMetaOp_Fail;
    const auto* request = static_cast<const MetaOperationPreloadReferences*>(pUserData);
    return handle->mpHandleObjectInfo->Preload(request != nullptr ? request->mPriority : 0.0f) ? eMetaOp_Succeed
                                                                                               : eMetaOp_Fail;
}

void HandleBase::ModifyLock(int32_t delta) const
{
    if (mpHandleObjectInfo != nullptr)
        mpHandleObjectInfo->ModifyLockCount(delta);
}
