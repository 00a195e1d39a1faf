#include "meta/DebugString.h"

#include <new>

#include "core/CRC.h"
#include "core/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"

int32_t DebugString::MetaOperation_Serialize(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    MetaStream* stream = static_cast<MetaStream*>(pUserData);
    if (stream && (stream->GetMode() == eMetaStreamMode_Read || stream->GetMode() == eMetaStreamMode_Write))
    {
        // A stored String that cannot be read (or written) is a failed member, not an empty one.
        String placeholder;
        if (!stream->SerializeString(&placeholder))
            return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

int32_t DebugString::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pObjDescription,
                                               MetaMemberDescription* pContext, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj && from && from->mpFrom && from->mpFromDescription == GetMetaClassDescription<String>())
    {
        const String& source = *static_cast<const String*>(from->mpFrom);
        try
        {
            static_cast<DebugString*>(pObj)->mText.assign(source.c_str(), source.length());
        }
        catch (const std::exception&)
        {
            return eMetaOp_OutOfMemory;
        }
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
}

int32_t DebugString::MetaOperation_StateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* crc = static_cast<MetaOperationStateCrc*>(pUserData);
    const std::string& text = static_cast<const DebugString*>(pObj)->mText;
    crc->mCrc = CRC32(crc->mCrc, text.data(), static_cast<uint32_t>(text.size()));
    return eMetaOp_Succeed;
}

int32_t DebugString::MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const std::string& text = static_cast<const DebugString*>(pObj)->mText;
    *static_cast<String*>(pUserData) = String(text.c_str(), text.size());
    return eMetaOp_Succeed;
}

int32_t DebugString::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const String& source = *static_cast<const String*>(pUserData);
    try
    {
        static_cast<DebugString*>(pObj)->mText.assign(source.c_str(), source.length());
    }
    catch (const std::exception&)
    {
        return eMetaOp_OutOfMemory;
    }
    return eMetaOp_Succeed;
}

namespace
{
void DescribeDebugString(MetaClassDescription* d)
{
    static MetaOperationDescription sOps[3];
    BeginDescription<DebugString>(d, "DebugString");
    AddOperationRows(d, sOps,
                     {{eMetaOpId_Serialize, &DebugString::MetaOperation_Serialize, nullptr},
                      {eMetaOpId_ConvertFrom, &DebugString::MetaOperation_ConvertFrom, nullptr},
                      {eMetaOpId_StateCrc, &DebugString::MetaOperation_StateCrc, nullptr}});
}
} // namespace

META_DESCRIPTION_GETTER(DebugString, &DescribeDebugString)
