#include "app/commandline/CommandLine.h"

#include "app/commandline/EngineCommands.h"

#include "core/diag/Diagnostics.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct CommandLineState
{
    bool set = false;
    String text;
};

CommandLineState& GetCommandLineState()
{
    static CommandLineState sState;
    return sState;
}

// Runs a command made by the builder and deletes it whatever happens.
struct CommandDeleter
{
    void operator()(GameEngineCommand* command) const { delete command; }
};
using CommandOwner = std::unique_ptr<GameEngineCommand, CommandDeleter>;

// A warning the player sees: one line on stderr and in the log, never blocking.
void ShowCommandLineWarning(const char* text)
{
    std::fprintf(stderr, "Command Line Error: %s\n", text);
    EngineLog(LogLevel::Ordinary, "Command Line Error", "%s\n", text);
}
} // namespace

void SetCommandLineText(const char* text)
{
    CommandLineState& state = GetCommandLineState();
    state.set = text != nullptr;
    state.text = text != nullptr ? String(text) : String();
}

const char* GetCommandLineText()
{
    const CommandLineState& state = GetCommandLineState();
    return state.set ? state.text.c_str() : nullptr;
}

bool HasCommandLine()
{
    const CommandLineState& state = GetCommandLineState();
    return state.set && state.text.length() != 0;
}

bool ParseCommandLine(const char* text, DCArray<String>& results)
{
    results.ClearElements();
    if (text == nullptr)
        return false;
    DCArray<String> words;
    String::Split(text, words, " \t\n\r");
    if (words.GetSize() == 0)
        return true;
    CommandBuilder* builder = FindCommandBuilder(words[0].c_str(), words[0].length());
    if (builder == nullptr)
        return true;
    DCArray<String> arguments;
    arguments.AddCapacity(10);
    for (int32_t i = 1; i < words.GetSize(); ++i)
        arguments.Push(words[i]);
    CommandOwner command(builder->Create());
    if (!command)
        return false;
    const bool result = command->Execute(arguments);
    for (int32_t i = 0; i < command->mOutput.GetSize(); ++i)
        results.Push(command->mOutput[i]);
    return result;
}

bool CommandWantsOwnThread(const char* text)
{
    if (text == nullptr)
        return false;
    const char* blank = std::strchr(text, ' ');
    const size_t length = blank != nullptr ? static_cast<size_t>(blank - text) : std::strlen(text);
    CommandBuilder* builder = FindCommandBuilder(text, length);
    if (builder == nullptr)
        return false;
    CommandOwner command(builder->Create());
    return command && command->mbOwnThread;
}

CommandLineRunOutcome RunCommandLineAtStart(const char* text)
{
    CommandLineRunOutcome outcome;
    if (text == nullptr || std::strcmp(text, "Run ") == 0 || std::strlen(text) <= 1)
        return outcome;
    DCArray<String> results;
    if (!ParseCommandLine(text, results))
    {
        ShowCommandLineWarning(text);
        outcome.showWindow = false;
    }
    outcome.result = results.GetSize() > 0 && results[0] == String("false") ? 1 : 0;
    return outcome;
}
