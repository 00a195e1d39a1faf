// The engine-control script functions: running script text, the restart and quit requests through
// the shell's calls (a recording stand-in here), user bits, the build-version list, script
// enumerations, type names and the shutdown and suspend callbacks.

#include "../ScriptRecorderSupport.h"
#include "../ScriptTestSupport.h"

#include "containers/DCArray.h"
#include "core/diag/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "script/EngineControl.h"
#include "script/functions/EngineControlScriptFunctions.h"
#include "script/host/ScriptObject.h"

#include <string>
#include <vector>

namespace
{
// The shell's side of the engine control, recording every call and keeping a reset word.
struct RecordedEngine
{
    std::vector<std::string> calls;
    uint32_t resetWord = 0;
    std::vector<std::string> versions;
    std::vector<const char*> versionTexts;
};
RecordedEngine gEngine;

void InstallRecordingEngineControl()
{
    gEngine = RecordedEngine();
    EngineControl& control = GetEngineControl();
    control.postQuit = [] { gEngine.calls.push_back("quit"); };
    control.setResetFlags = [](uint32_t flags, bool replace) {
        gEngine.calls.push_back("flags " + std::to_string(flags) + (replace ? " replace" : " or"));
        gEngine.resetWord = replace ? (gEngine.resetWord & ~0x70u) | (flags & 0x70u) : gEngine.resetWord | flags;
    };
    control.getResetFlags = [] { return gEngine.resetWord; };
    control.requestReset = [] { gEngine.calls.push_back("reset"); };
    control.resetSystemHardware = [] { gEngine.calls.push_back("hardware"); };
    control.setResetUserBit = [](int32_t bit, bool value) {
        gEngine.calls.push_back("bit " + std::to_string(bit) + (value ? " on" : " off"));
        const uint32_t mask = 1u << (bit + 8);
        gEngine.resetWord = value ? gEngine.resetWord | mask : gEngine.resetWord & ~mask;
    };
    control.getResetUserBit = [](int32_t bit) { return (gEngine.resetWord & (1u << (bit + 8))) != 0; };
    control.setDoPostUpdateScriptCall = [](bool enable) {
        gEngine.calls.push_back(enable ? "post update on" : "post update off");
    };
    // The shell's list keeps its own rules (tested with the shell): this one keeps every text.
    control.addBuildVersionInfo = [](const char* text) { gEngine.versions.push_back(text); };
    control.getBuildVersionInfo = [](int32_t& count) -> const char* const* {
        gEngine.versionTexts.clear();
        for (const std::string& text : gEngine.versions)
            gEngine.versionTexts.push_back(text.c_str());
        count = static_cast<int32_t>(gEngine.versionTexts.size());
        return gEngine.versionTexts.data();
    };
}

std::string JoinedCalls()
{
    std::string text;
    for (const std::string& call : gEngine.calls)
        text += (text.empty() ? "" : "|") + call;
    return text;
}

class EngineControlScriptFunctionsTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        InstallRecordingEngineControl();
    }
    void TearDown() override
    {
        GetEngineControl() = EngineControl();
        ReleaseScriptEngineCallbacks();
        ScriptStateTest::TearDown();
    }

    // Every result of the call, as texts joined by '|', with their count.
    std::string Results(const std::string& call)
    {
        const std::string chunk = "local r = table.pack(" + call +
                                  ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end "
                                  "return r.n .. ':' .. table.concat(t, '|')";
        return Run(chunk.c_str());
    }
};
} // namespace

TEST_F(EngineControlScriptFunctionsTest, DoStringGivesEveryResultAsText)
{
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"DoString('return 1, 2')", "2:1|2"},
        {"DoString('return 0.1')", "1:0.10000000149012"},
        {"DoString('return \"text\", true')", "2:text|true"},
        {"DoString('local x = 1')", "0:"},
        {"DoString('return (')", "1:FAILED"},
        {"DoString()", "0:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Results(c.call), c.expected) << c.call;
}

