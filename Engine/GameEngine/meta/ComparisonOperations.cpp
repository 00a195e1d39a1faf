#include "meta/ComparisonOperations.h"

#include "containers/Set.h"
#include "core/ScopedLock.h"
#include "core/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaConsole.h"
#include "os/CriticalSection.h"

namespace
{
template <class T>
int32_t CompareIntegers(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationComparison*>(pUserData);
    if (!pObj || !record || !record->mpOther)
        return eMetaOp_Fail;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    record->mbEqual = a == b;
    record->mbLess = a < b;
    record->mbGreater = a > b;
    return eMetaOp_Succeed;
}

// Floating point: less and greater are false with a NaN operand, and equal is true unless the two
// are ordered and different (so a NaN operand reads as equal).
template <class T>
int32_t CompareFloats(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationComparison*>(pUserData);
    if (!pObj || !record || !record->mpOther)
        return eMetaOp_Fail;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    record->mbLess = a < b;
    record->mbGreater = a > b;
    record->mbEqual = !(a < b || a > b);
    return eMetaOp_Succeed;
}

// Integers add, subtract and multiply in their own width (wrapping).
template <class T>
int32_t ArithmeticIntegers(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationArithmetic*>(pUserData);
    if (!pObj || !record || !record->mpOther || !record->mpResult)
        return eMetaOp_Fail;
    using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    T* result = static_cast<T*>(record->mpResult);
    switch (record->mOperation)
    {
    case MetaOperationArithmetic::eAdd:
        *result = static_cast<T>(static_cast<uint64_t>(static_cast<Wide>(a)) + static_cast<uint64_t>(static_cast<Wide>(b)));
        break;
    case MetaOperationArithmetic::eSubtract:
        *result = static_cast<T>(static_cast<uint64_t>(static_cast<Wide>(a)) - static_cast<uint64_t>(static_cast<Wide>(b)));
        break;
    case MetaOperationArithmetic::eMultiply:
        *result = static_cast<T>(static_cast<uint64_t>(static_cast<Wide>(a)) * static_cast<uint64_t>(static_cast<Wide>(b)));
        break;
    case MetaOperationArithmetic::eMaximum:
        *result = b > a ? b : a;
        break;
    case MetaOperationArithmetic::eMinimum:
        *result = a > b ? b : a;
        break;
    default:
        break;
    }
    return eMetaOp_Succeed;
}

template <class T>
int32_t ArithmeticFloats(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationArithmetic*>(pUserData);
    if (!pObj || !record || !record->mpOther || !record->mpResult)
        return eMetaOp_Fail;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    T* result = static_cast<T*>(record->mpResult);
    constexpr bool kFloat = sizeof(T) == sizeof(float);
    switch (record->mOperation)
    {
    case MetaOperationArithmetic::eAdd:
        *result = a + b;
        break;
    case MetaOperationArithmetic::eSubtract:
        *result = a - b;
        break;
    case MetaOperationArithmetic::eMultiply:
        *result = a * b;
        break;
    case MetaOperationArithmetic::eMaximum:
        if constexpr (kFloat)
            *result = a - b >= 0 ? a : b;
        else
            *result = a > b ? a : b;
        break;
    case MetaOperationArithmetic::eMinimum:
        if constexpr (kFloat)
            *result = a - b >= 0 ? b : a;
        else
            *result = a >= b ? b : a;
        break;
    default:
        break;
    }
    return eMetaOp_Succeed;
}

// The messages a default has reported, guarded for callers on several threads.
struct ReportedMessages
{
    CriticalSection mLock;
    Set<String> mMessages;

    // True the first time `message` is seen.
    bool Insert(const String& message)
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        return mMessages.insert(message).second;
    }

    int32_t Count()
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        return static_cast<int32_t>(mMessages.size());
    }
};

ReportedMessages& ComparisonReports()
{
    static ReportedMessages sReports;
    return sReports;
}

