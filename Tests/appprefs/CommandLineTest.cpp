// The command line and the engine commands: words and builders, the requests the commands make
// instead of running the engine again, the language database passed as a value, and what a run does
// with its command-line text.

#include "script/ScriptTestSupport.h"

#include "app/commandline/CommandLine.h"
#include "app/commandline/EngineCommands.h"
#include "script/host/ScriptManagerState.h"

#include <string>
#include <vector>

namespace
{
int gRunRequests = 0;

// A command of the test's own, which asks for a thread of its own and answers what its argument says.
class Cmd_TestAnswer : public GameEngineCommand
{
public:
    Cmd_TestAnswer() { mbOwnThread = true; }
    bool Execute(const DCArray<String>& arguments) override
    {
        for (int32_t i = 0; i < arguments.GetSize(); ++i)
            mOutput.Push(arguments[i]);
        return arguments.GetSize() == 0 || arguments[0] != String("fail");
    }
};

class CommandLineTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        gRunRequests = 0;
        GetEngineCommandHooks().requestRun = [] { ++gRunRequests; };
        ASSERT_TRUE(RegisterEngineCommands());
        GetScriptManagerState().requestedScript = String();
        Run("languages = {} function LanguageSetDatabase(name) languages[#languages + 1] = name end");
    }
    void TearDown() override
    {
        DestroyEngineCommands();
        GetEngineCommandHooks() = EngineCommandHooks();
        GetScriptManagerState().requestedScript = String();
        SetCommandLineText(nullptr);
        ScriptStateTest::TearDown();
    }

    std::vector<std::string> Builders()
    {
        std::vector<std::string> names;
        LinkedList<CommandBuilder, 0>& builders = GetCommandBuilders();
        for (CommandBuilder* b = builders.GetHead(); b != nullptr; b = builders.Next(b))
            names.push_back(b->GetName().c_str());
        return names;
    }

    void AddTestBuilder() { GetCommandBuilders().AddTail(new CommandBuilder_Typed<Cmd_TestAnswer>("Answer")); }
};
} // namespace

TEST_F(CommandLineTest, BuildersAreListedInOrderAndDestroyedFromTheHead)
{
    EXPECT_EQ(Builders(), (std::vector<std::string>{"Run", "LoadScript", "SetLanguageDatabase"}));
    DestroyEngineCommands();
    EXPECT_TRUE(GetCommandBuilders().IsEmpty());
    EXPECT_EQ(GetCommandBuilders().GetCount(), 0);
    DCArray<String> results;
    EXPECT_TRUE(ParseCommandLine("Run", results));
    EXPECT_EQ(gRunRequests, 0);
}

TEST_F(CommandLineTest, TheFirstWordPicksTheCommand)
{
    const struct
    {
        const char* text;
        int runs;
        const char* restart;
        const char* languages;
    } cases[] = {
        {"", 0, "", ""},
        {" \t\r\n", 0, "", ""},
        {"Run", 1, "", ""},
        {"\tRun extra words\n", 1, "", ""},
        {"run", 0, "", ""},
        {"RUN", 0, "", ""},
        {"Runner", 0, "", ""},
        {"Nothing Run", 0, "", ""},
        {"LoadScript next.lua", 1, "next.lua", ""},
        {"LoadScript", 1, "", ""},
        {"LoadScript  a.lua  b.lua", 1, "a.lua", ""},
        {"SetLanguageDatabase english.langdb", 0, "", "english.langdb"},
        {"SetLanguageDatabase", 0, "", ""},
    };
    for (const auto& c : cases)
    {
        gRunRequests = 0;
        GetScriptManagerState().requestedScript = String();
        Run("languages = {}");
        DCArray<String> results;
        results.Push(String("stale"));
        EXPECT_TRUE(ParseCommandLine(c.text, results)) << c.text;
        EXPECT_EQ(results.GetSize(), 0) << c.text;
        EXPECT_EQ(gRunRequests, c.runs) << c.text;
        EXPECT_EQ(std::string(GetScriptManagerState().requestedScript.c_str()), c.restart) << c.text;
        EXPECT_EQ(Run("return table.concat(languages, '|')"), c.languages) << c.text;
    }
    DCArray<String> results;
    EXPECT_FALSE(ParseCommandLine(nullptr, results));
}