TEST_F(EngineControlScriptFunctionsTest, DoStringOfAWaitingChunkKeepsItsThreadAlive)
{
    const int before = CountRunningThreads();
    EXPECT_EQ(Results("DoString('Wait()')"), "0:");
    EXPECT_EQ(CountRunningThreads(), before + 1);
    EXPECT_EQ(Results("DoString('return 5')"), "1:5");
    EXPECT_EQ(CountRunningThreads(), before + 1);
}

TEST_F(EngineControlScriptFunctionsTest, ResetCodeFollowsTheResetKind)
{
    const struct
    {
        uint32_t word;
        const char* code;
    } cases[] = {{0x0, "1"}, {0x20, "2"}, {0x40, "3"}, {0x60, "2"}, {0x10, "1"}, {0xff00, "1"}};
    for (const auto& c : cases)
    {
        gEngine.resetWord = c.word;
        EXPECT_EQ(Run("return GetResetCode()"), c.code) << c.word;
    }
    GetEngineControl() = EngineControl();
    EXPECT_EQ(Run("return GetResetCode()"), "1");
}

TEST_F(EngineControlScriptFunctionsTest, ResetEngineReplacesTheKindAndKeepsTheUserBits)
{
    Run("SetResetUserBit(2, true) SetResetUserBit(7, true)");
    gEngine.resetWord |= 0x40;
    gEngine.calls.clear();
    Run("ResetEngine()");
    EXPECT_EQ(JoinedCalls(), "flags 32 replace|reset");
    EXPECT_EQ(gEngine.resetWord, 0x20u | (1u << 10) | (1u << 15));
    EXPECT_EQ(Run("return GetResetCode()"), "2");
    EXPECT_EQ(Run("return GetResetUserBit(2)"), "true");
    EXPECT_EQ(Run("return GetNeedResetEngine()"), "false");

    gEngine.calls.clear();
    Run("ResetSystemHardware()");
    EXPECT_EQ(JoinedCalls(), "flags 32 replace|hardware");
}

TEST_F(EngineControlScriptFunctionsTest, UserBitsOutsideZeroToSevenChangeNothing)
{
    const struct
    {
        const char* call;
        const char* expectedCalls;
        uint32_t word;
    } cases[] = {
        {"SetResetUserBit(0, true)", "bit 0 on", 0x100}, {"SetResetUserBit(7, 1)", "bit 7 on", 0x8000},
        {"SetResetUserBit(3)", "bit 3 off", 0x0},        {"SetResetUserBit(8, true)", "", 0x0},
        {"SetResetUserBit(-1, true)", "", 0x0},          {"SetResetUserBit('x', true)", "bit 0 on", 0x100},
    };
    for (const auto& c : cases)
    {
        gEngine = RecordedEngine();
        Run(c.call);
        EXPECT_EQ(JoinedCalls(), c.expectedCalls) << c.call;
        EXPECT_EQ(gEngine.resetWord, c.word) << c.call;
    }
    gEngine.resetWord = 0xffff;
    EXPECT_EQ(Run("return GetResetUserBit(8)"), "false");
    EXPECT_EQ(Run("return GetResetUserBit(-1)"), "false");
    EXPECT_EQ(Run("return GetResetUserBit(4)"), "true");
    GetEngineControl() = EngineControl();
    EXPECT_EQ(Run("SetResetUserBit(1, true) return GetResetUserBit(1)"), "false");
}

TEST_F(EngineControlScriptFunctionsTest, QuitAndPostUpdateGoToTheShell)
{
    Run("EngineQuit() SetDoPostUpdateScriptCall(true) SetDoPostUpdateScriptCall()");
    EXPECT_EQ(JoinedCalls(), "quit|post update on|post update off");
    GetEngineControl() = EngineControl();
    EXPECT_EQ(Results("EngineQuit()"), "0:");
}

