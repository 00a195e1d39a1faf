#pragma once

// JSONEmitter: writes the text of a JSON meta stream document while the meta operations run, with
// no tree of the document behind it. It keeps only the chain of open objects, each with the
// offsets at which its text may still change:
// - an object's shape is known only once it has content: one value and nothing else prints as the
//   bare value, more values become the "Stream Data" list (versioned format) or are dropped (plain
//   format), and values that arrive after children are moved in front of them;
// - a value rewritten at an earlier position (SetPos) is patched where it was printed; so the
//   printed place of every value is kept from the first time a position was asked for (GetPos)
//   on, which is the only way a writer learns a position to come back to;
// - the class table must come first but is complete only at the end: Finish gives the text as
//   pieces (the body up to the root's first child, the table, the rest) to write in turn.
// The buffers stay with the emitter, and an emitter released on a thread is taken again by the next
// document written there, so writing many documents does not touch fresh memory each time.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "streams/MetaStream_JSONTextWriter.h"
#include "streams/MetaStream_JSONValue.h"
#include "streams/MetaVersionInfo.h"

// One value to print: a number, a bool, a text or raw bytes (printed as base64).
struct JSONScalar
{
    MetaStream_JSON::Value::Type mType = MetaStream_JSON::Value::eRaw;
    int64_t mInteger = 0;
    double mDouble = 0.0;
    const void* mpBytes = nullptr;
    uint32_t mByteCount = 0;
};

class JSONEmitter
{
public:
    // The key of a node is its printed name, at most this long.
    static constexpr size_t kMaxKey = JSONTextWriter::kKeyBytes;

    // The thread's released emitter, emptied, or a new one; null without memory.
    static JSONEmitter* Acquire(int32_t format);
    // Keeps the emitter for the thread's next document (or frees it when one is kept already).
    static void Release(JSONEmitter* pEmitter);

    JSONEmitter(const JSONEmitter&) = delete;
    JSONEmitter& operator=(const JSONEmitter&) = delete;

    // Starts an empty document.
    void Reset(int32_t format);

    // The open object: its key and object, as the stream checks re-entry.
    bool CurrentIs(const char* pKey, size_t length, const void* pObject) const;
    bool CurrentIsRoot() const { return mFrames.mSize == 1; }
    bool CurrentIsArray() const { return Top().mbArray; }
    bool CurrentIsEmpty() const { return Top().mChildCount == 0 && Top().mValueCount == 0; }
    int32_t NextElement() { return ++Top().mElementCounter; }
    // Marks the open object as an array; done after it has content, the text printed so far is
    // changed to the array's form (elements without keys).
    void SetCurrentArray();
    int32_t& CurrentReentry() { return Top().mReentryCount; }

    // Opens a child of the open object; false without memory (nothing changed then). The key is
    // read from a buffer of kMaxKey characters (as the document's key buffers are).
    bool BeginChild(const char* pKey, size_t length, const void* pObject);
    // Closes the open object (never the root).
    void EndChild();

    // Records the place of every value from now on.
    void TrackPositions() { mbTracking = true; }
    // A value with this position in the open object.
    void AddValue(int32_t index, const JSONScalar& value);
    // Reprints the value printed with this position; false when no printed place is known for it.
    bool RewriteValue(int32_t index, const JSONScalar& value);

    // Closes every open object and puts the class table (versioned format) in front. The text is
    // then the pieces [0, *pSplit) of GetBody(), the table text, and [*pSplit, end) of the body.
    // False when memory ran out.
    bool Finish(const DCArray<MetaVersionInfo>& table, size_t* pSplit);
    const JSONTextWriter& GetBody() const { return mBody; }
    const JSONTextWriter& GetTable() const { return mScratch; }

private:
    enum State : uint8_t
    {
        eEmpty,  // nothing printed after the key
        eSingle, // one value printed bare
        eValues, // the "Stream Data" list is open
        eOpen,   // the bracket is open, values done (printed before mValuesEnd, or dropped)
    };
    struct Frame
    {
        char mKey[kMaxKey];
        uint8_t mKeyLength = 0;
        bool mbArray = false;
        bool mbPrintedValues = false;
        bool mbNeedComma = false; // something precedes the next child inside the bracket
        State mState = eEmpty;
        const void* mpObject = nullptr;
        int32_t mReentryCount = 0;
        int32_t mElementCounter = 0;
        int32_t mChildCount = 0;
        int32_t mValueCount = 0;
        size_t mContentStart = 0;  // after the key
        size_t mValuesEnd = 0;     // the ']' of the printed "Stream Data" list
        size_t mChildrenStart = 0; // where the first child's text begins
    };
    // The printed place of a value written while positions are tracked, in the order of the
    // offsets. A value the plain format drops is not printed; its offset only keeps the order.
    struct Place
    {
        int32_t mIndex;
        uint32_t mLength;
        bool mbPrinted;
        size_t mOffset;
    };

    JSONEmitter() = default;
    Frame& Top() { return mFrames[mFrames.mSize - 1]; }
    const Frame& Top() const { return mFrames[mFrames.mSize - 1]; }
    bool Versioned() const { return mFormat == 1; }
    void Record(int32_t index, size_t offset, size_t length, bool printed);
    // Changes the body at `at` and moves every later place by the difference.
    void Splice(size_t at, size_t removeLength, const char* pText, size_t length);
    // Drops the body from `at` on; places there become unprinted.
    void Cut(size_t at);
    // The open object turns its bare single value into the start of a "Stream Data" list.
    void OpenValueList(Frame& frame);
    void CloseValueList(Frame& frame);
    void PrepareForChild(Frame& frame);
    void Close(Frame& frame);
    // The end of the value printed at offset at (text this emitter printed, so well formed).
    size_t SkipValue(size_t at) const;
    void WriteTable(const DCArray<MetaVersionInfo>& table, bool keyed);

    int32_t mFormat = 1;
    bool mbTracking = false;
    JSONTextWriter mBody{0x40000};
    JSONTextWriter mScratch{256};
    DCArray<Frame> mFrames;
    DCArray<Place> mPlaces;
};

// Prints one value as the stream's documents hold it.
void WriteScalar(JSONTextWriter& out, const JSONScalar& value);
