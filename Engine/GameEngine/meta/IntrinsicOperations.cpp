#include "meta/IntrinsicOperations.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/hashing/CRC.h"
#include "core/math/ColorHDR.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{
template <class T>
T& As(void* p)
{
    return *static_cast<T*>(p);
}

// --- To text ----------------------------------------------------------------------------------------
// Formatted through String::Format, which sizes its output: a double of any magnitude in fixed
// notation ("%f" of 1e300 is over 300 characters) is produced whole.

#define META_TO_STRING(Name, Type, Fmt, Cast)                                                      \
    int32_t Name(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)       \
    {                                                                                              \
        if (!pObj || !pUserData)                                                                   \
            return eMetaOp_Fail;                                                                   \
        *static_cast<String*>(pUserData) = String::Format(Fmt, static_cast<Cast>(As<Type>(pObj))); \
        return eMetaOp_Succeed;                                                                    \
    }

META_TO_STRING(ToStringUInt8, uint8_t, "%u", unsigned)
META_TO_STRING(ToStringInt16, int16_t, "%hd", short)
META_TO_STRING(ToStringUInt16, uint16_t, "%hu", unsigned short)
META_TO_STRING(ToStringInt32, int32_t, "%d", int)
META_TO_STRING(ToStringUInt32, uint32_t, "%u", unsigned)
META_TO_STRING(ToStringInt64, int64_t, "%lld", long long)
META_TO_STRING(ToStringUInt64, uint64_t, "%llu", unsigned long long)
META_TO_STRING(ToStringFloat, float, "%f", double)
META_TO_STRING(ToStringDouble, double, "%f", double)

int32_t ToStringBool(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = As<bool>(pObj) ? "True" : "False";
    return eMetaOp_Succeed;
}

// int8 renders as the character it holds (a zero byte gives the empty text).
int32_t ToStringInt8(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    const char text[2] = {As<char>(pObj), 0};
    *static_cast<String*>(pUserData) = String(text);
    return eMetaOp_Succeed;
}

int32_t ToStringString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = As<String>(pObj);
    return eMetaOp_Succeed;
}

// --- From text --------------------------------------------------------------------------------------

const char* SkipSpace(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return p;
}

// The C conversion to a 32-bit signed value (long is 32 bits where the stored formats come from):
// leading white space, optional sign, decimal digits; out-of-range values give the nearest limit.
int32_t ParseInt32(const char* text)
{
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > 0x80000000ull)
            magnitude = 0x80000001ull; // saturated: beyond either limit
    }
    if (negative)
        return magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// The C conversion to a 32-bit unsigned value: a leading '-' negates modulo 2^32, values beyond
