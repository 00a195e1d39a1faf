#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "core/object/FunctionBase.h"
#include "resources/HandleObjectInfo.h"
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
        "",  // empty stream
        "5", // a bare top-level value has no key
        "\"text\"",
        "{\"big\": 2147483648}", // integers beyond int32 are errors
        "{\"small\": -2147483649}",
        "{\"a\": 1,", // cut off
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
// Records the values a key callback is called with.
struct IntListener
{
    void OnInt(int value) { mCalls.push_back(value); }
    std::vector<int> mCalls;
};

// How the target set looks before an import: empty, holding keys of its own (some of which the
// document replaces), or watched by a key callback.
enum class Before
{
    Fresh,
    Filled,
    Watched
};

TEST(PropertySetJSON, ManyKeysLandInTheSortedIndexWhateverTheSetHeldBefore)
{
    // 600 members, every tenth one repeating an earlier name with a new value, every fiftieth an
    // object; what each name must hold at the end is tracked beside the text.
    constexpr int kMembers = 600;
    std::string json = "{";
    std::map<std::string, int> expectedInts;
    std::vector<std::string> objects;
    for (int i = 0; i < kMembers; ++i)
    {
        const std::string name = i % 10 == 9 ? "Key " + std::to_string(i - 5) : "Key " + std::to_string(i);
        json += (i != 0 ? ",\"" : "\"") + name + "\":";
        if (i % 50 == 0)
        {
            json += "{\"inner\": " + std::to_string(i) + "}";
            objects.push_back(name);
            continue;
        }
        json += std::to_string(i * 7);
        expectedInts[name] = i * 7;
    }
    json += "}";

    for (Before before : {Before::Fresh, Before::Filled, Before::Watched})
    {
        SCOPED_TRACE(static_cast<int>(before));
        PropertySet set;
        IntListener listener;
        std::map<std::string, int> expected = expectedInts;
        if (before == Before::Filled)
        {
            for (int i = 0; i < kMembers * 2; i += 3)
            {
                const std::string name = "key " + std::to_string(i); // the document's names, other case
                set.SetKeyValue(Symbol(name.c_str()), String("old"));
                const std::string documentName = "Key " + std::to_string(i);
                const bool inDocument = expected.count(documentName) != 0 ||
                                        std::find(objects.begin(), objects.end(), documentName) != objects.end();
                if (!inDocument)
                    expected[documentName] = -1; // the document leaves it alone: it stays a String
            }
        }
        if (before == Before::Watched)
            set.AddKeyCallback(Symbol("Key 1"), NewMethodDelegate<IntListener, int>(&listener, &IntListener::OnInt));

        ASSERT_TRUE(Import(set, json.c_str()));
        const PropertySet::KeyMap& map = set.GetKeyMap();
        for (size_t i = 1; i < map.size(); ++i)
            ASSERT_LT(map[i - 1].mCrc, map[i].mCrc) << i;
        EXPECT_EQ(map.size(), expected.size() + objects.size());
        for (const auto& [name, value] : expected)
        {
            if (value < 0)
            {
                ASSERT_NE(set.GetKeyValue<String>(Symbol(name.c_str())), nullptr) << name;
                continue;
            }
            const int* stored = IntValue(set, name.c_str());
            ASSERT_NE(stored, nullptr) << name;
            EXPECT_EQ(*stored, value) << name;
        }
        for (const std::string& name : objects)
        {
            PropertySet* nested = set.GetKeyValuePropertySet(Symbol(name.c_str()), false);
            ASSERT_NE(nested, nullptr) << name;
            EXPECT_NE(IntValue(*nested, "inner"), nullptr) << name;
        }
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(listener.mCalls, before == Before::Watched ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST(PropertySetJSON, ARepeatedNameKeepsOneKeyWithTheLastValue)
{
    struct Case
    {
        const char* json;
        const char* key;
        const char* absentInside; // a key the replaced embedded set held, or null
    };
    const Case cases[] = {
        {"{\"a\": 1, \"b\": 2, \"A\": 3}", "a", nullptr},
        {"{\"o\": {\"x\": 1}, \"b\": 2, \"o\": {\"y\": 3}}", "o", "x"},
        {"{\"n\": [1], \"b\": 2, \"n\": 3}", "n", nullptr},
    };
    for (const Case& c : cases)
    {
        for (bool watched : {false, true})
        {
            SCOPED_TRACE(std::string(c.json) + (watched ? " watched" : ""));
            PropertySet set;
            IntListener listener;
            if (watched)
                set.AddKeyCallback(Symbol("b"), NewMethodDelegate<IntListener, int>(&listener, &IntListener::OnInt));
            ASSERT_TRUE(Import(set, c.json));
            EXPECT_EQ(set.GetNumKeys(false), 2);
            PropertySet::ProcessModifiedSets();
            EXPECT_EQ(listener.mCalls, watched ? std::vector<int>{2} : std::vector<int>{});
            if (c.absentInside == nullptr)
            {
                ASSERT_NE(IntValue(set, c.key), nullptr);
                EXPECT_EQ(*IntValue(set, c.key), 3);
                continue;
            }
            PropertySet* nested = set.GetKeyValuePropertySet(Symbol(c.key), false);
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->FindLocalKeyInfo(Symbol(c.absentInside)), nullptr);
            ASSERT_NE(IntValue(*nested, "y"), nullptr);
            EXPECT_EQ(*IntValue(*nested, "y"), 3);
        }
    }
}

TEST(PropertySetJSON, AnEscapedKeyNamesTheKeyUpToItsFirstZeroByte)
{
    PropertySet set;
    ASSERT_TRUE(Import(set, "{\"ab\\u0000cd\": 1, \"tab\\there\": 2}"));
    ASSERT_NE(IntValue(set, "ab"), nullptr);
    EXPECT_EQ(*IntValue(set, "ab"), 1);
    ASSERT_NE(IntValue(set, "tab\there"), nullptr);
    EXPECT_EQ(*IntValue(set, "tab\there"), 2);
    EXPECT_EQ(set.GetNumKeys(false), 2);
}
} // namespace

TEST(PropertySetJSON, StringValuesAreStoredWholeWhateverTheKeyHeldBefore)
{
    // Long texts leave no room for a short-text shortcut to hide a lost or shared buffer.
    const std::string longText(300, 'x');
    struct Case
    {
        std::string json;
        std::string expected;
    };
    const Case cases[] = {
        {"{\"s\": \"plain\"}", "plain"},
        {"{\"s\": \"tab\\there \\u00e9\"}", "tab\there \xc3\xa9"},
        {"{\"s\": \"first\", \"s\": \"second\"}", "second"},
        {"{\"s\": \"" + longText + "\", \"other\": 1, \"s\": \"" + longText + "!\"}", longText + "!"},
        {"{\"s\": 5, \"s\": \"after an int\"}", "after an int"},
        {"{\"s\": {\"x\": 1}, \"s\": \"after a set\"}", "after a set"},
        {"{\"s\": \"\"}", ""},
    };
    for (const Case& c : cases)
    {
        for (bool watched : {false, true})
        {
            SCOPED_TRACE(c.json + (watched ? " watched" : ""));
            PropertySet set;
            IntListener listener;
            if (watched)
                set.AddKeyCallback(Symbol("other"),
                                   NewMethodDelegate<IntListener, int>(&listener, &IntListener::OnInt));
            ASSERT_TRUE(Import(set, c.json.c_str()));
            const String* stored = set.GetKeyValue<String>(Symbol("s"));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(std::string(stored->c_str(), stored->length()), c.expected);
            // A copy of the set holds its own equal text.
            PropertySet copy(set);
            ASSERT_NE(copy.GetKeyValue<String>(Symbol("s")), nullptr);
            EXPECT_EQ(*copy.GetKeyValue<String>(Symbol("s")), *stored);
        }
    }
}

TEST(PropertySetJSON, AnImportMarksARunTimeOrCachedSetChanged)
{
    // One case per kind of value the document stores, into a run-time set held by a resource
    // record: the set becomes dirty and changed, and its record is kept from purging.
    const char* documents[] = {
        "{\"i\": 1}", "{\"d\": 1.5}", "{\"b\": true}", "{\"n\": null}", "{\"s\": \"text\"}", "{\"o\": {}}", "[1, 2]",
    };
    for (const char* json : documents)
    {
        SCOPED_TRACE(json);
        PropertySet set;
        set.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
        Handle<PropertySet> owner = Handle<PropertySet>::HandleFromName(Symbol("json_changed_owner.prop"));
        HandleObjectInfo* record = owner.GetHandleObjectInfo();
        ASSERT_NE(record, nullptr);
        record->SetObject(&set);
        record->SetNonPurgable(false);
        set.mPropertyFlags.Clear(PropertySet::ePropFlag_ChangedAtRunTime);
        set.mModifiedFlags = 0;

        ASSERT_TRUE(Import(set, json));
        EXPECT_NE(set.mModifiedFlags & PropertySet::eMod_Dirty, 0u);
        EXPECT_TRUE(set.mPropertyFlags.Test(PropertySet::ePropFlag_ChangedAtRunTime));
        EXPECT_TRUE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable);

        record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        record->SetObject(nullptr);
    }
}

TEST(PropertySetJSON, NestedMembersLeaveNoSpareRoomInTheOuterIndex)
{
    // The outer set gets two keys; the thousand nested members must not stay reserved in it.
    std::string json = "{\"first\": 1, \"inner\": {";
    for (int i = 0; i < 1000; ++i)
        json += (i != 0 ? ",\"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    json += "}}";
    PropertySet set;
    ASSERT_TRUE(Import(set, json.c_str()));
    EXPECT_EQ(set.GetKeyMap().size(), 2u);
    EXPECT_LT(set.GetKeyMap().capacity(), 100u);
    PropertySet* inner = set.GetKeyValuePropertySet(Symbol("inner"), false);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetKeyMap().size(), 1000u);
}
