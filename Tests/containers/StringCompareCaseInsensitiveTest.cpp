#include "containers/StringCompareCaseInsensitive.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

namespace
{

struct OrderCase
{
    const char* a;
    const char* b;
    bool aFirst;
    bool bFirst;
};

// Orders as the lower-cased texts compare: ASCII letters fold, other bytes (0x80 and up, '[' that
// sits between the capitals and the small letters) keep their value, and a prefix comes first.
TEST(StringCompareCaseInsensitiveTest, OrdersAsTheLowerCasedTexts)
{
    const OrderCase cases[] = {
        {"abc", "ABC", false, false},
        {"Abc", "abd", true, false},
        {"ab", "ABC", true, false},
        {"", "a", true, false},
        {"", "", false, false},
        {"Z", "[", false, true}, // 'z' (0x7A) sorts after '[' (0x5B) once folded
        {"a", "\xC3\xA9", true, false},
        {"\xC3\x89", "\xC3\xA9", true, false}, // bytes above 0x7F are not folded
        {"File.TXT", "file.txt", false, false},
    };
    const StringCompareCaseInsensitive less;
    for (const OrderCase& c : cases)
    {
        EXPECT_EQ(less(String(c.a), String(c.b)), c.aFirst) << c.a << " / " << c.b;
        EXPECT_EQ(less(String(c.b), String(c.a)), c.bFirst) << c.b << " / " << c.a;
    }
}

TEST(StringCompareCaseInsensitiveTest, LongTextsCompareWholly)
{
    const String a("A long key that is well past the inline buffer, ending in X");
    const String b("a LONG key that is well past the inline buffer, ending in y");
    const StringCompareCaseInsensitive less;
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
}

} // namespace
