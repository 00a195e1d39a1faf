// Splitting text into a DCArray of words (defined beside the containers it fills).

#include "containers/DCArray.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> SplitToVector(const char* text, const char* separators = nullptr)
{
    DCArray<String> out;
    EXPECT_TRUE(String::Split(text, out, separators));
    std::vector<std::string> result;
    for (int32_t i = 0; i < out.GetSize(); ++i)
        result.emplace_back(out[i].c_str());
    return result;
}
} // namespace

TEST(StringUtil, SplitHandlesQuotes)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitToVector("one \"two three\" 'x' ''"), (V{"one", "two three", "x"}));
    EXPECT_EQ(SplitToVector("a \"\" b"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitToVector("  lead\t\ttrail \n"), (V{"lead", "trail"}));
    EXPECT_EQ(SplitToVector(""), V{});
    EXPECT_EQ(SplitToVector("a,b;;c", ",;"), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitToVector("a \"open rest"), (V{"a", "\"open rest"}));
    EXPECT_EQ(SplitToVector("a \""), (V{"a", "\""}));
    EXPECT_EQ(SplitToVector("a '"), (V{"a"}));
    EXPECT_EQ(SplitToVector("\"  padded  \"x"), (V{"padded", "x"}));

    DCArray<String> out;
    out.Push(String("kept"));
    EXPECT_TRUE(String::Split("new", out));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_STREQ(out[0].c_str(), "kept");
    EXPECT_STREQ(out[1].c_str(), "new");
}
