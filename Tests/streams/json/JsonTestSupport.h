#pragma once

// Described types and helpers of the JSON meta stream tests.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "streams/MetaStream_JSON.h"
#include "support/MetaStreamTestSupport.h"

// The described test types hold engine containers (not standard layout); their member offsets are
// still fixed, which is all the descriptions need.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct JsonSample
{
    int32_t a = 0;
    DCArray<int32_t> c;
};

struct JsonInner
{
    int32_t x = 0;
    String label;
};

struct JsonAll
{
    float f = 0.0f;
    double d = 0.0;
    bool b = false;
    String s;
    uint64_t u = 0;
    int64_t i64 = 0;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    Symbol sym;
    JsonInner inner;
    DCArray<String> names;
    DCArray<JsonInner> items;
};

// Members of one type each, for conversion tests.
struct JsonInt
{
    int32_t a = 0;
};
struct JsonFloat
{
    float a = 0.0f;
};
struct JsonBool
{
    bool a = false;
};

// One member row named after the member, of the member's declared type.
#define JSON_MEMBER(T, name)                                                    \
    {                                                                           \
#name, offsetof(T, name), &GetMetaClassDescription < decltype(T::name)> \
    }

template <>
struct MetaTypeDescriber<JsonSample>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<JsonSample>(d, "JsonSample");
        AddMemberRows(d, sMembers, {JSON_MEMBER(JsonSample, a), JSON_MEMBER(JsonSample, c)});
    }
};

template <>
struct MetaTypeDescriber<JsonInner>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<JsonInner>(d, "JsonInner");
        AddMemberRows(d, sMembers, {JSON_MEMBER(JsonInner, x), JSON_MEMBER(JsonInner, label)});
    }
};

template <>
struct MetaTypeDescriber<JsonAll>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[13];
        BeginDescription<JsonAll>(d, "JsonAll");
        AddMemberRows(d, sMembers,
                      {JSON_MEMBER(JsonAll, f), JSON_MEMBER(JsonAll, d), JSON_MEMBER(JsonAll, b),
                       JSON_MEMBER(JsonAll, s), JSON_MEMBER(JsonAll, u), JSON_MEMBER(JsonAll, i64),
                       JSON_MEMBER(JsonAll, i8), JSON_MEMBER(JsonAll, u16), JSON_MEMBER(JsonAll, u32),
                       JSON_MEMBER(JsonAll, sym), JSON_MEMBER(JsonAll, inner), JSON_MEMBER(JsonAll, names),
                       JSON_MEMBER(JsonAll, items)});
    }
};

#define JSON_SINGLE(T)                                       \
    template <>                                              \
    struct MetaTypeDescriber<T>                              \
    {                                                        \
        static void Describe(MetaClassDescription* d)        \
        {                                                    \
            static MetaMemberDescription sMembers[1];        \
            BeginDescription<T>(d, #T);                      \
            AddMemberRows(d, sMembers, {JSON_MEMBER(T, a)}); \
        }                                                    \
    };
JSON_SINGLE(JsonInt)
JSON_SINGLE(JsonFloat)
JSON_SINGLE(JsonBool)
#undef JSON_SINGLE

inline void StartJsonTests()
{
    StartSerialisation();
    RegisterContainerSerialize<DCArray<int32_t>>();
    RegisterContainerSerialize<DCArray<String>>();
    RegisterContainerSerialize<DCArray<JsonInner>>();
}

// The quoted key of a name: the decimal text of its Symbol CRC.
inline std::string K(const char* name)
{
    return "\"" + std::to_string(Symbol(name).GetCRC()) + "\"";
}

inline std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Writes one object into a JSON stream of the format; answers the text (Close's result in *pClose).
template <class T>
std::string WriteJson(T& object, int format, uint64_t* pClose = nullptr)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(format);
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    const uint64_t closed = stream.Close();
    if (pClose)
        *pClose = closed;
    return AsText(StreamBytes(target));
}