// 32 bits give 0xFFFFFFFF.
uint32_t ParseUInt32(const char* text)
{
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > 0xFFFFFFFFull)
        {
            overflow = true;
            magnitude = 0xFFFFFFFFull;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

const char* TextOf(void* pUserData)
{
    return pUserData ? static_cast<const String*>(pUserData)->c_str() : nullptr;
}

int32_t FromStringBool(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const char* text = TextOf(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    static const char* const kTrue[] = {"true", "1", "True", "TRUE", "t", "T"};
    bool value = false;
    for (const char* t : kTrue)
        value = value || std::strcmp(text, t) == 0;
    As<bool>(pObj) = value;
    return eMetaOp_Succeed;
}

#define META_FROM_STRING_INT(Name, Type, Parse)                                              \
    int32_t Name(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData) \
    {                                                                                        \
        const char* text = TextOf(pUserData);                                                \
        if (!pObj || !text)                                                                  \
            return eMetaOp_Fail;                                                             \
        As<Type>(pObj) = static_cast<Type>(Parse(text));                                     \
        return eMetaOp_Succeed;                                                              \
    }

META_FROM_STRING_INT(FromStringInt8, int8_t, ParseInt32)
META_FROM_STRING_INT(FromStringInt16, int16_t, ParseInt32)
META_FROM_STRING_INT(FromStringInt32, int32_t, ParseInt32)
META_FROM_STRING_INT(FromStringUInt8, uint8_t, ParseUInt32)
META_FROM_STRING_INT(FromStringUInt16, uint16_t, ParseUInt32)
META_FROM_STRING_INT(FromStringUInt32, uint32_t, ParseUInt32)

// The 64-bit parsers accept only digits (and a leading '-' for int64); anything else fails and
// leaves the destination as it was. Overflow wraps.
bool ParseDigits64(const char* p, uint64_t& value)
{
    value = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    return true;
}

int32_t FromStringInt64(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const char* text = TextOf(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    const bool negative = *text == '-';
    uint64_t value;
    if (!ParseDigits64(negative ? text + 1 : text, value))
        return eMetaOp_Fail;
    As<int64_t>(pObj) = static_cast<int64_t>(negative ? 0 - value : value);
    return eMetaOp_Succeed;
}

int32_t FromStringUInt64(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const char* text = TextOf(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    uint64_t value;
    if (!ParseDigits64(text, value))
        return eMetaOp_Fail;
    As<uint64_t>(pObj) = value;
    return eMetaOp_Succeed;
}

int32_t FromStringFloat(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const char* text = TextOf(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    As<float>(pObj) = static_cast<float>(std::strtod(text, nullptr));
    return eMetaOp_Succeed;
}

int32_t FromStringDouble(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const char* text = TextOf(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    As<double>(pObj) = std::strtod(text, nullptr);
    return eMetaOp_Succeed;
}

int32_t FromStringString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    As<String>(pObj) = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// --- State CRC and equivalence: the value's bytes -----------------------------------------------------

template <size_t N>
int32_t StateCrcBytes(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* crc = static_cast<MetaOperationStateCrc*>(pUserData);
    if (!pObj || !crc)
        return eMetaOp_Fail;
    crc->mCrc = CRC32(crc->mCrc, pObj, N);
    return eMetaOp_Succeed;
}

int32_t StateCrcString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* crc = static_cast<MetaOperationStateCrc*>(pUserData);
    if (!pObj || !crc)
        return eMetaOp_Fail;
    const String& text = As<String>(pObj);
    crc->mCrc = CRC32(crc->mCrc, text.c_str(), static_cast<uint32_t>(text.length()));
    return eMetaOp_Succeed;
}

template <size_t N>
int32_t EquivalenceBytes(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (!pObj || !record || !record->mpOther)
        return eMetaOp_Fail;
    record->mbEqual = std::memcmp(pObj, record->mpOther, N) == 0;
    return eMetaOp_Succeed;
}

int32_t EquivalenceString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (!pObj || !record || !record->mpOther)
        return eMetaOp_Fail;
    const String& a = As<String>(pObj);
    const String& b = *static_cast<const String*>(record->mpOther);
    record->mbEqual = a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0;
    return eMetaOp_Succeed;
}

// --- Conversion ---------------------------------------------------------------------------------------

const MetaOperationConvertFrom* SourceOf(void* pObj, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    return pObj && from && from->mpFrom ? from : nullptr;
}

int32_t ConvertInt32(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const MetaOperationConvertFrom* from = SourceOf(pObj, pUserData);
    if (!from)
        return eMetaOp_Fail;
    MetaClassDescription* s = from->mpFromDescription;
    if (s == GetMetaClassDescription<int>() || s == GetMetaClassDescription<MetaRuntimeInt::Int>() ||
        s == GetMetaClassDescription<long32>() || s == GetMetaClassDescription<Flags>())
    {
        std::memcpy(pObj, from->mpFrom, 4);
        return eMetaOp_Succeed;
    }
    if (s == GetMetaClassDescription<bool>())
    {
        As<int32_t>(pObj) = *static_cast<const bool*>(from->mpFrom) ? 1 : 0;
        return eMetaOp_Succeed;
    }
    return eMetaOp_Fail;
}

int32_t ConvertUInt32(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const MetaOperationConvertFrom* from = SourceOf(pObj, pUserData);
    if (!from)
        return eMetaOp_Fail;
    MetaClassDescription* s = from->mpFromDescription;
    if (s == GetMetaClassDescription<unsigned int>() || s == GetMetaClassDescription<MetaRuntimeInt::UInt>() ||
        s == GetMetaClassDescription<ulong32>() || s == GetMetaClassDescription<Flags>())
    {
        std::memcpy(pObj, from->mpFrom, 4);
        return eMetaOp_Succeed;
    }
    if (s == GetMetaClassDescription<bool>())
    {
        As<uint32_t>(pObj) = *static_cast<const bool*>(from->mpFrom) ? 1u : 0u;
        return eMetaOp_Succeed;
    }
    return eMetaOp_Fail;
}

int32_t ConvertUInt64(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const MetaOperationConvertFrom* from = SourceOf(pObj, pUserData);
    if (!from)
        return eMetaOp_Fail;
    MetaClassDescription* s = from->mpFromDescription;
    if (s == GetMetaClassDescription<unsigned long>() || s == GetMetaClassDescription<unsigned long long>())
    {
        std::memcpy(pObj, from->mpFrom, 8);
        return eMetaOp_Succeed;
    }
    return eMetaOp_Fail;
}

int32_t ConvertFloat(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const MetaOperationConvertFrom* from = SourceOf(pObj, pUserData);
    if (!from)
        return eMetaOp_Fail;
    if (from->mpFromDescription == GetMetaClassDescription<bool>())
    {
        As<float>(pObj) = *static_cast<const bool*>(from->mpFrom) ? 1.0f : 0.0f;
        return eMetaOp_Succeed;
    }
    if (from->mpFromDescription == GetMetaClassDescription<ColorHDR>())
    {
        As<float>(pObj) = static_cast<const ColorHDR*>(from->mpFrom)->intensity;
        return eMetaOp_Succeed;
    }
    return eMetaOp_Fail;
}

int32_t ConvertNever(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}
} // namespace

void RegisterToStringOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<String>, &ToStringString},
        {&GetMetaClassDescription<DebugString>, &DebugString::MetaOperation_ToString},
        {&GetMetaClassDescription<bool>, &ToStringBool},
        {&GetMetaClassDescription<signed char>, &ToStringInt8},
        {&GetMetaClassDescription<float>, &ToStringFloat},
        {&GetMetaClassDescription<double>, &ToStringDouble},
        {&GetMetaClassDescription<unsigned char>, &ToStringUInt8},
        {&GetMetaClassDescription<unsigned short>, &ToStringUInt16},
        {&GetMetaClassDescription<unsigned int>, &ToStringUInt32},
        {&GetMetaClassDescription<unsigned long>, &ToStringUInt64},
        {&GetMetaClassDescription<short>, &ToStringInt16},
        {&GetMetaClassDescription<int>, &ToStringInt32},
        {&GetMetaClassDescription<long>, &ToStringInt64},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(eMetaOpId_ToString, sRecords, kRows);
}

void RegisterFromStringOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<String>, &FromStringString},
        {&GetMetaClassDescription<DebugString>, &DebugString::MetaOperation_FromString},
        {&GetMetaClassDescription<bool>, &FromStringBool},
        {&GetMetaClassDescription<signed char>, &FromStringInt8},
        {&GetMetaClassDescription<short>, &FromStringInt16},
        {&GetMetaClassDescription<int>, &FromStringInt32},
        {&GetMetaClassDescription<long>, &FromStringInt64},
        {&GetMetaClassDescription<unsigned char>, &FromStringUInt8},
        {&GetMetaClassDescription<unsigned short>, &FromStringUInt16},
        {&GetMetaClassDescription<unsigned int>, &FromStringUInt32},
        {&GetMetaClassDescription<unsigned long>, &FromStringUInt64},
        {&GetMetaClassDescription<float>, &FromStringFloat},
        {&GetMetaClassDescription<double>, &FromStringDouble},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(eMetaOpId_FromString, sRecords, kRows);
}

void RegisterStateCrcOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<bool>, &StateCrcBytes<1>},
        {&GetMetaClassDescription<signed char>, &StateCrcBytes<1>},
        {&GetMetaClassDescription<unsigned char>, &StateCrcBytes<1>},
        {&GetMetaClassDescription<short>, &StateCrcBytes<2>},
        {&GetMetaClassDescription<unsigned short>, &StateCrcBytes<2>},
        {&GetMetaClassDescription<int>, &StateCrcBytes<4>},
        {&GetMetaClassDescription<unsigned int>, &StateCrcBytes<4>},
        {&GetMetaClassDescription<unsigned long>, &StateCrcBytes<8>},
        {&GetMetaClassDescription<float>, &StateCrcBytes<4>},
        {&GetMetaClassDescription<double>, &StateCrcBytes<8>},
        {&GetMetaClassDescription<String>, &StateCrcString},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(eMetaOpId_StateCrc, sRecords, kRows);
}

void RegisterEquivalenceOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<bool>, &EquivalenceBytes<1>},
        {&GetMetaClassDescription<signed char>, &EquivalenceBytes<1>},
        {&GetMetaClassDescription<unsigned char>, &EquivalenceBytes<1>},
        {&GetMetaClassDescription<short>, &EquivalenceBytes<2>},
        {&GetMetaClassDescription<unsigned short>, &EquivalenceBytes<2>},
        {&GetMetaClassDescription<int>, &EquivalenceBytes<4>},
        {&GetMetaClassDescription<unsigned int>, &EquivalenceBytes<4>},
        {&GetMetaClassDescription<float>, &EquivalenceBytes<4>},
        {&GetMetaClassDescription<double>, &EquivalenceBytes<8>},
        {&GetMetaClassDescription<String>, &EquivalenceString},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(eMetaOpId_Equivalence, sRecords, kRows);
}

void RegisterConvertFromOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<signed char>, &ConvertNever},
        {&GetMetaClassDescription<short>, &ConvertNever},
        {&GetMetaClassDescription<int>, &ConvertInt32},
        {&GetMetaClassDescription<long>, &ConvertNever},
        {&GetMetaClassDescription<unsigned char>, &ConvertNever},
        {&GetMetaClassDescription<unsigned short>, &ConvertNever},
        {&GetMetaClassDescription<unsigned int>, &ConvertUInt32},
        {&GetMetaClassDescription<unsigned long>, &ConvertUInt64},
        {&GetMetaClassDescription<float>, &ConvertFloat},
        {&GetMetaClassDescription<String>, &ConvertNever},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(eMetaOpId_ConvertFrom, sRecords, kRows);
}

void ReadCommaSeparatedFloats(const String& text, float* pValues, int count)
{
    String working(text);
    for (int i = 0; i < count; ++i)
    {
        pValues[i] = static_cast<float>(std::strtod(working.c_str(), nullptr));
        const char* start = working.c_str();
        const char* comma = std::strchr(start, ',');
        if (!comma)
            continue;
        if (comma[1] == 0)
            working = String();
        else
            working = String(comma + 1);
    }
}

// --- Block forms used by the container operations ---------------------------------------------------------

int32_t MetaDetail::BlockEquivalence(MetaOperation elementOp, const void* pA, const void* pB, int32_t count,
                                     int32_t elementSize)
{
    const bool bytewise = (elementOp == &EquivalenceBytes<1> && elementSize == 1) ||
                          (elementOp == &EquivalenceBytes<2> && elementSize == 2) ||
                          (elementOp == &EquivalenceBytes<4> && elementSize == 4) ||
                          (elementOp == &EquivalenceBytes<8> && elementSize == 8);
    if (!bytewise)
        return -1;
    if (count <= 0)
        return 1;
    return std::memcmp(pA, pB, static_cast<size_t>(count) * static_cast<size_t>(elementSize)) == 0 ? 1 : 0;
}

bool MetaDetail::BlockStateCrc(MetaOperation elementOp, const void* pElements, int32_t count, int32_t elementSize,
                               MetaOperationStateCrc* pCrc)
{
    const bool bytewise =
        (elementOp == &StateCrcBytes<1> && elementSize == 1) || (elementOp == &StateCrcBytes<2> && elementSize == 2) ||
        (elementOp == &StateCrcBytes<4> && elementSize == 4) || (elementOp == &StateCrcBytes<8> && elementSize == 8);
    if (!bytewise)
        return false;
    const char* element = static_cast<const char*>(pElements);
    uint32_t crc = pCrc->mCrc;
    for (int32_t i = 0; i < count; ++i, element += elementSize)
        crc = CRC32(crc, element, static_cast<uint32_t>(elementSize)) + 1;
    pCrc->mCrc = crc;
    return true;
}
