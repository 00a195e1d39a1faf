#include "meta/DebugString.h"

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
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
