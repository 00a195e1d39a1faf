// The container script functions over engine containers held as script objects: indexes from 0,
// checked against the size; text keys only for String-keyed maps; modification callbacks once per
// change; reports for what cannot be converted.

#include "../ScriptTestState.h"

#include "support/ConsoleCapture.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/FunctionBase.h"
#include "meta/ContainerInstantiations.h"

#include <gtest/gtest.h>

namespace
{
class CountingListener final : public FunctionBase
{
public:
    explicit CountingListener(int* count) : mpCount(count) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void*, MetaClassDescription*) override { ++*mpCount; }

private:
    int* mpCount;
};

struct Fixture
{
    Fixture()
    {
        for (int value : {10, 20, 30})
            numbers.Push(value);
        names["alpha"] = 1.5f;
        names["beta"] = 2.5f;
        byNumber[7] = 70;
        byNumber[8] = 80;
        numbers.mModifiedCallbacks.AddCallback(new CountingListener(&numberChanges));
        lua.BindContainer("numbers", numbers);
        lua.BindContainer("names", names);
        lua.BindContainer("byNumber", byNumber);
        lua.BindContainer("texts", texts);
    }

    DCArray<int> numbers;
    DCArray<String> texts;
    Map<String, float, std::less<String>> names;
    Map<int, int, std::less<int>> byNumber;
    int numberChanges = 0;
    ScriptTestState lua; // last: its script objects go before the containers
};

struct Case
{
    const char* chunk;
    const char* expected;
};

void RunCases(Fixture& f, const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(f.lua.Run(cases[i].chunk), cases[i].expected) << cases[i].chunk;
}
} // namespace