TEST_F(CommandLineTest, ALanguageDatabaseNameIsAValueNeverScriptText)
{
    const char* const names[] = {
        "a\")os.exit(1)--",
        "x\"..(function()injected=true;end)()..\"",
        "]]injected=true--[[",
        "\\\"",
    };
    for (const char* name : names)
    {
        Run("languages = {}");
        DCArray<String> results;
        EXPECT_TRUE(ParseCommandLine((std::string("SetLanguageDatabase ") + name).c_str(), results)) << name;
        EXPECT_EQ(Run("return languages[1]"), name);
        EXPECT_EQ(Global("injected"), "nil") << name;
    }
    // Without the script function nothing runs.
    Run("LanguageSetDatabase = nil");
    DCArray<String> results;
    EXPECT_TRUE(ParseCommandLine("SetLanguageDatabase english.langdb", results));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(CommandLineTest, LoadScriptReachedWhileRunningRestartsOnlyAtTheNextUpdate)
{
    WriteFile("next.lua", "ran = (ran or 0) + 1");
    Run("before = true");
    DCArray<String> results;
    EXPECT_TRUE(ParseCommandLine("LoadScript next.lua", results));
    EXPECT_EQ(Global("before"), "true");
    EXPECT_EQ(Global("ran"), "nil");
    ScriptManager::Update();
    EXPECT_EQ(Global("ran"), "1");
    EXPECT_EQ(Global("loaded"), "false");
}

TEST_F(CommandLineTest, OwnThreadIsAskedOfTheCommandBeforeTheFirstBlank)
{
    AddTestBuilder();
    const struct
    {
        const char* text;
        bool ownThread;
    } cases[] = {
        {"Run", false},       {"Run x", false},   {"LoadScript a", false}, {"Answer", true}, {"Answer x", true},
        {"Answer\tx", false}, {" Answer", false}, {"answer", false},       {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandWantsOwnThread(c.text), c.ownThread) << c.text;
    EXPECT_FALSE(CommandWantsOwnThread(nullptr));
    EXPECT_EQ(gRunRequests, 0);
}

TEST_F(CommandLineTest, ACommandHandsBackItsOutputAndItsResult)
{
    AddTestBuilder();
    DCArray<String> results;
    EXPECT_TRUE(ParseCommandLine("Answer one two", results));
    ASSERT_EQ(results.GetSize(), 2);
    EXPECT_EQ(results[0], String("one"));
    EXPECT_EQ(results[1], String("two"));
    EXPECT_FALSE(ParseCommandLine("Answer fail", results));
    ASSERT_EQ(results.GetSize(), 1);
}

TEST_F(CommandLineTest, TheRunShowsTheWindowUnlessTheCommandFails)
{
    AddTestBuilder();
    const struct
    {
        const char* text;
        bool shown;
        int result;
        int runs;
        bool warned;
    } cases[] = {
        {"Run ", true, 0, 0, false},
        {"Run", true, 0, 1, false},
        {"R", true, 0, 0, false},
        {"", true, 0, 0, false},
        {"Unknown words", true, 0, 0, false},
        {"Answer false", true, 1, 0, false},
        {"Answer true", true, 0, 0, false},
        {"Answer fail", false, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        gRunRequests = 0;
        mLog.Clear();
        const CommandLineRunOutcome outcome = RunCommandLineAtStart(c.text);
        EXPECT_EQ(outcome.showWindow, c.shown) << c.text;
        EXPECT_EQ(outcome.result, c.result) << c.text;
        EXPECT_EQ(gRunRequests, c.runs) << c.text;
        const std::vector<std::string> warnings = mLog.TextsOf("Command Line Error");
        EXPECT_EQ(!warnings.empty(), c.warned) << c.text;
        if (c.warned && !warnings.empty())
        {
            EXPECT_NE(warnings[0].find(c.text), std::string::npos);
        }
    }
    const CommandLineRunOutcome none = RunCommandLineAtStart(nullptr);
    EXPECT_TRUE(none.showWindow);
    EXPECT_EQ(none.result, 0);
}

TEST_F(CommandLineTest, TheCommandLineCountsOnlyWhenSetAndNotEmpty)
{
    EXPECT_FALSE(HasCommandLine());
    EXPECT_EQ(GetCommandLineText(), nullptr);
    SetCommandLineText("");
    EXPECT_FALSE(HasCommandLine());
    EXPECT_STREQ(GetCommandLineText(), "");
    SetCommandLineText("LoadScript x.lua");
    EXPECT_TRUE(HasCommandLine());
    EXPECT_STREQ(GetCommandLineText(), "LoadScript x.lua");
    SetCommandLineText(nullptr);
    EXPECT_FALSE(HasCommandLine());
}
