#include "streams/MetaStream_JSONNode.h"

#include "streams/MetaStream_JSONValue.h"

using Node = MetaStream_JSON::Node;
using Value = MetaStream_JSON::Value;

void Node::LinkChild(Node* pChild)
{
    pChild->mpParent = this;
    if (mbAppend || !mpFirstChild)
    {
        pChild->mpNext = nullptr;
        if (mpLastChild)
            mpLastChild->mpNext = pChild;
        else
            mpFirstChild = pChild;
        mpLastChild = pChild;
    }
    else
    {
        pChild->mpNext = mpFirstChild;
        mpFirstChild = pChild;
    }
    ++mChildCount;
}

void Node::UnlinkChild(Node* pChild, Node* pBefore)
{
    if (pBefore)
        pBefore->mpNext = pChild->mpNext;
    else
        mpFirstChild = pChild->mpNext;
    if (mpLastChild == pChild)
        mpLastChild = pBefore;
    pChild->mpNext = nullptr;
    pChild->mpParent = nullptr;
    --mChildCount;
}

void Node::AppendValue(Value* pValue)
{
    pValue->mpNext = nullptr;
    if (mpLastValue)
        mpLastValue->mpNext = pValue;
    else
        mpFirstValue = pValue;
    mpLastValue = pValue;
    ++mValueCount;
}

Value* Node::PopFirstValue()
{
    Value* value = mpFirstValue;
    if (!value)
        return nullptr;
    mpFirstValue = value->mpNext;
    if (!mpFirstValue)
        mpLastValue = nullptr;
    value->mpNext = nullptr;
    --mValueCount;
    return value;
}
