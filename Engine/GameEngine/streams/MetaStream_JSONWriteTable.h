#pragma once

// JSONWriteTable: what a JSON meta stream has written so far, kept flat until it is printed. Nodes
// (named by a Symbol CRC) and values live in two arrays linked by index; each value is formatted
// into one shared text as soon as it is written, so printing only copies text into place. The
// document cannot be printed while it is written because a node's values come before its children
// in the text, a single value prints without brackets, the class table goes in front, and a value
// can be rewritten at an earlier position (SetPos).

#include <cstddef>
#include <cstdint>
#include <new>

#include "containers/DCArray.h"
#include "streams/MetaStream_JSONTextWriter.h"

class JSONWriteTable
{
public:
    JSONWriteTable();
    JSONWriteTable(const JSONWriteTable&) = delete;
    JSONWriteTable& operator=(const JSONWriteTable&) = delete;

    // False once memory ran out (the document is then incomplete).
    bool IsOk() const { return mbOk && mValueText.IsOk(); }

    // Enters the child of the current node named crc; the current node itself again when it has
    // that name and object (a re-entry, closed by one more Leave). Without memory it stays where it
    // is but still counts the entry, so that Begin and End calls stay balanced.
    void Enter(uint64_t crc, const void* pObject);
    void Leave();
    void MoveToRoot() { mCurrent = 0; }

    // Element numbering of the current node: false when it takes no elements (not an array and
    // still empty); otherwise the next element number (from 1) in *pNumber.
    bool NextElement(int32_t* pNumber);
    void SetArray() { mNodes[mCurrent].mbArray = true; }
    // The root's next children go in front of those it has (for the class table).
    void SetRootPrepends(bool prepend) { mNodes[0].mbPrepend = prepend; }

    // The value written at position pos before, or a new value of the current node (a position
    // beyond the last one becomes the last). -1 without memory.
    int32_t TakeValue(int32_t pos, int32_t* pLastIndex);
    // A value's text is written into ValueText() and then assigned from start to the text's end.
    JSONTextWriter& ValueText() { return mValueText; }
    void SetValueText(int32_t value, size_t start);

    // Prints the document: with every value of a node that holds more than one (versioned), or with
    // single values only (plain). False when memory ran out.
    bool Print(JSONTextWriter& out, bool versioned) const;

private:
    struct Node
    {
        uint64_t mCrc = 0;
        const void* mpObject = nullptr;
        int32_t mParent = -1;
        int32_t mFirstChild = -1;
        int32_t mLastChild = -1;
        int32_t mNext = -1;
        int32_t mFirstValue = -1;
        int32_t mLastValue = -1;
        int32_t mValueCount = 0;
        int32_t mChildCount = 0;
        int32_t mReentryCount = 0;
        int32_t mElementCounter = 0;
        bool mbArray = false;
        bool mbPrepend = false;
    };
    struct Value
    {
        size_t mTextStart = 0;
        size_t mTextLength = 0;
        int32_t mIndex = -1;
        int32_t mNext = -1;
    };

    // Elements in blocks of a fixed count, so that a large document never grows one large block
    // (which would copy it and touch fresh pages each time it doubles).
    template <class T>
    class Blocks
    {
    public:
        Blocks() = default;
        ~Blocks()
        {
            for (int32_t i = 0; i < mBlocks.mSize; ++i)
                delete[] mBlocks[i];
        }
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;

        int32_t Size() const { return mSize; }
        T& operator[](int32_t i) { return mBlocks[i >> kShift][i & kMask]; }
        const T& operator[](int32_t i) const { return mBlocks[i >> kShift][i & kMask]; }
        // A new default element at the end; null without memory.
        T* Add()
        {
            if (mSize == INT32_MAX)
                return nullptr;
            if ((mSize >> kShift) == mBlocks.mSize)
            {
                T* block = new (std::nothrow) T[kMask + 1];
                if (!block)
                    return nullptr;
                if (!mBlocks.Push(block))
                {
                    delete[] block;
                    return nullptr;
                }
            }
            T* element = &(*this)[mSize++];
            *element = T();
            return element;
        }

    private:
        static constexpr int32_t kShift = 10;
        static constexpr int32_t kMask = (1 << kShift) - 1;
        DCArray<T*> mBlocks;
        int32_t mSize = 0;
    };

    void PrintNode(JSONTextWriter& out, int32_t index, bool versioned) const;
    void PrintValue(JSONTextWriter& out, const Value& value) const
    {
        out.Raw(mValueText.GetData() + value.mTextStart, value.mTextLength);
    }

    Blocks<Node> mNodes; // the root first
    Blocks<Value> mValues;
    JSONTextWriter mValueText;
    int32_t mCurrent = 0;
    bool mbOk = true;
};
