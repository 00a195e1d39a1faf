#include <cstring>

#include "PropertySetTestSupport.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
bool Import(PropertySet& set, const char* json)
{
    ByteSource source(Bytes(json, json + std::strlen(json)));
    Ptr<DataStream> stream = source.mStream;
    const bool result = set.ImportJSON(stream);
    EXPECT_FALSE(stream); // the caller's reference is always taken
    return result;
}

TEST(PropertySetJSON, ObjectsArraysAndScalarsBecomeKeysAndEmbeddedSets)
{
    PropertySet set;
    ASSERT_TRUE(Import(set, "{ \"a\": [1, 2.5, null], \"\": true, /* comment */ \"s\": \"text\", "
                            "\"o\": {\"x\": false} }"));
    PropertySet* array = set.GetKeyValuePropertySet(Symbol("a"), false);
    ASSERT_NE(array, nullptr);
    ASSERT_NE(IntValue(*array, "0"), nullptr);
    EXPECT_EQ(*IntValue(*array, "0"), 1);
    ASSERT_NE(array->GetKeyValue<double>(Symbol("1")), nullptr);
    EXPECT_EQ(*array->GetKeyValue<double>(Symbol("1")), 2.5);
    ASSERT_NE(IntValue(*array, "2"), nullptr);
    EXPECT_EQ(*IntValue(*array, "2"), 0);
    ASSERT_NE(set.GetKeyValue<bool>(Symbol("Zero length JSON Key String")), nullptr);
    EXPECT_TRUE(*set.GetKeyValue<bool>(Symbol("Zero length JSON Key String")));
    EXPECT_EQ(*set.GetKeyValue<String>(Symbol("s")), String("text"));
    PropertySet* object = set.GetKeyValuePropertySet(Symbol("o"), false);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetKeyValue<bool>(Symbol("x")), nullptr);
    EXPECT_FALSE(*object->GetKeyValue<bool>(Symbol("x")));
}

TEST(PropertySetJSON, ATopLevelArrayFillsTheTargetByPosition)
{
    PropertySet set;
    ASSERT_TRUE(Import(set, "[\"zero\", [7]]"));
    EXPECT_EQ(*set.GetKeyValue<String>(Symbol("0")), String("zero"));
    PropertySet* nested = set.GetKeyValuePropertySet(Symbol("1"), false);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(*IntValue(*nested, "0"), 7);
}

TEST(PropertySetJSON, RefusedDocuments)
{
    const char* refused[] = {
        "",                          // empty stream
        "5",                         // a bare top-level value has no key
        "\"text\"",
        "{\"big\": 2147483648}",     // integers beyond int32 are errors
        "{\"small\": -2147483649}",
        "{\"a\": 1,",                // cut off
        "{\"a\" 1}",
    };
    for (const char* json : refused)
    {
        PropertySet set;
        EXPECT_FALSE(Import(set, json)) << json;
    }
}

TEST(PropertySetJSON, ValuesBeforeAParseErrorStay)
{
    PropertySet set;
    EXPECT_FALSE(Import(set, "{\"first\": 1, \"second\": }"));
    ASSERT_NE(IntValue(set, "first"), nullptr);
    EXPECT_EQ(*IntValue(set, "first"), 1);
    EXPECT_EQ(set.FindLocalKeyInfo(Symbol("second")), nullptr);
}

TEST(PropertySetJSON, ImportReplacesExistingValuesOfAnyType)
{
    PropertySet set;
    set.SetKeyValue(Symbol("k"), String("old"));
    ASSERT_TRUE(Import(set, "{\"k\": 3}"));
    ASSERT_NE(IntValue(set, "k"), nullptr);
    EXPECT_EQ(*IntValue(set, "k"), 3);
}
} // namespace
