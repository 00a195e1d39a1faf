#include "streams/MetaStream_JSONNode.h"

#include <cstring>
#include <new>

#include "streams/MetaStream_JSONDocument.h"
#include "streams/MetaStream_JSONValue.h"

using Node = MetaStream_JSON::Node;
using Value = MetaStream_JSON::Value;

Node::~Node()
{
    DeleteContents();
    delete[] mpName;
}

void Node::DeleteContents()
{
    // Parsed documents are depth-limited, so the recursion through children is bounded.
    for (Node* child = mpFirstChild; child;)
    {
        Node* next = child->mpNext;
        mpDocument->FreeNode(child);
        child = next;
    }
    for (Value* value = mpFirstValue; value;)
    {
        Value* next = value->mpNext;
        mpDocument->FreeValue(value);
        value = next;
    }
    mpFirstChild = mpLastChild = nullptr;
    mpFirstValue = mpLastValue = nullptr;
    mChildCount = 0;
    mValueCount = 0;
}

bool Node::NameIs(const char* pName, size_t length) const
{
    return mNameLength == length && std::memcmp(GetName(), pName, length) == 0;
}

bool Node::SetName(const char* pName, size_t length)
{
    if (length >= UINT32_MAX)
        return false;
    if (length < kInlineName)
    {
        delete[] mpName;
        mpName = nullptr;
        std::memcpy(mInlineName, pName, length);
        mInlineName[length] = '\0';
    }
    else
    {
        char* name = new (std::nothrow) char[length + 1];
        if (!name)
            return false;
        std::memcpy(name, pName, length);
        name[length] = '\0';
        delete[] mpName;
        mpName = name;
    }
    mNameLength = static_cast<uint32_t>(length);
    return true;
}

Node* Node::AddChild(const char* pName, size_t length, const void* pObject)
{
    Node* child = mpDocument ? mpDocument->NewNode() : nullptr;
    if (!child)
        return nullptr;
    if (!child->SetName(pName, length))
    {
        mpDocument->FreeNode(child);
        return nullptr;
    }
    child->mpObject = pObject;
    child->mpDocument = mpDocument;
    child->mpParent = this;
    if (mbAppend || !mpFirstChild)
    {
        child->mpPrev = mpLastChild;
        if (mpLastChild)
            mpLastChild->mpNext = child;
        else
            mpFirstChild = child;
        mpLastChild = child;
    }
    else
    {
        child->mpNext = mpFirstChild;
        mpFirstChild->mpPrev = child;
        mpFirstChild = child;
    }
    ++mChildCount;
    return child;
}

void Node::RemoveChild(Node* pChild)
{
    if (!pChild || pChild->mpParent != this)
        return;
    if (pChild->mpPrev)
        pChild->mpPrev->mpNext = pChild->mpNext;
    else
        mpFirstChild = pChild->mpNext;
    if (pChild->mpNext)
        pChild->mpNext->mpPrev = pChild->mpPrev;
    else
        mpLastChild = pChild->mpPrev;
    pChild->mpPrev = pChild->mpNext = nullptr;
    pChild->mpParent = nullptr;
    --mChildCount;
}

Node* Node::FindChild(const char* pName, size_t length) const
{
    for (Node* child = mpFirstChild; child; child = child->mpNext)
    {
        if (child->NameIs(pName, length))
            return child;
    }
    return nullptr;
}

void Node::AppendValue(Value* pValue)
{
    pValue->mpNext = nullptr;
    pValue->mpPrev = mpLastValue;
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
    if (mpFirstValue)
        mpFirstValue->mpPrev = nullptr;
    else
        mpLastValue = nullptr;
    value->mpNext = nullptr;
    --mValueCount;
    return value;
}
