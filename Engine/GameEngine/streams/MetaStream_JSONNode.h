#pragma once

// One named node of a JSON meta stream document: an object, an array or a single value's holder.
// A node owns its children and its values.

#include <cstddef>
#include <cstdint>

#include "streams/MetaStream_JSON.h"

class MetaStream_JSON::Node
{
public:
    Node() = default;
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const char* GetName() const { return mpName ? mpName : mInlineName; }
    uint32_t GetNameLength() const { return mNameLength; }
    bool NameIs(const char* pName, size_t length) const;
    bool SetName(const char* pName, size_t length);

    // A new child, after the last child (append flag set) or before the first; null without memory.
    Node* AddChild(const char* pName, size_t length, const void* pObject);
    // Unlinks a child (the caller owns it then).
    void RemoveChild(Node* pChild);
    Node* FindChild(const char* pName, size_t length) const;

    void AppendValue(Value* pValue);
    // Unlinks the first value (the caller owns it then); null when there is none.
    Value* PopFirstValue();
    void DeleteContents();

    Node* mpPrev = nullptr;
    Node* mpNext = nullptr;
    const void* mpObject = nullptr;
    Document* mpDocument = nullptr;
    bool mbInStreamData = false;
    int32_t mReentryCount = 0;
    int32_t mElementCounter = 0;
    bool mbArray = false;
    Node* mpParent = nullptr;
    int32_t mChildCount = 0;
    Node* mpFirstChild = nullptr;
    Node* mpLastChild = nullptr;
    int32_t mValueCount = 0;
    Value* mpFirstValue = nullptr;
    Value* mpLastValue = nullptr;
    bool mbAppend = true;
    bool mbMissing = false;

private:
    // Key texts are at most 20 digits: they live in the node; longer parsed keys on the heap.
    static constexpr size_t kInlineName = 24;
    char mInlineName[kInlineName] = {};
    char* mpName = nullptr;
    uint32_t mNameLength = 0;
};
