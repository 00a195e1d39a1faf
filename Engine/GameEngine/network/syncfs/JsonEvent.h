#pragma once

// One event of the JSON event reader, and the interface of the code that consumes them. The events
// come from yajl's callbacks (JsonEventParserCallbacks.h), one per JSON token that carries meaning:
// values, the opening and closing of objects and arrays, and object keys.

#include "core/text/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum JsonEventType : int32_t
{
    eJsonEvent_Null = 0,
    eJsonEvent_Boolean = 1,
    eJsonEvent_Integer = 2, // a number without fraction or exponent, signed 32-bit
    eJsonEvent_Double = 3,
    eJsonEvent_String = 4,
    eJsonEvent_StartMap = 5,
    eJsonEvent_MapKey = 6,
    eJsonEvent_EndMap = 7,
    eJsonEvent_StartArray = 8,
    eJsonEvent_EndArray = 9,
    eJsonEvent_PatternEnd = 10, // never read from JSON: ends a path pattern
};

struct JsonEvent
{
    // The consumer of events; it gets every event of a parse in document order.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void OnEvent(JsonEvent& event) = 0;
    };

    union Value
    {
        uint8_t mBoolean; // 1 or 0
        int32_t mInteger;
        double mDouble;
    };

    JsonEvent() { mValue.mDouble = 0.0; }
    explicit JsonEvent(int32_t type) : mType(type) { mValue.mDouble = 0.0; }
    JsonEvent(int32_t type, const char* text) : mType(type), mText(text) { mValue.mDouble = 0.0; }
    JsonEvent(int32_t type, const char* text, size_t length) : mType(type), mText(text, length)
    {
        mValue.mDouble = 0.0;
    }

    // Types equal, and for booleans, integers and doubles the values, for strings and keys the
    // texts byte for byte; other types compare by type alone. Doubles are equal when neither is
    // less or greater than the other. Inline: the manifest reader compares its path with every
    // event.
    bool operator==(const JsonEvent& other) const
    {
        if (mType != other.mType)
            return false;
        switch (mType)
        {
        case eJsonEvent_Boolean: return mValue.mBoolean == other.mValue.mBoolean;
        case eJsonEvent_Integer: return mValue.mInteger == other.mValue.mInteger;
        case eJsonEvent_Double:
            return !(mValue.mDouble < other.mValue.mDouble) && !(mValue.mDouble > other.mValue.mDouble);
        case eJsonEvent_String:
        case eJsonEvent_MapKey:
            return mText.length() == other.mText.length() &&
                   std::memcmp(mText.c_str(), other.mText.c_str(), mText.length()) == 0;
        default: return true;
        }
    }
    bool operator!=(const JsonEvent& other) const { return !(*this == other); }

    int32_t mType = eJsonEvent_Null;
    String mText; // string and key events only
    Value mValue;
};
