#pragma once

// The engine's small command interpreter: named builders, kept in one process-wide list, each make a
// command object that takes the remaining words of a command text as arguments and runs an engine
// action. Main thread only.

#include "containers/DCArray.h"
#include "core/object/ListNode.h"
#include "core/text/String.h"

#include <new>

class GameEngineCommand : public ListNode<GameEngineCommand, 0>
{
public:
    GameEngineCommand() = default;
    GameEngineCommand(const GameEngineCommand&) = delete;
    GameEngineCommand& operator=(const GameEngineCommand&) = delete;

    // Runs the command with its argument texts; its result is the interpreter's.
    virtual bool Execute(const DCArray<String>& arguments) = 0;
    virtual ~GameEngineCommand() = default;

    // Asks to run the engine on a thread of its own (no command here does).
    bool mbOwnThread = false;
    // Texts the command hands back to the interpreter's caller.
    DCArray<String> mOutput;
};

class CommandBuilder : public ListNode<CommandBuilder, 0>
{
public:
    explicit CommandBuilder(const char* name) : mName(name) {}
    CommandBuilder(const CommandBuilder&) = delete;
    CommandBuilder& operator=(const CommandBuilder&) = delete;
    virtual ~CommandBuilder() = default;

    virtual String GetName() const { return mName; }
    // A new command (the caller deletes it), or null when memory ran out.
    virtual GameEngineCommand* Create() = 0;

protected:
    String mName;
};

template <class T>
class CommandBuilder_Typed : public CommandBuilder
{
public:
    using CommandBuilder::CommandBuilder;
    GameEngineCommand* Create() override { return new (std::nothrow) T(); }
};

// The builders in list order.
LinkedList<CommandBuilder, 0>& GetCommandBuilders();
// The first builder whose name equals the word byte for byte, or null.
CommandBuilder* FindCommandBuilder(const char* word, size_t length);