TEST_F(EngineControlScriptFunctionsTest, BuildVersionTextsGoToTheShellsListAndComeBackInOrder)
{
    Run("GameEngine_AddBuildVersionInfo('v1') GameEngine_AddBuildVersionInfo()"
        " GameEngine_AddBuildVersionInfo('game episode_number not specified, episode_number not specified')");
    EXPECT_EQ(gEngine.versions, (std::vector<std::string>{"v1", "", "game 101*, 101*"}));
    EXPECT_EQ(Results("table.unpack(GameEngine_GetBuildVersionInfo())"), "3:v1||game 101*, 101*");

    // Without the shell: nothing is kept, and the list is an empty table.
    GetEngineControl() = EngineControl();
    Run("GameEngine_AddBuildVersionInfo('v2')");
    EXPECT_EQ(gEngine.versions.size(), 3u);
    EXPECT_EQ(Run("return type(GameEngine_GetBuildVersionInfo()) .. #GameEngine_GetBuildVersionInfo()"), "table0");
}

TEST_F(EngineControlScriptFunctionsTest, ScriptEnumIsDescribedOnceWithItsValuesInOrder)
{
    const int before = CountScriptEnumTypes();
    Run("ScriptEnumSetValues('Engine Control Mood', 'Happy', 'Sad', 3)");
    Run("ScriptEnumSetValues('Engine Control Mood', 'Other')");
    EXPECT_EQ(CountScriptEnumTypes(), before + 1);
    MetaClassDescription* type = FindMetaClassDescription(Symbol("ScriptEnum:EngineControlMood"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetName(), String("ScriptEnum:EngineControlMood"));
    EXPECT_EQ(type->mFlags & 0x860cu, 0x860cu);
    EXPECT_EQ(type->mClassSize, static_cast<int32_t>(sizeof(String)));
    EXPECT_STREQ(type->mpExt, "");
    MetaMemberDescription* member = type->FindMember("mCurValue");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->mFlags, 0x480u);
    EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<String>());
    EXPECT_EQ(member->mpNextMember, nullptr);
    std::vector<std::string> values;
    for (MetaEnumDescription* value = member->mpEnumDescriptions; value != nullptr; value = value->mpNext)
    {
        EXPECT_EQ(value->mFlags, 0x400u);
        EXPECT_EQ(value->mEnumIntValue, static_cast<int32_t>(values.size()));
        values.push_back(value->mpEnumName);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"Happy", "Sad", "3"}));

    // A value is a String: made, copied, compared and converted as text.
    void* a = type->New();
    ASSERT_NE(a, nullptr);
    String in("Sad");
    EXPECT_EQ(type->GetOperation(eMetaOpId_FromString)(a, type, nullptr, &in), eMetaOp_Succeed);
    String out;
    EXPECT_EQ(type->GetOperation(eMetaOpId_ToString)(a, type, nullptr, &out), eMetaOp_Succeed);
    EXPECT_EQ(out, String("Sad"));
    String b("Sad");
    MetaOperationEquivalence equal;
    equal.mpOther = &b;
    type->GetOperation(eMetaOpId_Equivalence)(a, type, nullptr, &equal);
    EXPECT_TRUE(equal.mbEqual);
    b = String("Happy");
    type->GetOperation(eMetaOpId_Equivalence)(a, type, nullptr, &equal);
    EXPECT_FALSE(equal.mbEqual);
    type->Delete(a);
}

