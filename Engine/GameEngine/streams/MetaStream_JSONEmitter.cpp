#include "streams/MetaStream_JSONEmitter.h"

#include <cstring>
#include <new>

#include "core/text/Symbol.h"
#include "streams/MetaStream_JSONDocument.h"

using Value = MetaStream_JSON::Value;

namespace
{
constexpr char kStreamDataList[] = "\"Stream Data\":[";
constexpr size_t kStreamDataListLength = sizeof(kStreamDataList) - 1;

// The emitter a thread released last, for its next document.
struct SpareEmitter
{
    JSONEmitter* mpEmitter = nullptr;
    ~SpareEmitter();
};
thread_local SpareEmitter tSpare;

char OpenBracket(bool array)
{
    return array ? '[' : '{';
}
char CloseBracket(bool array)
{
    return array ? ']' : '}';
}

// The printed key of a name, worked out once.
struct FixedKey
{
    char mText[MetaStream_JSON::Document::kKeyTextSize];
    size_t mLength;
    explicit FixedKey(const char* pName) : mLength(MetaStream_JSON::Document::KeyText(Symbol(pName).GetCRC(), mText)) {}
};
} // namespace

SpareEmitter::~SpareEmitter()
{
    delete mpEmitter;
}

void WriteScalar(JSONTextWriter& out, const JSONScalar& value)
{
    switch (value.mType)
    {
    case Value::eBool: out.Bool(value.mInteger != 0); break;
    case Value::eInt8:
    case Value::eUInt8:
    case Value::eInt16:
    case Value::eUInt16:
    case Value::eInt32:
    case Value::eUInt32:
        // 32-bit signed numbers: uint32 values above 0x7FFFFFFF print as negative numbers.
        out.Int32(static_cast<int32_t>(static_cast<uint32_t>(value.mInteger)));
        break;
    case Value::eInt64:
    case Value::eUInt64:
    {
        uint8_t bytes[8];
        const uint64_t v = static_cast<uint64_t>(value.mInteger);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
        out.Base64(bytes, 8);
        break;
    }
    case Value::eFloat:
    case Value::eDouble: out.Double(value.mDouble); break;
    case Value::eString:
        out.String(value.mpBytes ? static_cast<const char*>(value.mpBytes) : "", value.mByteCount);
        break;
    case Value::eRaw: out.Base64(value.mpBytes, value.mByteCount); break;
    }
}

JSONEmitter* JSONEmitter::Acquire(int32_t format)
{
    JSONEmitter* emitter = tSpare.mpEmitter;
    tSpare.mpEmitter = nullptr;
    if (!emitter)
        emitter = new (std::nothrow) JSONEmitter();
    if (!emitter)
        return nullptr;
    emitter->Reset(format);
    if (emitter->mFrames.mSize != 1 || !emitter->mBody.IsOk() || !emitter->mScratch.IsOk())
    {
        delete emitter;
        return nullptr;
    }
    return emitter;
}

void JSONEmitter::Release(JSONEmitter* pEmitter)
{
    if (!pEmitter)
        return;
    if (tSpare.mpEmitter)
        delete pEmitter;
    else
        tSpare.mpEmitter = pEmitter;
}

void JSONEmitter::Reset(int32_t format)
{
    mFormat = format;
    mbTracking = false;
    mBody.Clear();
    mScratch.Clear();
    mFrames.Truncate(0);
    mPlaces.Truncate(0);
    mFrames.AddDefault(); // the root: no key, never a bare value
}

bool JSONEmitter::CurrentIs(const char* pKey, size_t length, const void* pObject) const
{
    const Frame& top = Top();
    return mFrames.mSize > 1 && top.mpObject == pObject && top.mKeyLength == length &&
           std::memcmp(top.mKey, pKey, length) == 0;
}

