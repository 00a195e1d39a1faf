// Import of a JSON document into a property set. Object members become keys; nested objects become
// embedded sets; arrays become embedded sets whose keys are the element positions "0", "1", ...;
// null is int32 0, integers int32 (a larger integer is a parse error), other numbers double,
// strings String. A document whose top level is a bare value has nowhere to go and is refused.

#include <new>
#include <vector>

#include "containers/Deque.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"
#include "streams/DataStream.h"
#include "streams/MetaStream_JSONTextParser.h"

namespace
{
class PropertySetJSONReader final
{
public:
    explicit PropertySetJSONReader(PropertySet& target) { mSets.push_back(&target); }

    bool OnNull() { return Store(int32_t(0)); }
    bool OnBool(bool value) { return Store(value); }
    bool OnInt32(int32_t value) { return Store(value); }
    bool OnDouble(double value) { return Store(value); }
    bool OnString(const char* pText, size_t length, bool escaped) { return Store(Decode(pText, length, escaped)); }
    bool OnKey(const char* pText, size_t length, bool escaped)
    {
        mPendingKey = length != 0 ? Decode(pText, length, escaped) : String("Zero length JSON Key String");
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
    // The parser hands over raw text; escapes are decoded here (the decoded text is never longer).
    static String Decode(const char* pText, size_t length, bool escaped)
    {
        if (!escaped)
            return String(pText, length);
        std::vector<char> decoded(length);
        return String(decoded.data(), JSONTextParser::Unescape(pText, length, decoded.data()));
    }

    String NextKey()
    {
        if (!mPendingKey.empty())
        {
            String key = mPendingKey;
            mPendingKey = String();
            return key;
        }
        if (!mCounters.empty())
            return String(static_cast<int32_t>(mCounters.back()++));
        return String();
    }

    template <class T>
    bool Store(const T& value)
    {
        // A bare top-level value has no key and no set to go into.
        if (mOpened.empty())
            return false;
        const String key = NextKey();
        mSets.back()->SetKeyValueIfAbsent(Symbol(key.c_str()), &value, GetMetaClassDescription<T>(), true);
        return true;
    }

    bool Open()
    {
        const String key = NextKey();
        if (key.empty())
        {
            // The outermost container: its members go into the target set itself.
            mOpened.push_back(false);
            return true;
        }
        PropertySet* into = mSets.back();
        const Symbol symbol(key.c_str());
        PropertySet fresh;
        into->SetKeyValueIfAbsent(symbol, &fresh, GetMetaClassDescription<PropertySet>(), true);
        PropertySet* nested = into->GetKeyValuePropertySet(symbol, false);
        if (nested == nullptr)
            return false;
        mSets.push_back(nested);
        mOpened.push_back(true);
        return true;
    }

    bool Close()
    {
        if (mOpened.empty())
            return false;
        if (mOpened.back())
            mSets.pop_back();
        mOpened.pop_back();
        return true;
    }

    String mPendingKey;
    Deque<PropertySet*> mSets;
    Deque<int> mCounters;
    // Per open container: whether it pushed a set.
    std::vector<bool> mOpened;
};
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
    std::vector<char> buffer;
    buffer.resize(static_cast<size_t>(size));
    DataStreamOp op;
    op.mpBuffer = buffer.data();
    op.mSize = static_cast<uint32_t>(size);
    if (!source->Read(op) || op.mProcessed != size)
        return false;
    PropertySetJSONReader reader(*this);
    return JSONTextParser::Parse(buffer.data(), buffer.size(), reader, nullptr);
}
