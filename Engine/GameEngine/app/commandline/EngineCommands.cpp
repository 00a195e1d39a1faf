#include "app/commandline/EngineCommands.h"

#include "script/host/ScriptManager.h"

#include "lua.hpp"

EngineCommandHooks& GetEngineCommandHooks()
{
    static EngineCommandHooks sHooks;
    return sHooks;
}

LinkedList<CommandBuilder, 0>& GetCommandBuilders()
{
    static LinkedList<CommandBuilder, 0> sBuilders;
    return sBuilders;
}

CommandBuilder* FindCommandBuilder(const char* word, size_t length)
{
    LinkedList<CommandBuilder, 0>& builders = GetCommandBuilders();
    for (CommandBuilder* builder = builders.GetHead(); builder != nullptr; builder = builders.Next(builder))
    {
        const String name = builder->GetName();
        if (String::Compare(name.c_str(), name.length(), word, length) == 0)
            return builder;
    }
    return nullptr;
}

namespace
{
void RequestEngineRun()
{
    if (GetEngineCommandHooks().requestRun != nullptr)
        GetEngineCommandHooks().requestRun();
}
} // namespace

bool Cmd_GameEngineRun::Execute(const DCArray<String>&)
{
    RequestEngineRun();
    return true;
}

bool Cmd_LoadScript::Execute(const DCArray<String>& arguments)
{
    if (arguments.GetSize() > 0)
        ScriptManager::RequestRestart(arguments[0], false);
    RequestEngineRun();
    return true;
}

bool Cmd_SetLanguageDatabase::Execute(const DCArray<String>& arguments)
{
    const String name = arguments.GetSize() > 0 ? arguments[0] : String();
    int index = 0;
    lua_State* L = GetLuaState();
    if (ScriptManager::PushGlobalFunction("LanguageSetDatabase", index))
    {
        lua_pushlstring(L, name.c_str(), name.length());
        ScriptManager::CallFunction(L, index);
    }
    // What the call left (or the global that was no function) goes.
    if (L != nullptr && index > 0 && lua_gettop(L) >= index)
        lua_settop(L, index - 1);
    return true;
}

bool RegisterEngineCommands()
{
    CommandBuilder* const builders[] = {
        new (std::nothrow) CommandBuilder_Typed<Cmd_GameEngineRun>("Run"),
        new (std::nothrow) CommandBuilder_Typed<Cmd_LoadScript>("LoadScript"),
        new (std::nothrow) CommandBuilder_Typed<Cmd_SetLanguageDatabase>("SetLanguageDatabase"),
    };
    bool all = true;
    for (CommandBuilder* builder : builders)
    {
        if (builder != nullptr)
            GetCommandBuilders().AddTail(builder);
        else
            all = false;
    }
    return all;
}

void DestroyEngineCommands()
{
    LinkedList<CommandBuilder, 0>& builders = GetCommandBuilders();
    while (CommandBuilder* builder = builders.GetHead())
    {
        builders.Remove(builder);
        delete builder;
    }
}
