#include "core/CoreRuntime.h"
#include "core/StaticConstants.h"
#include "core/diag/EventLogger.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

struct ConstantCase
{
    const Symbol* constant;
    const char* literal;
};

TEST(StaticConstantsTest, SymbolConstantsEqualRunTimeSymbolsInAnyCase)
{
    const ConstantCase cases[] = {
        {&TelemetryFields::Assert, "Assert"},
        {&TelemetryFields::Timestamp, "Timestamp"},
        {&TelemetryFields::File, "File"},
        {&TelemetryFields::Line, "Line"},
        {&TelemetryChannels::General, "General"},
        {&TelemetryChannels::Chore, "Chore"},
        {&TelemetryChannels::Lua, "Lua"},
        {&TelemetryChannels::Graphics, "Graphics"},
        {&TelemetryChannels::Dialog, "Dialog"},
        {&TelemetryChannels::Audio, "Audio"},
        {&TelemetryChannels::Qt, "Qt"},
        {&TelemetryChannels::Export, "Export"},
        {&TelemetryChannels::Core, "Core"},
        {&EventLogger::kKeyAgent, "Agent"},
        {&EventLogger::kKeyResource, "Resource"},
        {&EventLogger::kKeyController, "Controller"},
        {&EventLogger::kKeyDescription, "Description"},
        {&EventLogger::kKeySystem, "System"},
        {&EventLogger::kKeyTag, "Tag"},
    };
    for (const ConstantCase& c : cases)
    {
        EXPECT_FALSE(c.constant->IsEmpty()) << c.literal;
        EXPECT_EQ(*c.constant, Symbol(c.literal)) << c.literal;
        String upper(c.literal);
        upper.ToUpper();
        EXPECT_EQ(*c.constant, Symbol(upper)) << c.literal;
        String lower(c.literal);
        lower.ToLower();
        EXPECT_EQ(*c.constant, Symbol(lower.c_str())) << c.literal;
    }
    EXPECT_EQ(EventLogger::GetEventFrameKey(), Symbol("eventframe"));
}

TEST(StaticConstantsDeathTest, StaticsAreDestroyedOnceAtExitAfterAnEngineRestart)
{
    // In a child process: two engine runs, then a normal exit runs every registered destructor
    // (a double free or a use of a dead heap would end the child abnormally).
    EXPECT_EXIT(
        {
            for (int run = 0; run < 2; ++run)
            {
                if (!InitializeCoreRuntime())
                    std::_Exit(2);
                ShutdownCoreRuntime();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