TEST_F(EngineControlScriptFunctionsTest, ScriptEnumTypesStopAtTheirLimit)
{
    // A child process fills the registry, so that this process keeps its type index small.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int before = CountScriptEnumTypes();
            for (int i = before; i <= kMaxScriptEnumTypes; ++i)
                Run(("ScriptEnumSetValues('Limit" + std::to_string(i) + "', 'a')").c_str());
            const bool full =
                CountScriptEnumTypes() == kMaxScriptEnumTypes &&
                FindMetaClassDescription(Symbol(("ScriptEnum:Limit" + std::to_string(kMaxScriptEnumTypes)).c_str())) ==
                    nullptr &&
                FindMetaClassDescription(
                    Symbol(("ScriptEnum:Limit" + std::to_string(kMaxScriptEnumTypes - 1)).c_str())) != nullptr;
            std::_Exit(full ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineControlScriptFunctionsTest, ScriptEnumTypesVanishWhenTheMetaLayerShutsDown)
{
    // In a child process: the shutdown frees every description, so this process keeps its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Run("ScriptEnumSetValues('Vanishing', 'a', 'b')");
            const bool made = FindMetaClassDescription(Symbol("ScriptEnum:Vanishing")) != nullptr;
            MetaClassDescription::ShutdownAll();
            const bool gone =
                CountScriptEnumTypes() == 0 && FindMetaClassDescription(Symbol("ScriptEnum:Vanishing")) == nullptr;
            std::_Exit(made && gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineControlScriptFunctionsTest, TypeNamesOfValuesAndEngineObjects)
{
    const struct
    {
        const char* value;
        const char* name;
    } cases[] = {
        {"nil", "nil"},
        {"true", "boolean"},
        {"1.5", "number"},
        {"'x'", "string"},
        {"{}", "table"},
        {"print", "function"},
        {"coroutine.create(print)", "thread"},
        {"{__ScriptObject = 1}", "table"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run((std::string("return TypeName(") + c.value + ")").c_str()), c.name) << c.value;
    EXPECT_EQ(Run("return TypeName()"), "nil");

    DCArray<int32_t> numbers;
    Ptr<ScriptObject> object = GetContainerScriptObject(&numbers);
    object->PushToLua(L());
    lua_setglobal(L(), "numbers");
    const String typeName = object->GetTypeName();
    EXPECT_FALSE(typeName.empty());
    EXPECT_EQ(Run("return TypeName(numbers)"), std::string(typeName.c_str()));
    EXPECT_EQ(Run("return tostring(IsScriptObject(numbers)) .. tostring(ValidateQXObject(numbers))"), "truetrue");
    EXPECT_EQ(Run("return tostring(IsScriptObject({})) .. tostring(ValidateQXObject({}))"), "falsefalse");
    EXPECT_EQ(Run("return tostring(ValidateQXObject(5)) .. tostring(ValidateQXObject())"), "falsefalse");
    // The object goes as a container's object does, with no holder left.
    ScriptObject* raw = object.Get();
    object = nullptr;
    DeleteScriptObject(raw);
    // The proxy outlives its object, cut loose: a plain table now.
    EXPECT_EQ(Run("return TypeName(numbers) .. tostring(IsScriptObject(numbers))"), "tablefalse");
    EXPECT_EQ(Run("return ValidateQXObject(numbers)"), "false");
    EXPECT_TRUE(mLog.TextsOf("ScriptError").empty());
}

TEST_F(EngineControlScriptFunctionsTest, ShutdownCallbackIsResolvedWhenRegisteredAndRunsOnce)
{
    Run("ended = 0 function OnEnd() ended = ended + 1 end RegisterShutdownCallback('OnEnd') "
        "function OnEnd() ended = ended + 100 end");
    RunScriptShutdownCallback();
    RunScriptShutdownCallback();
    EXPECT_EQ(Global("ended"), "1");

    // A name without a global, or defined only afterwards, keeps nothing to call.
    Run("RegisterShutdownCallback('Later') function Later() ended = -1 end");
    RunScriptShutdownCallback();
    EXPECT_EQ(Global("ended"), "1");
    // The empty name only releases.
    Run("RegisterShutdownCallback('OnEnd') RegisterShutdownCallback('')");
    RunScriptShutdownCallback();
    EXPECT_EQ(Global("ended"), "1");
}

TEST_F(EngineControlScriptFunctionsTest, SuspendCallbackHearsOnlyChangesOfState)
{
    Run(SCRIPT_RECORD_FUNCTION "RegisterSuspendCallback(function(s) Record('first', s) end) "
                               "RegisterSuspendCallback(function(s) Record(s) end)");
    CallScriptSuspendCallback(false);
    CallScriptSuspendCallback(true);
    CallScriptSuspendCallback(true);
    CallScriptSuspendCallback(false);
    EXPECT_EQ(RecordedLog(L()), "true|false");
    ReleaseScriptEngineCallbacks();
    CallScriptSuspendCallback(true);
    EXPECT_EQ(RecordedLog(L()), "true|false");
}

TEST_F(EngineControlScriptFunctionsTest, LoadScriptOnlyRequestsARestart)
{
    WriteFile("next.lua", "ran = (ran or 0) + 1");
    Run("before = true LoadScript('next.lua')");
    EXPECT_EQ(Global("ran"), "nil");
    EXPECT_EQ(Global("before"), "true");
    ScriptManager::Update();
    EXPECT_EQ(Global("ran"), "1");
    EXPECT_EQ(Global("before"), "nil");
    EXPECT_EQ(Global("loaded"), "false");
}

TEST_F(EngineControlScriptFunctionsTest, DoLoadRunsAtOnceAndNamesTheCurrentScript)
{
    WriteFile("now.lua", "ran = (ran or 0) + 1");
    EXPECT_EQ(Run("DoLoad('now.lua') return ran"), "1");
    EXPECT_EQ(Run("return ScriptManagerGetCurrentScriptName()"), "now.lua");
    EXPECT_EQ(Run("ScriptManagerSetCurrentScriptName('other.lua') return ScriptManagerGetCurrentScriptName()"),
              "other.lua");
    EXPECT_EQ(Run("ScriptManagerSetCurrentScriptName() return '[' .. ScriptManagerGetCurrentScriptName() .. ']'"),
              "[]");
}

TEST_F(EngineControlScriptFunctionsTest, GarbageCollectFreesUnreachableHeapBlocks)
{
    Run("big = {} for i = 1, 4 do big[i] = string.rep(tostring(i), 1048576) end");
    const int64_t filled = ScriptManager::GetHeapByteCount();
    Run("big = nil GarbageCollect()");
    EXPECT_LT(ScriptManager::GetHeapByteCount(), filled - 3 * 1048576);
}

TEST_F(EngineControlScriptFunctionsTest, ConsoleVerbosityIsTheTruncatedNumber)
{
    ConsoleBase* console = GetEngineConsole();
    ASSERT_NE(console, nullptr);
    const int32_t previous = console->GetVerbosity();
    Run("ConsoleSetVerbosity(3.9)");
    EXPECT_EQ(console->GetVerbosity(), 3);
    Run("ConsoleSetVerbosity()");
    EXPECT_EQ(console->GetVerbosity(), 0);
    console->SetVerbosity(previous);
}

TEST_F(EngineControlScriptFunctionsTest, SwitchesWithoutEffectGiveTheirFixedResults)
{
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"Print('a', 1)", "0:"},
        {"LuaSTFU(true)", "0:"},
        {"LuaSetTrace()", "0:"},
        {"LuaNotTrace()", "0:"},
        {"SendQueuedTaskNotifications()", "0:"},
        {"DbgSetAssertLevel(3)", "0:"},
        {"DbgSetFakeSlowIOFactors(1, 2)", "0:"},
        {"DbgTracePropChanges(true)", "0:"},
        {"ResetSourceSafe()", "0:"},
        {"SetSourceSafeNoToAll(true)", "0:"},
        {"ToolComm_Connect('host')", "1:false"},
        {"GameComm_Send('x')", "1:false"},
        {"ZymFunc(1)", "0:"},
        {"ZymFunc2()", "0:"},
        {"ZymFunc3('a')", "0:"},
        {"GetNeedResetEngine()", "1:false"},
        {"ToolModeGet()", "1:false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Results(c.call), c.expected) << c.call;
    EXPECT_TRUE(gEngine.calls.empty());
    EXPECT_TRUE(mLog.Lines().empty());
}
