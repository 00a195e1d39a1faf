// The boot script compiled ahead on an idle thread: a load of the same file and text runs the
// compiled function, which is the one the text gives (names, lines, locals, constants, errors);
// anything else is parsed as before.

#include "../ScriptTestSupport.h"

#include "resources/framer/ResourceFramerScriptHost.h"
#include "script/host/FramerScriptHost.h"
#include "script/host/PlaybackScriptHooks.h"
#include "script/host/ScriptCompileAhead.h"

#include <chrono>
#include <thread>

namespace
{

// Facts about the functions a chunk defines, collected by the chunk itself.
constexpr const char* kFactsScript = R"(local scale = 0.1
local count = 0
local missing
function f(first, second)
  local sum = first + second
  count = count + 1
  local text = tostring(sum * scale)
  if first > 5 then return missing.field end
  local nothing
  return text .. nothing.field
end
local ok, message = pcall(f, 1, 2)
local _, upvalueMessage = pcall(f, 9, 2)
local info = debug.getinfo(f, "Su")
facts = table.concat({info.source, info.linedefined, info.lastlinedefined, info.nparams, info.nups, tostring(ok),
  message, upvalueMessage, count, debug.getinfo(1, "S").source, debug.getinfo(1, "l").currentline,
  tostring(scale * 3)}, "|")
)";

class ThreadedScriptCompileAhead : public ScriptStateTest
{
protected:
    void TearDown() override
    {
        ScriptCompileAhead::Forget();
        ScriptStateTest::TearDown();
        // A case that takes the script host's row down puts it back as the program's start left
        // it, so that the cases after it mount through the host.
        if (mbFramerHosted && GetResourceFramerScriptHost().boot == nullptr)
            InstallFramerScriptHost();
    }

    const bool mbFramerHosted = GetResourceFramerScriptHost().boot != nullptr;

    // The compile runs only when a processor has nothing else to do: this thread waits asleep. On a
    // machine whose processors other programs keep busy (a build beside the tests) that can take
    // long, so the wait is bounded by the clock, well inside the shard's time limit.
    static bool WaitForCompile()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ScriptCompileAhead::IsPending() && !ScriptCompileAhead::IsFinished() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ScriptCompileAhead::IsFinished();
    }

    // The facts the script's text gives when parsed as usual.
    std::string ParsedFacts(const char* file)
    {
        EXPECT_TRUE(ScriptManager::RunScriptFile(file)) << ::testing::PrintToString(mLog.TextsOf("ScriptError"));
        return Global("facts");
    }
};

TEST_F(ThreadedScriptCompileAhead, TheCompiledScriptIsTheFunctionItsTextGives)
{
    WriteFile("boot.lua", kFactsScript);
    const std::string parsed = ParsedFacts("boot.lua");
    EXPECT_EQ(parsed, "@boot.lua|4|11|2|4|false|boot.lua:10: attempt to index local 'nothing' (a nil value)|"
                      "boot.lua:8: attempt to index upvalue 'missing' (a nil value)|2|@boot.lua|16|0.30000001192093");
    Run("facts = nil count = nil");

    const uint32_t served = ScriptCompileAhead::GetServedCount();
    ScriptCompileAhead::Start("boot.lua");
    ASSERT_TRUE(WaitForCompile());
    EXPECT_TRUE(ScriptManager::RunScriptFile("boot.lua"));
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served + 1);
    EXPECT_FALSE(ScriptCompileAhead::IsPending());
    EXPECT_EQ(Global("facts"), parsed);
}

TEST_F(ThreadedScriptCompileAhead, AFileChangedSinceTheCompileIsParsedFromItsNewText)
{
    WriteFile("boot.lua", "value = 1");
    ScriptCompileAhead::Start("boot.lua");
    ASSERT_TRUE(WaitForCompile());
    WriteFile("boot.lua", "value = 2");
    const uint32_t served = ScriptCompileAhead::GetServedCount();
    EXPECT_TRUE(ScriptManager::RunScriptFile("boot.lua"));
    EXPECT_EQ(Global("value"), "2");
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served);
    // The stale compile is gone: the next load parses too.
    EXPECT_FALSE(ScriptCompileAhead::IsPending());
}