ReportedMessages& ArithmeticReports()
{
    static ReportedMessages sReports;
    return sReports;
}

int32_t ReportMissing(ReportedMessages& reports, const char* pFormat, MetaClassDescription* pDescription)
{
    const String name = pDescription ? pDescription->GetName() : String();
    const String message = String::Format(pFormat, name.c_str());
    if (reports.Insert(message))
        MetaConsolePrint("%s\n", message.c_str());
    return eMetaOp_Fail;
}

struct Row
{
    MetaClassDescription* (*mpGetter)();
    MetaOperation mpFunction;
};

template <int32_t Id, size_t N>
void Register(const Row (&rows)[N])
{
    static MetaOperationDescription sRecords[N];
    for (size_t i = 0; i < N; ++i)
    {
        MetaClassDescription* description = rows[i].mpGetter();
        if (description->GetOperation(Id))
            continue;
        sRecords[i] = {Id, rows[i].mpFunction, nullptr};
        description->AddOperation(&sRecords[i]);
    }
}
} // namespace

void RegisterComparisonOperations()
{
    static const Row kRows[] = {
        {&GetMetaClassDescription<signed char>, &CompareIntegers<int8_t>},
        {&GetMetaClassDescription<unsigned char>, &CompareIntegers<uint8_t>},
        {&GetMetaClassDescription<short>, &CompareIntegers<int16_t>},
        {&GetMetaClassDescription<unsigned short>, &CompareIntegers<uint16_t>},
        {&GetMetaClassDescription<int>, &CompareIntegers<int32_t>},
        {&GetMetaClassDescription<unsigned int>, &CompareIntegers<uint32_t>},
        {&GetMetaClassDescription<float>, &CompareFloats<float>},
        {&GetMetaClassDescription<double>, &CompareFloats<double>},
    };
    Register<eMetaOpId_Comparison>(kRows);
}

void RegisterArithmeticOperations()
{
    static const Row kRows[] = {
        {&GetMetaClassDescription<signed char>, &ArithmeticIntegers<int8_t>},
        {&GetMetaClassDescription<unsigned char>, &ArithmeticIntegers<uint8_t>},
        {&GetMetaClassDescription<short>, &ArithmeticIntegers<int16_t>},
        {&GetMetaClassDescription<unsigned short>, &ArithmeticIntegers<uint16_t>},
        {&GetMetaClassDescription<int>, &ArithmeticIntegers<int32_t>},
        {&GetMetaClassDescription<unsigned int>, &ArithmeticIntegers<uint32_t>},
        {&GetMetaClassDescription<float>, &ArithmeticFloats<float>},
        {&GetMetaClassDescription<double>, &ArithmeticFloats<double>},
    };
    Register<eMetaOpId_Arithmetic>(kRows);
}

int32_t MetaOperation_Comparison_Default(void*, MetaClassDescription* pObjDescription, MetaMemberDescription*, void*)
{
    return ReportMissing(ComparisonReports(), "Need to implement MetaOperation_Comparison for \"%s\"", pObjDescription);
}

int32_t MetaOperation_Arithmetic_Default(void*, MetaClassDescription* pObjDescription, MetaMemberDescription*, void*)
{
    return ReportMissing(ArithmeticReports(), "Need to implement MetaOperation_Arithmetic for \"%s\"", pObjDescription);
}

int32_t GetComparisonDefaultReportCount()
{
    return ComparisonReports().Count();
}

int32_t GetArithmeticDefaultReportCount()
{
    return ArithmeticReports().Count();
}

bool ComparisonHolds(const MetaOperationComparison& record, int32_t relation)
{
    switch (relation)
    {
    case 0:
        return record.mbEqual;
    case 1:
        return record.mbLess;
    case 2:
        return record.mbGreater;
    case 3:
        return record.mbEqual || record.mbLess;
    case 4:
        return record.mbEqual || record.mbGreater;
    default:
        return false;
    }
}
