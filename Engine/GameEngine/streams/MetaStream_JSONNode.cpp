#include "streams/MetaStream_JSONNode.h"

#include "streams/MetaStream_JSONValue.h"

MetaStream_JSON::Value* MetaStream_JSON::Node::PopFirstValue()
{
    Value* value = mpFirstValue;
    if (!value)
        return nullptr;
    mpFirstValue = value->mpNext;
    value->mpNext = nullptr;
    --mValueCount;
    return value;
}
