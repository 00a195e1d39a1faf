#pragma once

// One typed value of a JSON meta stream: an intrinsic number, a bool, a text or raw bytes. Values
// read from a document keep their text as a view of the document's text, still escaped when
// mbEscaped is set (JSONTextParser::Unescape decodes it).

#include <cstdint>

#include "streams/MetaStream_JSON.h"

class MetaStream_JSON::Value
{
public:
    enum Type : uint8_t
    {
        eRaw = 0, // untyped bytes (printed as base64)
        eBool,
        eInt8,
        eUInt8,
        eInt16,
        eUInt16,
        eInt32,
        eUInt32,
        eInt64,
        eUInt64,
        eFloat,
        eDouble,
        eString,
    };

    void SetInteger(Type type, int64_t value)
    {
        mType = type;
        mInteger = value;
    }
    void SetDouble(Type type, double value)
    {
        mType = type;
        mDouble = value;
    }
    // The raw text of a string as it stands in the document's (writable) text.
    void SetText(char* pRaw, uint32_t length, bool escaped)
    {
        mType = eString;
        mpBytes = pRaw;
        mByteCount = length;
        mbEscaped = escaped;
    }
    // The text of a string as it was written, unescaped: escapes are decoded in place the first
    // time (the decoded text is never longer).
    const char* Text(uint32_t* pLength);

    Value* mpNext = nullptr;
    union
    {
        int64_t mInteger = 0; // every integer type and bool
        double mDouble;       // float and double
        char* mpBytes;        // a text (not zero-terminated)
    };
    uint32_t mByteCount = 0;
    Type mType = eRaw;
    bool mbEscaped = false;
};
