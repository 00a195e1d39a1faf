#pragma once

// One named node of a JSON meta stream document being read: an object, an array or a single
// value's holder, with its children and values. Nodes and values live in the document's blocks;
// their names and texts are views of the document's text (or of the document's blocks), so a node
// owns nothing and is dropped by forgetting it. The elements of an array are named by their index
// alone (their key text is the document's to give), so that they are matched by comparing indices.

#include <cstddef>
#include <cstdint>

#include "streams/MetaStream_JSON.h"

// A name to look up or give: its text, and for the key of an array element its index (0 otherwise).
struct JSONName
{
    const char* mpText = "";
    uint32_t mLength = 0;
    int32_t mElement = 0;
};

class MetaStream_JSON::Node
{
public:
    void SetName(const JSONName& name)
    {
        mpName = name.mpText;
        mNameLength = name.mLength;
        mElement = name.mElement;
    }

    // Links a new child after the last child (append flag set) or before the first.
    void LinkChild(Node* pChild);
    // Unlinks a child, given the child before it (null for the first one).
    void UnlinkChild(Node* pChild, Node* pBefore);

    void AppendValue(Value* pValue);
    // Unlinks the first value; null when there is none.
    Value* PopFirstValue();

    Node* mpNext = nullptr;
    Node* mpParent = nullptr;
    Node* mpFirstChild = nullptr;
    Node* mpLastChild = nullptr;
    Value* mpFirstValue = nullptr;
    Value* mpLastValue = nullptr;
    const char* mpName = ""; // the text of a name that is not an element's index
    uint32_t mNameLength = 0;
    int32_t mElement = 0; // an element's index
    int32_t mChildCount = 0;
    int32_t mValueCount = 0;
    int32_t mReentryCount = 0;
    int32_t mElementCounter = 0;
    bool mbArray = false;
    bool mbInStreamData = false;
    bool mbAppend = true;
    bool mbMissing = false;
};