void JSONEmitter::Record(int32_t index, size_t offset, size_t length, bool printed)
{
    if (!mbTracking)
        return;
    Place place;
    place.mIndex = index;
    place.mLength = static_cast<uint32_t>(length);
    place.mbPrinted = printed;
    place.mOffset = offset;
    // Places stay in the order of their offsets (a value moved in front of children goes back).
    if (!mPlaces.Push(place))
        return;
    for (int32_t i = mPlaces.mSize - 1; i > 0 && mPlaces[i - 1].mOffset > offset; --i)
    {
        const Place before = mPlaces[i - 1];
        mPlaces[i - 1] = mPlaces[i];
        mPlaces[i] = before;
    }
}

void JSONEmitter::Splice(size_t at, size_t removeLength, const char* pText, size_t length)
{
    const size_t oldSize = mBody.GetSize();
    mBody.Splice(at, removeLength, pText, length);
    if (mBody.GetSize() != oldSize + length - removeLength)
        return; // no memory: the writer has failed
    const size_t end = at + removeLength;
    for (int32_t i = mPlaces.mSize - 1; i >= 0 && mPlaces[i].mOffset >= end; --i)
        mPlaces[i].mOffset = mPlaces[i].mOffset + length - removeLength;
    // An insertion at the very start of an object's text stays inside that object.
    for (int32_t i = 0; i < mFrames.mSize; ++i)
    {
        Frame& frame = mFrames[i];
        for (size_t* offset : {&frame.mContentStart, &frame.mValuesEnd, &frame.mChildrenStart})
        {
            if (*offset >= end && !(removeLength == 0 && *offset == at))
                *offset = *offset + length - removeLength;
        }
    }
}

void JSONEmitter::Cut(size_t at)
{
    mBody.Truncate(at);
    for (int32_t i = mPlaces.mSize - 1; i >= 0 && mPlaces[i].mOffset >= at; --i)
        mPlaces[i].mbPrinted = false;
}

void JSONEmitter::OpenValueList(Frame& frame)
{
    char prefix[2 + kStreamDataListLength];
    size_t n = 0;
    prefix[n++] = OpenBracket(frame.mbArray);
    if (frame.mbArray)
        prefix[n++] = '{';
    std::memcpy(prefix + n, kStreamDataList, kStreamDataListLength);
    n += kStreamDataListLength;
    if (frame.mState == eSingle)
        Splice(frame.mContentStart, 0, prefix, n);
    else
        mBody.Raw(prefix, n);
    frame.mState = eValues;
    frame.mbPrintedValues = true;
}

void JSONEmitter::CloseValueList(Frame& frame)
{
    frame.mValuesEnd = mBody.GetSize();
    mBody.Raw(']');
    if (frame.mbArray)
        mBody.Raw('}');
    frame.mState = eOpen;
    frame.mbNeedComma = true;
}

void JSONEmitter::AddValue(int32_t index, const JSONScalar& value)
{
    Frame& frame = Top();
    ++frame.mValueCount;
    const bool root = mFrames.mSize == 1;
    switch (frame.mState)
    {
    case eEmpty:
        if (!root)
        {
            frame.mState = eSingle;
            break;
        }
        if (Versioned())
        {
            OpenValueList(frame);
            break;
        }
        mBody.Raw(OpenBracket(frame.mbArray));
        frame.mState = eOpen;
        Record(index, mBody.GetSize(), 0, false);
        return;
    case eSingle:
        if (Versioned())
        {
            OpenValueList(frame);
            mBody.Raw(',');
            break;
        }
        // Plain documents keep only single values.
        Cut(frame.mContentStart);
        mBody.Raw(OpenBracket(frame.mbArray));
        frame.mState = eOpen;
        Record(index, mBody.GetSize(), 0, false);
        return;
    case eValues: mBody.Raw(','); break;
    case eOpen:
    {
        if (!Versioned())
        {
            Record(index, mBody.GetSize(), 0, false);
            return;
        }
        // After children: the value joins the list printed in front of them.
        mScratch.Clear();
        size_t valueStart = 0;
        size_t at = 0;
        if (frame.mbPrintedValues)
        {
            mScratch.Raw(',');
            valueStart = 1;
            at = frame.mValuesEnd;
        }
        else
        {
            if (frame.mbArray)
                mScratch.Raw('{');
            mScratch.Raw(kStreamDataList, kStreamDataListLength);
            valueStart = mScratch.GetSize();
            at = frame.mContentStart + 1;
        }
        WriteScalar(mScratch, value);
        const size_t valueLength = mScratch.GetSize() - valueStart;
        const size_t listEnd = mScratch.GetSize();
        if (!frame.mbPrintedValues)
        {
            mScratch.Raw(']');
            if (frame.mbArray)
                mScratch.Raw('}');
            if (frame.mChildCount > 0)
                mScratch.Raw(',');
            else
                frame.mbNeedComma = true;
        }
        if (!mScratch.IsOk())
            return;
        Splice(at, 0, mScratch.GetData(), mScratch.GetSize());
        frame.mValuesEnd = at + listEnd;
        if (frame.mChildCount > 0 && !frame.mbPrintedValues)
            frame.mChildrenStart += mScratch.GetSize();
        frame.mbPrintedValues = true;
        Record(index, at + valueStart, valueLength, true);
        return;
    }
    }
    const size_t start = mBody.GetSize();
    WriteScalar(mBody, value);
    Record(index, start, mBody.GetSize() - start, true);
}

