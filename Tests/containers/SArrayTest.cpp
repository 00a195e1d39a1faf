#include <gtest/gtest.h>

#include "containers/SArray.h"
#include "core/text/String.h"

TEST(SArray, HoldsExactlyItsElementsInPlace)
{
    static_assert(sizeof(SArray<int, 3>) == 3 * sizeof(int));
    static_assert(sizeof(SArray<float, 9>) == 9 * sizeof(float));
    static_assert(sizeof(SArray<String, 2>) == 2 * sizeof(String));
    SArray<int, 4> a;
    EXPECT_EQ(static_cast<void*>(&a), static_cast<void*>(&a[0]));
    EXPECT_EQ(&a[3] - &a[0], 3);
}

TEST(SArray, ElementsStartAtTheirDefault)
{
    SArray<int, 3> ints;
    SArray<float, 9> floats;
    SArray<String, 2> strings;
    for (int v : ints)
        EXPECT_EQ(v, 0);
    for (float v : floats)
        EXPECT_EQ(v, 0.0f);
    for (const String& s : strings)
        EXPECT_TRUE(s.empty());
}

TEST(SArray, CopiesElementByElement)
{
    SArray<String, 2> a;
    a[0] = "first element, long enough for a heap block";
    a[1] = "second";
    SArray<String, 2> b(a);
    a[0] = "changed";
    EXPECT_STREQ(b[0].c_str(), "first element, long enough for a heap block");
    EXPECT_STREQ(b[1].c_str(), "second");
    b = a;
    EXPECT_STREQ(b[0].c_str(), "changed");
}
