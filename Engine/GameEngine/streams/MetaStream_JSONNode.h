#pragma once

// One named node of a JSON meta stream document being read: an object, an array or a single
// value's holder, with its children and values. Nodes and values live in the document's blocks;
// their names and texts are views of the document's text (or of the document's blocks), so a node
// owns nothing and is dropped by forgetting it. The elements of an array are named by their index
// alone (their key text is the document's to give), so that they are matched by comparing indices.

#include <cstddef>
#include <cstdint>

#include "streams/MetaStream_JSON.h"
#include "streams/MetaStream_JSONValue.h"

// A name to look up or give: its text, and for the key of an array element its index (0 otherwise).
// A name made from a Symbol also carries that Symbol's CRC (its text is the CRC's decimal text), so
// that it can be told apart from an element without printing the element's key.
struct JSONName
{
    const char* mpText = "";
    uint32_t mLength = 0;
    int32_t mElement = 0;
    uint64_t mCrc = 0;
    bool mbHasCrc = false;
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

    // Links a child in front of the others.
    void PrependChild(Node* pChild)
    {
        pChild->mpNext = mpFirstChild;
        mpFirstChild = pChild;
        ++mChildCount;
    }
    // Unlinks a child, given the child before it (null for the first one).
    void UnlinkChild(Node* pChild, Node* pBefore)
    {
        (pBefore ? pBefore->mpNext : mpFirstChild) = pChild->mpNext;
        pChild->mpNext = nullptr;
        --mChildCount;
    }
    // Unlinks the first value; null when there is none.
    Value* PopFirstValue()
    {
        Value* value = mpFirstValue;
        if (!value)
            return nullptr;
        mpFirstValue = value->mpNext;
        value->mpNext = nullptr;
        --mValueCount;
        return value;
    }

    // The links: the tails of the lists and the way up are kept by the walks (parse and read).
    Node* mpNext = nullptr;
    Node* mpFirstChild = nullptr;
    Value* mpFirstValue = nullptr;
    const char* mpName = ""; // the text of a name that is not an element's index
    uint32_t mNameLength = 0;
    int32_t mElement = 0; // an element's index
    int32_t mChildCount = 0;
    int32_t mValueCount = 0;
    bool mbArray = false;
    bool mbInStreamData = false; // while parsing: a "Stream Data" list of this node is open
    bool mbMissing = false;      // a placeholder for a name the document lacks
};
