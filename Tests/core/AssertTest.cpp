// The assertion is switched on here whatever the build, as the sanitizer build does for the engine.
#define ENGINE_DEBUG_ASSERTS 1
#include "core/Assert.h"

#include <gtest/gtest.h>

namespace
{

TEST(EngineAssertDeathTest, BrokenInvariantNamesItselfAndAborts)
{
    const int parts = 0;
    EXPECT_DEATH(ENGINE_ASSERT(parts > 0), "Assertion failed: parts > 0 \\(.*AssertTest.cpp:[0-9]+\\)");
}

TEST(EngineAssertDeathTest, HoldingInvariantPassesSilently)
{
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 1); // on in this file: the condition is evaluated once
}

} // namespace
