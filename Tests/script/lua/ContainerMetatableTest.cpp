// Containers seen from scripts through their script object's metatable: elements from index 0,
// text keys for String-keyed maps, size, insert and iteration; writes are ignored.

#include "../ScriptTestState.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "meta/ContainerInstantiations.h"

#include <gtest/gtest.h>

TEST(ContainerMetatable, ScriptsReadAndGrowContainers)
{
    DCArray<int> numbers;
    for (int value : {10, 20, 30})
        numbers.Push(value);
    Map<String, float, std::less<String>> names;
    names["alpha"] = 1.5f;
    names["size"] = 9.0f;
    ScriptTestState lua;
    lua.BindContainer("numbers", numbers);
    lua.BindContainer("names", names);
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return numbers[0]", "10"},
        {"return numbers[2]", "30"},
        {"return numbers[numbers:size()]", "(nil)"},
        {"return numbers[-1]", "(nil)"},
        {"return numbers[1e30]", "(nil)"},
        {"return numbers.missing", "(nil)"},
        {"return names.alpha", "1.5"},
        {"return names['ALPHA']", "(nil)"},
        {"return names[0]", "1.5"},
        // A method name wins over a key of the same text.
        {"return type(names.size)", "function"},
        {"return numbers:insert(40)", "40"},
        {"return numbers:size()", "4"},
        // insert answers the element at the old count: the new one for an array; in a map, whichever
        // element now sorts there ('beta' goes before 'size').
        {"return names:insert('beta', 2.5)", "9"},
        {"return names:insert('gamma', {})", "(nil)"},
        {"numbers[0] = 99 return numbers[0]", "10"},
        {"local sum = 0 for v in numbers:iterator() do sum = sum + v end return sum", "100"},
        {"local keys = '' for k, v in names:iterator() do keys = keys .. k .. '=' .. v .. ' ' end return keys",
         "alpha=1.5 beta=2.5 size=9 "},
        // Changing the container while walking it stays within its elements.
        {"local n = 0 for v in numbers:iterator() do n = n + 1 ContainerClear(numbers) end return n", "1"},
        {"return numbers.size(nil)", "(nil)"},
        // Containers have no name operation: the fallback name, quoted.
        {"return tostring(numbers)", "\"QX Object\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.Run(c.chunk), c.expected) << c.chunk;
}

TEST(ContainerMetatable, ContainerThatGoesEndsItsScriptObject)
{
    ScriptTestState lua;
    auto* numbers = new DCArray<int>();
    numbers->Push(5);
    lua.BindContainer("numbers", *numbers);
    EXPECT_EQ(lua.Run("held = numbers return held[0]"), "5");
    void* address = numbers;
    delete numbers;
    EXPECT_FALSE(FindScriptObject(address));
    // The table scripts still hold reaches nothing.
    EXPECT_EQ(lua.Run("return held[0]"), "(nil)");
    EXPECT_EQ(lua.Run("return ContainerGetNumElements(held)"), "0");
    EXPECT_EQ(lua.Run("return held:size()"), "(nil)");
}