TEST_F(ThreadedScriptCompileAhead, ATextThatDoesNotCompileGivesTheUsualError)
{
    WriteFile("broken.lua", "x = 1\nlocal = 2\n");
    ASSERT_FALSE(ScriptManager::RunScriptFile("broken.lua"));
    const std::vector<std::string> parsedErrors = mLog.TextsOf("ScriptError");
    ASSERT_FALSE(parsedErrors.empty());
    mLog.Clear();

    const uint32_t served = ScriptCompileAhead::GetServedCount();
    ScriptCompileAhead::Start("broken.lua");
    ASSERT_TRUE(WaitForCompile());
    EXPECT_FALSE(ScriptManager::RunScriptFile("broken.lua"));
    EXPECT_EQ(mLog.TextsOf("ScriptError"), parsedErrors);
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served);
    EXPECT_FALSE(ScriptCompileAhead::IsPending());
}

TEST_F(ThreadedScriptCompileAhead, OtherFilesLoadedMeanwhileLeaveTheCompileWaiting)
{
    WriteFile("boot.lua", "booted = true");
    WriteFile("other.lua", "other = true");
    ScriptCompileAhead::Start("boot.lua");
    ASSERT_TRUE(WaitForCompile());
    const uint32_t served = ScriptCompileAhead::GetServedCount();
    EXPECT_TRUE(ScriptManager::RunScriptFile("other.lua"));
    EXPECT_TRUE(ScriptCompileAhead::IsPending());
    EXPECT_TRUE(ScriptManager::RunScriptFile("boot.lua"));
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served + 1);
    EXPECT_EQ(Global("booted"), "true");
    EXPECT_EQ(Global("other"), "true");
}

TEST_F(ThreadedScriptCompileAhead, MissingEmptyAndCompiledFilesAreNotCompiledAhead)
{
    WriteFile("empty.lua", "");
    WriteFile("chunk.lua", std::string(LUA_SIGNATURE) + "not really");
    for (const char* name : {"missing.lua", "empty.lua", "chunk.lua", ""})
    {
        ScriptCompileAhead::Start(name);
        EXPECT_FALSE(ScriptCompileAhead::IsPending()) << name;
    }
}

TEST_F(ThreadedScriptCompileAhead, ACompileDroppedWhileItRunsEndsOnItsOwn)
{
    // Long enough that the first compile is still under way when the second start drops it.
    std::string big;
    for (int i = 0; i < 400; ++i)
        big += "function f" + std::to_string(i) + "(a) return a + " + std::to_string(i) + " end\n";
    WriteFile("big.lua", big);
    ScriptCompileAhead::Start("big.lua");
    ASSERT_TRUE(ScriptCompileAhead::IsPending());
    // A second start drops the first compile, finished or not; the last one is the one served.
    ScriptCompileAhead::Start("big.lua");
    ASSERT_TRUE(WaitForCompile());
    const uint32_t served = ScriptCompileAhead::GetServedCount();
    EXPECT_TRUE(ScriptManager::RunScriptFile("big.lua"));
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served + 1);
    EXPECT_EQ(Run("return f399(1)"), "400");
    ScriptCompileAhead::Start("big.lua");
    ScriptCompileAhead::Forget();
    EXPECT_FALSE(ScriptCompileAhead::IsPending());
}

TEST_F(ThreadedScriptCompileAhead, TheMountedDataStartsTheBootScriptsCompile)
{
    WriteFile(ScriptCompileAhead::kBootScriptName, "booted = true");
    ASSERT_TRUE(InstallFramerScriptHost());
    // The assembler's state goes once the data is mounted; the boot script is compiled meanwhile.
    GetResourceFramerScriptHost().shutdown();
    EXPECT_FALSE(IsScriptingActive());
    EXPECT_TRUE(ScriptCompileAhead::IsPending());
    ASSERT_TRUE(WaitForCompile());
    RemoveFramerScriptHost();
    RemovePlaybackScriptHooks();
    BootScripting(false, false);
    const uint32_t served = ScriptCompileAhead::GetServedCount();
    EXPECT_TRUE(ScriptManager::RunScriptFile(ScriptCompileAhead::kBootScriptName));
    EXPECT_EQ(ScriptCompileAhead::GetServedCount(), served + 1);
    EXPECT_EQ(Global("booted"), "true");
}

} // namespace
