// Import of a JSON document into a property set. Object members become keys; nested objects become
// embedded sets; arrays become embedded sets whose keys are the element positions "0", "1", ...;
// null is int32 0, integers int32 (a larger integer is a parse error), other numbers double,
// strings String. A document whose top level is a bare value has nowhere to go and is refused.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "containers/Deque.h"
#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetKeyBatch.h"
#include "properties/PropertySetTypeSupport.h"
#include "streams/DataStream.h"
#include "streams/MetaStream_JSONTextParser.h"

namespace
{
class PropertySetJSONReader final
{
public:
    PropertySetJSONReader(PropertySet& target, size_t expectedKeys)
        : mInt32(GetMetaClassDescription<int32_t>()), mBool(GetMetaClassDescription<bool>()),
          mDouble(GetMetaClassDescription<double>()), mString(GetMetaClassDescription<String>())
    {
        mSets.emplace_back(&target);
        mSets.back().Reserve(expectedKeys);
    }
    // Keys still waiting for the index (after a parse error) join it.
    ~PropertySetJSONReader()
    {
        for (PropertySetKeyBatch& batch : mSets)
            batch.Merge();
    }

    bool OnNull() { return Store(int32_t(0), mInt32); }
    bool OnBool(bool value) { return Store(value, mBool); }
    bool OnInt32(int32_t value) { return Store(value, mInt32); }
    bool OnDouble(double value) { return Store(value, mDouble); }
    bool OnString(const char* pText, size_t length, bool escaped)
    {
        if (mOpened.empty())
            return false;
        Symbol key;
        NextKey(key);
        mSets.back().StoreString(key, Decode(pText, length, escaped), mString.mpType, mString.mbPlain);
        return true;
    }
    bool OnKey(const char* pText, size_t length, bool escaped)
    {
        mPendingKey = length != 0 ? KeyName(pText, length, escaped) : Symbol("Zero length JSON Key String");
        mHasPendingKey = true;
        mSets.back().Prefetch(mPendingKey.GetCRC());
        return true;
    }
    bool OnStartObject() { return Open(); }
    bool OnEndObject() { return Close(); }
    bool OnStartArray()
    {
        if (!Open())
            return false;
        mCounters.push_back(0);
        return true;
    }
    bool OnEndArray()
    {
        if (mCounters.empty())
            return false;
        mCounters.pop_back();
        return Close();
    }

private:
    // A type the reader stores, and whether it is a plain value type, asked once per import.
    struct ValueType
    {
        explicit ValueType(MetaClassDescription* pType) : mpType(pType), mbPlain(PropertySet::IsPlainValueType(pType))
        {
        }
        MetaClassDescription* mpType;
        bool mbPlain;
    };

    // The parser hands over raw text; escapes are decoded here (the decoded text is never longer).
    static String Decode(const char* pText, size_t length, bool escaped)
    {
        if (!escaped)
            return String(pText, length);
        std::vector<char> decoded(length);
        return String(decoded.data(), JSONTextParser::Unescape(pText, length, decoded.data()));
    }

    // The name of a key as Symbol(String) takes it from the decoded text: up to its first zero byte.
    Symbol KeyName(const char* pText, size_t length, bool escaped)
    {
        if (escaped)
        {
            mDecoded.resize(length);
            length = JSONTextParser::Unescape(pText, length, mDecoded.data());
            pText = mDecoded.data();
        }
        if (const void* zero = std::memchr(pText, 0, length))
            length = static_cast<size_t>(static_cast<const char*>(zero) - pText);
        return Symbol(CRC64LowerCase(0, pText, length));
    }

    // The key of the next value: the member name, else the next array position; false for the
    // outermost container, which has neither.
    bool NextKey(Symbol& key)
    {
        if (mHasPendingKey)
        {
            key = mPendingKey;
            mHasPendingKey = false;
            return true;
        }
        if (!mCounters.empty())
        {
            key = Symbol(String(static_cast<int32_t>(mCounters.back()++)));
            return true;
        }
        return false;
    }

    template <class T>
    bool Store(const T& value, const ValueType& type)
    {
        // A bare top-level value has no key and no set to go into.
        if (mOpened.empty())
            return false;
        Symbol key;
        NextKey(key);
        mSets.back().Store(key, &value, type.mpType, type.mbPlain);
        return true;
    }

    bool Open()
    {
        Symbol symbol;
        if (!NextKey(symbol))
        {
            // The outermost container: its members go into the target set itself.
            mOpened.push_back(false);
            return true;
        }
        PropertySetKeyBatch& into = mSets.back();
        PropertySet fresh;
        into.Store(symbol, &fresh, GetMetaClassDescription<PropertySet>(), false);
        PropertySet* nested = into.GetPropertySet(symbol);
        if (nested == nullptr)
            return false;
        mSets.emplace_back(nested);
        mOpened.push_back(true);
        return true;
    }

    bool Close()
    {
        if (mOpened.empty())
            return false;
        mSets.back().Merge();
        if (mOpened.back())
            mSets.pop_back();
        mOpened.pop_back();
        return true;
    }

    const ValueType mInt32;
    const ValueType mBool;
    const ValueType mDouble;
    const ValueType mString;
    Symbol mPendingKey;
    bool mHasPendingKey = false;
    std::vector<char> mDecoded;
    // The set being filled last; the target set first.
    std::vector<PropertySetKeyBatch> mSets;
    Deque<int> mCounters;
    // Per open container: whether it pushed a set.
    std::vector<bool> mOpened;
};
} // namespace

namespace
{
// How many bytes of the text equal `value`, eight at a time: a byte of the word that matches is
// zero after the exclusive or, the sum below sets the top bit of exactly those bytes, and the
// multiplication adds those bits up in the top byte.
size_t CountByte(const char* pText, size_t length, char value)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(value);
    size_t count = 0;
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
    {
        uint64_t word;
        std::memcpy(&word, pText + at, sizeof(word));
        const uint64_t x = word ^ pattern;
        const uint64_t zeroes = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += static_cast<size_t>(((zeroes >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; at < length; ++at)
        count += pText[at] == value ? 1 : 0;
    return count;
}
} // namespace

bool PropertySet::ImportJSON(Ptr<DataStream>& stream)
{
    Ptr<DataStream> source = std::move(stream);
    stream = nullptr;
    if (!source)
        return false;
    const uint64_t size = source->GetSize();
    if (size == 0 || size > 0xFFFFFFFFu)
        return false;
    // The read fills the whole buffer, so it is not cleared first.
    const size_t length = static_cast<size_t>(size);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length]);
    if (!buffer)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer.get();
    op.mSize = static_cast<uint32_t>(size);
    if (!source->Read(op) || op.mProcessed != size)
        return false;
    // Every object member has a colon after its name, so counting colons is a cheap estimate of
    // the keys the target set receives (array elements are not counted; the index still grows
    // past the estimate when it must).
    const size_t colons = CountByte(buffer.get(), length, ':');
    PropertySetJSONReader reader(*this, colons);
    return JSONTextParser::Parse(buffer.get(), length, reader, nullptr);
}
