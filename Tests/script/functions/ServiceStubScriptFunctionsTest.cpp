// The debugging and SQL categories (they only read their arguments), the install information the
// installer left in the registry, mail, which this platform does not have, and the strings category.

#include "../ScriptTestState.h"
#include "RegistryTestPlatform.h"

#include "core/thread/VHPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
TEST(DebugSqlScriptFunctions, AnswerWithTheirArgumentsOrNothing)
{
    ScriptTestState state;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return select('#', SQLConnect('db'))", "2"},
        {"local a, b = SQLConnect('db') return a .. tostring(b)", "dbfalse"},
        {"return tostring(SQLConnect())", "false"},
        {"return SQLDisconnect('db', 2)", "db"},
        {"return select('#', SQLSetProjectName('game', 1))", "0"},
        {"return select('#', SQLSetLanguage('english'))", "0"},
        {"return select('#', BreakIntoDebugger())", "0"},
        {"return BreakIntoDebugger('here')", "here"},
        {"return select('#', ValidateMemory(1, 2, 3))", "3"},
        {"return select('#', Trace(42))", "0"},
        {"return select('#', Trace('text', true))", "0"},
        {"return select('#', TrackQXObject({}))", "0"},
        {"return select('#', DebugPrintLuaMemoryStats())", "0"},
        {"return select('#', DisableStats(true))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state.Run(c.chunk), c.result) << c.chunk;
}

TEST(InstallScriptFunctions, ReadTheProductsRegistryValuesAndGiveNilForMissingOrEmptyOnes)
{
    RegistryTestPlatform platform;
    platform.mValues["Game|Install Location"] = "/games/game";
    platform.mValues["Game|Language"] = "english";
    platform.mValues["Game|Manual"] = "manual.pdf";
    platform.mValues["Game|Readme"] = "";
    platform.mValues["Game|Registration"] = "KEY-1";
    platform.mValues["|Uninstaller"] = "no product";
    // Longer than the registry buffer, with a two-byte character across its end.
    platform.mValues["Long|Uninstaller"] = std::string(1023, 'a') + "\xC3\xA9";
    VHPlatform* previous = VHPlatform::Get();
    VHPlatform::Set(&platform);
    ScriptTestState state;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return InstallGetPath('Game')", "/games/game"},   {"return InstallGetLanguage('Game')", "english"},
        {"return InstallGetManual('Game')", "manual.pdf"},  {"return InstallGetReadme('Game')", "(nil)"},
        {"return InstallGetRegistration('Game')", "KEY-1"}, {"return InstallGetUninstaller('Game')", "(nil)"},
        {"return InstallGetUninstaller()", "no product"},   {"return InstallGetPath('Other')", "(nil)"},
        {"return #InstallGetUninstaller('Long')", "1023"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state.Run(c.chunk), c.result) << c.chunk;
    VHPlatform::Set(previous);
}
} // namespace

namespace
{
TEST(MailScriptFunctions, AnswerNoContactsNoMailAndNothingSentAndKnowTheirNames)
{
    ScriptTestState state;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return select('#', MailInit())", "0"},
        {"return tostring(MailBeginSession())", "false"},
        {"return #MailGetAllContactIDs()", "0"},
        {"return MailGetContactName(3) == ''", "true"},
        {"return MailGetContactProps(3)", "(nil)"},
        {"return MailCreateEmail('PUBLIC_EMAIL')", "0"},
        {"return MailCreateEmail('console_app')", "0"},
        {"return MailCreateEmail('fax')", "(nil)"},
        {"return tostring(MailSetEmailSubject(0, 'hi'))", "false"},
        {"return tostring(MailAddEmailFileAttachment(0, {}))", "false"},
        {"MailCreateEmail('public_email') return MailSendAllEmails()", "0"},
        {"return #MailGetMailboxEmailIDs('OutBox')", "0"},
        {"return MailGetMailboxEmailIDs('trash')", "(nil)"},
        {"return MailGetNumMailboxEmails('inbox', 'public_email', true)", "0"},
        {"return MailGetMailboxEmailNumAttachments('inbox', 0)", "0"},
        {"return tostring(MailDeleteMailboxEmail('inbox', 0))", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state.Run(c.chunk), c.result) << c.chunk;
}
} // namespace

namespace
{
TEST(StringSymbolScriptFunctions, PathPartsSymbolsAndUtf8CodePoints)
{
    ScriptTestState state;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return StringPath('a\\\\b/c.txt')", "a\\"},
        {"return StringPath('c.txt') == ''", "true"},
        {"return StringFilename('pak!dir/x.txt')", "dir/x.txt"},
        {"return StringFilename('a/b\\\\c.txt')", "c.txt"},
        {"return tostring(SymbolStringCompare('Hero', 'hero'))", "true"},
        {"return tostring(SymbolCompare('Hero', 'Ana'))", "false"},
        {"return UTF8Length('h\\195\\169llo')", "5"},
        {"return UTF8Length('a\\128b')", "3"},
        // A lead byte claiming more bytes than remain still counts once, and nothing past the text.
        {"return UTF8Length('ab\\240')", "3"},
        {"return UTF8Length('')", "0"},
        {"return UTF8Truncate('h\\195\\169llo', 2)", "h\xC3\xA9"},
        {"return UTF8Truncate('h\\195\\169llo', 0) == ''", "true"},
        {"return UTF8Truncate('h\\195\\169llo', -3) == ''", "true"},
        {"return UTF8Truncate('h\\195\\169llo', 5)", "h\xC3\xA9llo"},
        {"return UTF8Truncate('ab\\240', 3)", "ab\xF0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state.Run(c.chunk), c.result) << c.chunk;
}
} // namespace