bool JSONEmitter::RewriteValue(int32_t index, const JSONScalar& value)
{
    int32_t i = mPlaces.mSize - 1;
    while (i >= 0 && mPlaces[i].mIndex != index)
        --i;
    if (i < 0)
        return false;
    if (!mPlaces[i].mbPrinted)
        return true;
    mScratch.Clear();
    WriteScalar(mScratch, value);
    if (!mScratch.IsOk())
        return true;
    Splice(mPlaces[i].mOffset, mPlaces[i].mLength, mScratch.GetData(), mScratch.GetSize());
    mPlaces[i].mLength = static_cast<uint32_t>(mScratch.GetSize());
    return true;
}

void JSONEmitter::PrepareForChild(Frame& frame)
{
    switch (frame.mState)
    {
    case eEmpty:
        mBody.Raw(OpenBracket(frame.mbArray));
        frame.mState = eOpen;
        break;
    case eSingle:
        if (Versioned())
        {
            OpenValueList(frame);
            CloseValueList(frame);
        }
        else
        {
            Cut(frame.mContentStart);
            mBody.Raw(OpenBracket(frame.mbArray));
            frame.mState = eOpen;
        }
        break;
    case eValues: CloseValueList(frame); break;
    case eOpen: break;
    }
    if (frame.mbNeedComma)
        mBody.Raw(',');
    if (frame.mChildCount == 0)
        frame.mChildrenStart = mBody.GetSize();
    frame.mbNeedComma = true;
    ++frame.mChildCount;
}

bool JSONEmitter::BeginChild(const char* pKey, size_t length, const void* pObject)
{
    if (length > kMaxKey)
        return false;
    if (mFrames.mSize == mFrames.mCapacity && !mFrames.AddCapacity(mFrames.mCapacity > 8 ? mFrames.mCapacity : 8))
        return false;
    Frame& parent = Top();
    PrepareForChild(parent);
    // Keys are decimal numbers (nothing in them needs escaping) in buffers of kMaxKey characters.
    if (!parent.mbArray)
        mBody.Key(pKey, length);
    Frame* child = mFrames.AddDefault(); // room is reserved: never fails
    std::memcpy(child->mKey, pKey, kMaxKey);
    child->mKeyLength = static_cast<uint8_t>(length);
    child->mpObject = pObject;
    child->mContentStart = mBody.GetSize();
    return true;
}

