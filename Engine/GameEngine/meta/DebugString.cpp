#include "meta/DebugString.h"

#include <new>

#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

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

int32_t DebugString::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                              void* pUserData)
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
    // Serialising is added by the stream layer (RegisterStreamMetaOperations).
    static MetaOperationDescription sOps[2];
    BeginDescription<DebugString>(d, "DebugString");
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ConvertFrom, &DebugString::MetaOperation_ConvertFrom, nullptr},
                      {eMetaOpId_StateCrc, &DebugString::MetaOperation_StateCrc, nullptr}});
}
} // namespace

META_DESCRIPTION_GETTER(DebugString, &DescribeDebugString)
