#pragma once

// The engine's commands: "Run", "LoadScript" and "SetLanguageDatabase". A command text is read
// while the engine runs, so a command that would start the engine only asks the shell to go on
// running (a slot the shell fills); no run is ever nested inside another.

#include "app/commandline/GameEngineCommand.h"

struct EngineCommandHooks
{
    // The run goes on with the game window shown (null: nothing happens).
    void (*requestRun)() = nullptr;
};
EngineCommandHooks& GetEngineCommandHooks();

// "Run": asks the shell to run; true.
class Cmd_GameEngineRun : public GameEngineCommand
{
public:
    bool Execute(const DCArray<String>& arguments) override;
};

// "LoadScript <name>": asks the script host to restart with the named script (loaded flag false),
// then to run; without a name no restart is asked for. True.
class Cmd_LoadScript : public GameEngineCommand
{
public:
    bool Execute(const DCArray<String>& arguments) override;
};

// "SetLanguageDatabase <name>": calls the script function LanguageSetDatabase with the name as its
// argument (a value, never pasted into script text). True.
class Cmd_SetLanguageDatabase : public GameEngineCommand
{
public:
    bool Execute(const DCArray<String>& arguments) override;
};

// Creates the three builders and appends them to the list; false when memory ran out (those made
// stay listed).
bool RegisterEngineCommands();
// Removes every builder from the head of the list and deletes it.
void DestroyEngineCommands();
