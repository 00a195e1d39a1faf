// The whole engine's start-up, shut down in a program, starts again: every row of the table and the
// application's script categories come back once each, as a second engine life needs.

#include <vector>

#include <gtest/gtest.h>

#include "app/AppStartUp.h"
#include "core/StartUp.h"
#include "script/ScriptFunctionRegistration.h"

namespace
{
TEST(EngineRestartTest, TheWholeEngineStartsAgainAfterAShutdown)
{
    const size_t started = GetEngineStartUp().GetStartedCount();
    const std::vector<const ScriptFunctionCategory*> categories = GetRegisteredScriptFunctionCategories();
    ShutDownEngine();
    EXPECT_EQ(GetEngineStartUp().GetStartedCount(), 0u);
    ASSERT_TRUE(StartUpToApp());
    EXPECT_EQ(GetEngineStartUp().GetStartedCount(), started);
    EXPECT_EQ(GetRegisteredScriptFunctionCategories(), categories);
}
} // namespace