TEST(ContainerScriptFunctions, Reading)
{
    Fixture f;
    const Case cases[] = {
        {"return ContainerGetNumElements(numbers)", "3"},
        {"return ContainerGetNumElements(names)", "2"},
        {"return ContainerGetElement(numbers, 0)", "10"},
        {"return ContainerGetElement(numbers, 2.9)", "30"},
        {"return ContainerGetElement(numbers, -1)", "(nil)"},
        {"return ContainerGetElement(numbers, 3)", "(nil)"},
        {"return ContainerGetElement(numbers, 1e30)", "(nil)"},
        {"return ContainerGetElement(numbers, -1e30)", "(nil)"},
        {"return ContainerGetElement(numbers, 0/0)", "10"},
        // A text that does not read as a number is index 0 for a container without keys.
        {"return ContainerGetElement(numbers, 'abc')", "10"},
        {"return ContainerGetElement(names, 'beta')", "2.5"},
        {"return ContainerGetElement(names, 'gamma')", "(nil)"},
        {"return ContainerGetElement(names, 'Beta')", "(nil)"},
        // A number on a keyed container is a position in key order.
        {"return ContainerGetElement(names, 1)", "2.5"},
        {"return ContainerGetElementName(numbers, 17)", "17"},
        {"return ContainerGetElementName(names, 0)", "alpha"},
        {"return ContainerGetElementName(names, 5)", ""},
        {"return ContainerGetElementName(names, -1)", ""},
        {"return ContainerGetElementName(nil, 0)", ""},
        {"return ContainerGetNumElements({})", "0"},
        {"return ContainerGetElement(5, 0)", "(nil)"},
        {"return select('#', ContainerGetNumElements(numbers, 'extra', 'args'))", "1"},
    };
    RunCases(f, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ContainerScriptFunctions, TextKeysSearchOnlyStringKeyedMaps)
{
    Fixture f;
    // The keys of this map are ints: a text is never read as a String key, so nothing is found.
    EXPECT_EQ(f.lua.Run("return ContainerGetElement(byNumber, '7')"), "(nil)");
    f.lua.Run("ContainerRemoveElement(byNumber, '7')");
    EXPECT_EQ(f.byNumber.size(), 2u);
    // Setting with a text key converts the key through the key type instead.
    f.lua.Run("ContainerSetElement(byNumber, '9', 90)");
    ASSERT_EQ(f.byNumber.count(9), 1u);
    EXPECT_EQ(f.byNumber[9], 90);
}

TEST(ContainerScriptFunctions, Changing)
{
    Fixture f;
    const Case cases[] = {
        {"ContainerInsertElement(numbers, 40) return ContainerGetElement(numbers, 3)", "40"},
        {"ContainerInsertElement(numbers, 11, 0) return ContainerGetElement(numbers, 0)", "11"},
        {"ContainerInsertElement(numbers, 50, 4) return ContainerGetElement(numbers, 4)", "50"},
        {"ContainerSetElement(numbers, 1, 21) return ContainerGetElement(numbers, 1)", "21"},
        // A nil value resets the element to the type's default.
        {"ContainerSetElement(numbers, 1, nil) return ContainerGetElement(numbers, 1)", "0"},
        {"ContainerSetElement(numbers, 5, 60) return ContainerGetElement(numbers, 5)", "60"},
        {"ContainerSetElement(numbers, 9, 1) return ContainerGetNumElements(numbers)", "6"},
        {"ContainerSetElement(numbers, -1, 1) return ContainerGetNumElements(numbers)", "6"},
        {"ContainerRemoveElement(numbers, 0) return ContainerGetElement(numbers, 0)", "0"},
        {"ContainerRemoveElement(numbers, 99) return ContainerGetNumElements(numbers)", "5"},
        {"ContainerRemoveElement(numbers, -1) return ContainerGetNumElements(numbers)", "5"},
        {"ContainerSetElement(names, 'gamma', 3) return ContainerGetElement(names, 'gamma')", "3"},
        {"ContainerInsertElement(names, 4, 'delta') return ContainerGetElement(names, 'delta')", "4"},
        {"ContainerRemoveElement(names, 'alpha') return ContainerGetElement(names, 'alpha')", "(nil)"},
        {"ContainerRemoveElement(names, 'nothing') return ContainerGetNumElements(names)", "3"},
        // A number stored into a String element becomes its text.
        {"ContainerInsertElement(texts, 0.5) return ContainerGetElement(texts, 0)", "0.5"},
        {"ContainerInsertElement(texts, 'word') return ContainerGetElement(texts, 1)", "word"},
        {"ContainerClear(names) return ContainerGetNumElements(names)", "0"},
        {"return select('#', ContainerClear(numbers))", "0"},
    };
    RunCases(f, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ContainerScriptFunctions, ClearNotifiesOncePerElement)
{
    Fixture f;
    f.lua.Run("ContainerClear(numbers)");
    EXPECT_EQ(f.numberChanges, 3);
    EXPECT_EQ(f.numbers.GetSize(), 0);
}

TEST(ContainerScriptFunctions, UnusableArgumentsAreReportedAndChangeNothing)
{
    Fixture f;
    struct ReportCase
    {
        const char* chunk;
        size_t reports;
    };
    const ReportCase cases[] = {
        {"ContainerInsertElement(numbers, {})", 1},   // a table is no int
        {"ContainerInsertElement(numbers, true)", 1}, // nor is a boolean
        {"ContainerSetElement(numbers, 7, 1)", 1},    // past the end
        {"ContainerRemoveElement(numbers, 3)", 1},    // past the end
        {"ContainerGetNumElements({})", 1},           // not a script object
        {"ContainerGetNumElements(nil)", 0},          // nil is silent
        {"ContainerGetNumElements()", 1},             // absent is not
        {"ContainerGetNumElements(print)", 1},
    };
    for (const ReportCase& c : cases)
    {
        ConsoleCapture capture;
        EXPECT_EQ(f.lua.Run(c.chunk), "(nil)") << c.chunk;
        EXPECT_EQ(capture.TextsOf("ScriptError").size(), c.reports) << c.chunk;
    }
    EXPECT_EQ(f.numbers.GetSize(), 3);
    EXPECT_EQ(f.numberChanges, 0);

    // A key for a container without keys that is no index either is reported and dropped; the
    // value is still appended.
    ConsoleCapture capture;
    f.lua.Run("ContainerInsertElement(numbers, 1, 'key')");
    EXPECT_EQ(capture.TextsOf("ScriptError").size(), 1u);
    EXPECT_EQ(f.numbers.GetSize(), 4);
}