size_t JSONEmitter::SkipValue(size_t at) const
{
    const char* text = mBody.GetData();
    const size_t size = mBody.GetSize();
    int32_t depth = 0;
    bool inString = false;
    for (; at < size; ++at)
    {
        const char c = text[at];
        if (inString)
        {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        else if (c == ',' && depth == 0)
            return at;
        if (depth < 0)
            return at;
    }
    return at;
}

void JSONEmitter::SetCurrentArray()
{
    Frame& frame = Top();
    if (frame.mbArray)
        return;
    frame.mbArray = true;
    if (frame.mState == eValues)
    {
        Splice(frame.mContentStart, 1, "[{", 2);
        return;
    }
    if (frame.mState != eOpen)
        return; // nothing printed yet, or a bare value that stays bare
    // Rare (the array mark normally comes first): the children lose their keys, last one first so
    // that the earlier offsets stay right, and the value list gets the braces of an element.
    if (frame.mChildCount > 0)
    {
        DCArray<size_t> starts;
        for (size_t at = frame.mChildrenStart; at < mBody.GetSize() && starts.Push(at); ++at)
            at = SkipValue(at);
        for (int32_t i = starts.mSize - 1; i >= 0; --i)
        {
            // A key is "digits": and nothing in it is escaped.
            const char* key = mBody.GetData() + starts[i];
            const void* close = std::memchr(key + 1, '"', mBody.GetSize() - starts[i] - 1);
            if (key[0] == '"' && close)
                Splice(starts[i], static_cast<size_t>(static_cast<const char*>(close) - key) + 2, nullptr, 0);
        }
    }
    if (frame.mbPrintedValues)
    {
        Splice(frame.mValuesEnd + 1, 0, "}", 1);
        Splice(frame.mContentStart + 1, 0, "{", 1);
    }
    Splice(frame.mContentStart, 1, "[", 1);
}

void JSONEmitter::Close(Frame& frame)
{
    switch (frame.mState)
    {
    case eEmpty: mBody.Raw(OpenBracket(frame.mbArray)); break;
    case eSingle: return;
    case eValues: CloseValueList(frame); break;
    case eOpen: break;
    }
    mBody.Raw(CloseBracket(frame.mbArray));
}

void JSONEmitter::EndChild()
{
    if (mFrames.mSize <= 1)
        return;
    Close(Top());
    mFrames.RemoveLast();
}

void JSONEmitter::WriteTable(const DCArray<MetaVersionInfo>& table, bool keyed)
{
    static const FixedKey kTableKey("_metaVersionInfo");
    static const FixedKey kArrayKey("DCArray");
    mScratch.Clear();
    if (keyed)
    {
        mScratch.String(kTableKey.mText, kTableKey.mLength);
        mScratch.Raw(':');
    }
    mScratch.Raw('{');
    mScratch.Raw(kStreamDataList, kStreamDataListLength);
    mScratch.Int32(table.mSize);
    mScratch.Raw("],", 2);
    mScratch.String(kArrayKey.mText, kArrayKey.mLength);
    mScratch.Raw(":[", 2);
    for (int32_t i = 0; i < table.mSize; ++i)
    {
        if (i)
            mScratch.Raw(',');
        mScratch.Raw('{');
        mScratch.Raw(kStreamDataList, kStreamDataListLength);
        JSONScalar value;
        value.mType = Value::eUInt64;
        value.mInteger = static_cast<int64_t>(table[i].mTypeSymbolCrc);
        WriteScalar(mScratch, value);
        mScratch.Raw(',');
        value.mType = Value::eUInt32;
        value.mInteger = table[i].mVersionCrc;
        WriteScalar(mScratch, value);
        mScratch.Raw("]}", 2);
    }
    mScratch.Raw("]}", 2);
}

bool JSONEmitter::Finish(const DCArray<MetaVersionInfo>& table, size_t* pSplit)
{
    while (mFrames.mSize > 1)
        EndChild();
    Frame& root = Top();
    mScratch.Clear();
    if (Versioned())
    {
        // The table is the root's first child.
        if (root.mChildCount > 0)
        {
            *pSplit = root.mChildrenStart;
            WriteTable(table, !root.mbArray);
            mScratch.Raw(',');
        }
        else
        {
            PrepareForChild(root);
            *pSplit = mBody.GetSize();
            WriteTable(table, !root.mbArray);
        }
    }
    Close(root);
    if (!Versioned())
        *pSplit = mBody.GetSize();
    return mBody.IsOk() && mScratch.IsOk();
}
