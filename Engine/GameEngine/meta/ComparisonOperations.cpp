#include "meta/ComparisonOperations.h"

#include <iterator>
#include <type_traits>

#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "core/thread/ScopedLock.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "os/CriticalSection.h"

namespace
{
template <class T>
int32_t Compare(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationComparison*>(pUserData);
    if (!pObj || !record || !record->mpOther)
        return eMetaOp_Fail;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    record->mbLess = a < b;
    record->mbGreater = a > b;
    // Equal unless ordered and different: integers compare exactly, and a floating point NaN
    // operand (neither less nor greater) reads as equal.
    record->mbEqual = !(a < b || a > b);
    return eMetaOp_Succeed;
}

// Integers add, subtract and multiply in their own width (wrapping, through 64 unsigned bits);
// floating point values in their own type.
template <class T>
auto Widen(T value)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<uint64_t>(static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(value));
    else
        return value;
}

// float picks by the sign of the difference: equal values (+0 and -0 included) give the first for
// the maximum and the second for the minimum, a NaN difference the reverse. The other types compare.
template <class T>
T Maximum(T a, T b)
{
    if constexpr (std::is_same_v<T, float>)
        return a - b >= 0 ? a : b;
    else
        return a > b ? a : b;
}

template <class T>
T Minimum(T a, T b)
{
    if constexpr (std::is_same_v<T, float>)
        return a - b >= 0 ? b : a;
    else
        return a >= b ? b : a;
}

template <class T>
int32_t Arithmetic(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationArithmetic*>(pUserData);
    if (!pObj || !record || !record->mpOther || !record->mpResult)
        return eMetaOp_Fail;
    const T a = *static_cast<const T*>(pObj);
    const T b = *static_cast<const T*>(record->mpOther);
    T* result = static_cast<T*>(record->mpResult);
    switch (record->mOperation)
    {
    case MetaOperationArithmetic::eAdd: *result = static_cast<T>(Widen(a) + Widen(b)); break;
    case MetaOperationArithmetic::eSubtract: *result = static_cast<T>(Widen(a) - Widen(b)); break;
    case MetaOperationArithmetic::eMultiply: *result = static_cast<T>(Widen(a) * Widen(b)); break;
    case MetaOperationArithmetic::eMaximum: *result = Maximum(a, b); break;
    case MetaOperationArithmetic::eMinimum: *result = Minimum(a, b); break;
    default: break;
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
        EngineLog(LogLevel::Ordinary, "Meta", "%s\n", message.c_str());
    return eMetaOp_Fail;
}

// Which function template a registrar attaches: kFor<T> is its instance for the value type T.
struct ComparisonFunctions
{
    template <class T>
    static constexpr MetaOperation kFor = &Compare<T>;
};

struct ArithmeticFunctions
{
    template <class T>
    static constexpr MetaOperation kFor = &Arithmetic<T>;
};

// Attaches operation `id` to the eight number types, each with the function for its value type.
template <class Functions>
void RegisterNumberOperations(int32_t id)
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<signed char>, Functions::template kFor<int8_t>},
        {&GetMetaClassDescription<unsigned char>, Functions::template kFor<uint8_t>},
        {&GetMetaClassDescription<short>, Functions::template kFor<int16_t>},
        {&GetMetaClassDescription<unsigned short>, Functions::template kFor<uint16_t>},
        {&GetMetaClassDescription<int>, Functions::template kFor<int32_t>},
        {&GetMetaClassDescription<unsigned int>, Functions::template kFor<uint32_t>},
        {&GetMetaClassDescription<float>, Functions::template kFor<float>},
        {&GetMetaClassDescription<double>, Functions::template kFor<double>},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(id, sRecords, kRows);
}
} // namespace

void RegisterComparisonOperations()
{
    RegisterNumberOperations<ComparisonFunctions>(eMetaOpId_Comparison);
}

void RegisterArithmeticOperations()
{
    RegisterNumberOperations<ArithmeticFunctions>(eMetaOpId_Arithmetic);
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
    case 0: return record.mbEqual;
    case 1: return record.mbLess;
    case 2: return record.mbGreater;
    case 3: return record.mbEqual || record.mbLess;
    case 4: return record.mbEqual || record.mbGreater;
    default: return false;
    }
}
