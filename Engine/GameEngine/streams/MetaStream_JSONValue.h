#pragma once

// One typed value of a JSON meta stream node: an intrinsic number, a bool, a text or raw bytes.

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

    Value() = default;
    ~Value() { delete[] mpBytes; }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    // Copies the bytes (raw data or text; a zero byte is kept after them). False without memory.
    bool SetBytes(const void* pData, uint32_t count);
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

    Value* mpPrev = nullptr;
    Value* mpNext = nullptr;
    Type mType = eRaw;
    union
    {
        int64_t mInteger = 0; // every integer type and bool
        double mDouble;       // float and double
    };
    int32_t mIndex = -1;
    uint32_t mByteCount = 0;
    char* mpBytes = nullptr; // raw bytes or text
};
