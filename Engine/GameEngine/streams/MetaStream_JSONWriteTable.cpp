#include "streams/MetaStream_JSONWriteTable.h"

#include "streams/MetaStream_JSONDocument.h"

namespace
{
constexpr size_t kInitialValueText = 0x10000;
constexpr char kStreamDataKey[] = "\"Stream Data\":[";
} // namespace

JSONWriteTable::JSONWriteTable() : mValueText(kInitialValueText)
{
    mbOk = mNodes.Add() != nullptr;
}

void JSONWriteTable::Enter(uint64_t crc, const void* pObject)
{
    if (!mbOk)
        return;
    {
        Node& current = mNodes[mCurrent];
        if (mCurrent != 0 && current.mCrc == crc && current.mpObject == pObject)
        {
            ++current.mReentryCount;
            return;
        }
    }
    const int32_t parentIndex = mCurrent;
    const int32_t index = mNodes.Size();
    Node* child = mNodes.Add();
    if (!child)
    {
        mbOk = false;
        ++mNodes[parentIndex].mReentryCount;
        return;
    }
    child->mCrc = crc;
    child->mpObject = pObject;
    child->mParent = parentIndex;
    child->mReentryCount = 1;
    Node& parent = mNodes[parentIndex];
    if (parent.mbPrepend && parent.mFirstChild >= 0)
    {
        child->mNext = parent.mFirstChild;
        parent.mFirstChild = index;
    }
    else
    {
        if (parent.mLastChild >= 0)
            mNodes[parent.mLastChild].mNext = index;
        else
            parent.mFirstChild = index;
        parent.mLastChild = index;
    }
    ++parent.mChildCount;
    mCurrent = index;
}

void JSONWriteTable::Leave()
{
    if (!mbOk)
        return;
    Node& current = mNodes[mCurrent];
    if (current.mReentryCount > 0)
        --current.mReentryCount;
    if (current.mReentryCount > 0 || mCurrent == 0)
        return;
    mCurrent = current.mParent;
}

bool JSONWriteTable::NextElement(int32_t* pNumber)
{
    if (!mbOk)
        return false;
    Node& current = mNodes[mCurrent];
    if (!current.mbArray && current.mChildCount == 0 && current.mValueCount == 0)
        return false;
    *pNumber = ++current.mElementCounter;
    return true;
}

int32_t JSONWriteTable::TakeValue(int32_t pos, int32_t* pLastIndex)
{
    if (!mbOk)
        return -1;
    if (pos != *pLastIndex + 1)
    {
        // A rewrite: positions are unique, so the first value found is the one.
        for (int32_t i = 0; i < mValues.Size(); ++i)
        {
            if (mValues[i].mIndex == pos)
                return i;
        }
    }
    const int32_t index = mValues.Size();
    Value* value = mValues.Add();
    if (!value)
    {
        mbOk = false;
        return -1;
    }
    value->mIndex = pos;
    Node& node = mNodes[mCurrent];
    if (node.mLastValue >= 0)
        mValues[node.mLastValue].mNext = index;
    else
        node.mFirstValue = index;
    node.mLastValue = index;
    ++node.mValueCount;
    if (pos > *pLastIndex)
        *pLastIndex = pos;
    return index;
}

void JSONWriteTable::SetValueText(int32_t value, size_t start)
{
    mValues[value].mTextStart = start;
    mValues[value].mTextLength = mValueText.GetSize() - start;
}

bool JSONWriteTable::Print(JSONTextWriter& out, bool versioned) const
{
    if (!IsOk())
        return false;
    PrintNode(out, 0, versioned);
    return out.IsOk();
}

void JSONWriteTable::PrintNode(JSONTextWriter& out, int32_t index, bool versioned) const
{
    const Node& node = mNodes[index];
    const bool named = index != 0;
    if (named && !mNodes[node.mParent].mbArray)
    {
        char key[MetaStream_JSON::Document::kKeyTextSize];
        const size_t n = MetaStream_JSON::Document::KeyText(node.mCrc, key);
        out.Raw('"');
        out.Raw(key, n);
        out.Raw("\":", 2);
    }
    if (named && node.mValueCount == 1 && node.mChildCount == 0)
    {
        PrintValue(out, mValues[node.mFirstValue]);
        return;
    }
    out.Raw(node.mbArray ? '[' : '{');
    bool printedValues = false;
    if (versioned && node.mValueCount > 0)
    {
        if (node.mbArray)
            out.Raw('{');
        out.Raw(kStreamDataKey, sizeof(kStreamDataKey) - 1);
        for (int32_t v = node.mFirstValue; v >= 0; v = mValues[v].mNext)
        {
            if (v != node.mFirstValue)
                out.Raw(',');
            PrintValue(out, mValues[v]);
        }
        out.Raw(']');
        if (node.mbArray)
            out.Raw('}');
        printedValues = true;
    }
    if (node.mChildCount > 0 && printedValues)
        out.Raw(',');
    for (int32_t child = node.mFirstChild; child >= 0; child = mNodes[child].mNext)
    {
        if (child != node.mFirstChild)
            out.Raw(',');
        PrintNode(out, child, versioned);
    }
    out.Raw(node.mbArray ? ']' : '}');
}
