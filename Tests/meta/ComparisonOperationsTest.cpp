#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "meta/ComparisonOperations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
class ComparisonOperationsTest : public MetaTypesTest
{
};

template <class T>
MetaOperationComparison Compare(T a, T b, int32_t expectedResult = eMetaOp_Succeed)
{
    MetaOperationComparison record;
    record.mpOther = &b;
    EXPECT_EQ(PerformMetaOperation(&a, GetMetaClassDescription<T>(), nullptr, eMetaOpId_Comparison,
                                   &MetaOperation_Comparison_Default, &record),
              expectedResult);
    return record;
}

template <class T>
T Arithmetic(T a, T b, int32_t operation, T initial = T())
{
    T result = initial;
    MetaOperationArithmetic record;
    record.mOperation = operation;
    record.mpOther = &b;
    record.mpResult = &result;
    EXPECT_EQ(PerformMetaOperation(&a, GetMetaClassDescription<T>(), nullptr, eMetaOpId_Arithmetic,
                                   &MetaOperation_Arithmetic_Default, &record),
              eMetaOp_Succeed);
    return result;
}

TEST_F(ComparisonOperationsTest, IntegersCompareWithTheirSignedness)
{
    auto r = Compare<uint8_t>(200, 100);
    EXPECT_TRUE(r.mbGreater);
    EXPECT_FALSE(r.mbLess);
    r = Compare<int8_t>(-56, 100);
    EXPECT_TRUE(r.mbLess);
    r = Compare<uint32_t>(0xFFFFFFFFu, 1);
    EXPECT_TRUE(r.mbGreater);
    r = Compare<int32_t>(7, 7);
    EXPECT_TRUE(r.mbEqual);
    EXPECT_FALSE(r.mbLess || r.mbGreater);
    for (int32_t relation : {0, 3, 4})
        EXPECT_TRUE(ComparisonHolds(r, relation));
    for (int32_t relation : {1, 2, 5, -1})
        EXPECT_FALSE(ComparisonHolds(r, relation));
}

TEST_F(ComparisonOperationsTest, NaNComparesAsEqual)
{
    const auto r = Compare(std::nanf(""), 1.0f);
    EXPECT_TRUE(r.mbEqual);
    EXPECT_FALSE(r.mbLess);
    EXPECT_FALSE(r.mbGreater);
    const auto d = Compare(1.0, 2.0);
    EXPECT_TRUE(d.mbLess);
    EXPECT_FALSE(d.mbEqual);
}

TEST_F(ComparisonOperationsTest, TypesWithoutComparisonReportOnceAndFail)
{
    const int32_t before = GetComparisonDefaultReportCount();
    auto r = Compare<int64_t>(5, 5, eMetaOp_Fail);
    EXPECT_FALSE(r.mbEqual || r.mbLess || r.mbGreater);
    for (int32_t relation = 0; relation < 5; ++relation)
        EXPECT_FALSE(ComparisonHolds(r, relation));
    Compare<int64_t>(1, 2, eMetaOp_Fail);
    EXPECT_EQ(GetComparisonDefaultReportCount(), before + 1);
    Compare(String("a"), String("b"), eMetaOp_Fail);
    EXPECT_EQ(GetComparisonDefaultReportCount(), before + 2);

    int64_t a = 1, b = 2, result = 9;
    MetaOperationArithmetic record{MetaOperationArithmetic::eAdd, &b, &result};
    const int32_t arithmeticBefore = GetArithmeticDefaultReportCount();
    EXPECT_EQ(PerformMetaOperation(&a, GetMetaClassDescription<int64_t>(), nullptr, eMetaOpId_Arithmetic,
                                   &MetaOperation_Arithmetic_Default, &record),
              eMetaOp_Fail);
    EXPECT_EQ(result, 9);
    EXPECT_EQ(GetArithmeticDefaultReportCount(), arithmeticBefore + 1);
}

TEST_F(ComparisonOperationsTest, ReportSetsAreSafeFromSeveralThreads)
{
    const int32_t before = GetArithmeticDefaultReportCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
            {
                bool a = true, b = false, r = false;
                MetaOperationArithmetic record{MetaOperationArithmetic::eAdd, &b, &r};
                MetaOperation_Arithmetic_Default(&a, GetMetaClassDescription<bool>(), nullptr, &record);
                MetaOperation_Arithmetic_Default(&a, GetMetaClassDescription<unsigned long long>(), nullptr, &record);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(GetArithmeticDefaultReportCount(), before + 2);
}

TEST_F(ComparisonOperationsTest, Arithmetic)
{
    EXPECT_EQ(Arithmetic<int16_t>(30000, 30000, MetaOperationArithmetic::eAdd), -5536);
    EXPECT_EQ(Arithmetic<uint8_t>(200, 2, MetaOperationArithmetic::eMultiply), 144);
    EXPECT_EQ(Arithmetic<uint32_t>(1, 2, MetaOperationArithmetic::eSubtract), 0xFFFFFFFFu);
    EXPECT_EQ(Arithmetic<int32_t>(INT32_MAX, 1, MetaOperationArithmetic::eAdd), INT32_MIN);
    EXPECT_EQ(Arithmetic<int32_t>(3, 9, MetaOperationArithmetic::eMaximum), 9);
    EXPECT_EQ(Arithmetic<int32_t>(3, 9, MetaOperationArithmetic::eMinimum), 3);
    EXPECT_EQ(Arithmetic<int8_t>(-3, 9, 7, 42), 42); // unknown operation: result untouched
    EXPECT_EQ(Arithmetic(1.5f, 2.0f, MetaOperationArithmetic::eSubtract), -0.5f);
    EXPECT_EQ(Arithmetic(1.5, 2.0, MetaOperationArithmetic::eMultiply), 3.0);
    EXPECT_TRUE(std::isnan(Arithmetic(1.0f, std::nanf(""), MetaOperationArithmetic::eMaximum)));
    EXPECT_EQ(Arithmetic(std::nanf(""), 1.0f, MetaOperationArithmetic::eMaximum), 1.0f);
    EXPECT_TRUE(std::isnan(Arithmetic(1.0, std::nan(""), MetaOperationArithmetic::eMaximum)));
    EXPECT_EQ(Arithmetic(std::nan(""), 1.0, MetaOperationArithmetic::eMaximum), 1.0);
    EXPECT_EQ(Arithmetic(1.0f, std::nanf(""), MetaOperationArithmetic::eMinimum), 1.0f);
    EXPECT_EQ(Arithmetic(2.0, 1.0, MetaOperationArithmetic::eMinimum), 1.0);
    // The result may be the object itself.
    int32_t value = 5, other = 6;
    MetaOperationArithmetic record{MetaOperationArithmetic::eAdd, &other, &value};
    PerformMetaOperation(&value, GetMetaClassDescription<int32_t>(), nullptr, eMetaOpId_Arithmetic, nullptr, &record);
    EXPECT_EQ(value, 11);
}
} // namespace
