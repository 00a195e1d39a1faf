#pragma once

// Comparison (eMetaOpId_Comparison) and arithmetic (eMetaOpId_Arithmetic) through type
// descriptions, used by the rule logic on property values. The scalar intrinsics register their own
// functions; every other type takes the defaults, which report the missing operation once per type
// and fail.

#include <cstdint>

#include "meta/MetaFwd.h"

// User data of MetaOperation_Comparison (eMetaOpId_Comparison): the three flags are written.
struct MetaOperationComparison
{
    bool mbEqual = false;
    bool mbGreater = false;
    bool mbLess = false;
    void* mpOther = nullptr; // the other value, of the object's type
};

// User data of MetaOperation_Arithmetic (eMetaOpId_Arithmetic).
struct MetaOperationArithmetic
{
    enum : int32_t
    {
        eAdd = 0,
        eSubtract = 1,
        eMultiply = 2,
        eMaximum = 3,
        eMinimum = 4,
    };
    int32_t mOperation = eAdd;
    void* mpOther = nullptr;  // the second operand, of the object's type
    void* mpResult = nullptr; // where the result goes (may be the object itself)
};

// Registers eMetaOpId_Comparison and eMetaOpId_Arithmetic for int8, uint8, int16, uint16, int32,
// uint32, float and double.
void RegisterComparisonOperations();
void RegisterArithmeticOperations();

// Report "Need to implement MetaOperation_Comparison for \"<type>\"" (or _Arithmetic) to the
// console once per type, write nothing and answer 0. Safe to call from several threads.
MetaOperationFn MetaOperation_Comparison_Default;
MetaOperationFn MetaOperation_Arithmetic_Default;

// Number of distinct messages each default has reported so far (for diagnostics and tests).
int32_t GetComparisonDefaultReportCount();
int32_t GetArithmeticDefaultReportCount();

// The rule logic's reading of a comparison record: 0 equal, 1 less, 2 greater, 3 equal or less,
// 4 equal or greater; any other relation is false.
bool ComparisonHolds(const MetaOperationComparison& record, int32_t relation);
