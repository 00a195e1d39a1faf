#pragma once

// Makes an engine container a script global through its script object; answers the engine object
// the script object stands for, whose script object EndContainerGlobals deletes when the caller is
// done with it.

#include "script/host/ScriptObject.h"
#include "script/lua/ContainerMetatable.h"

#include "lua.hpp"

#include <vector>

template <class Container>
void* BindContainerGlobal(lua_State* L, const char* global, Container& container)
{
    Ptr<ScriptObject> object = GetContainerScriptObject(&container);
    object->PushToLua(L);
    lua_setglobal(L, global);
    return object->GetObject();
}

// Deletes the script objects of bound containers (a container that went first has ended its script
// object itself).
inline void EndContainerGlobals(const std::vector<void*>& bound)
{
    for (void* object : bound)
    {
        ScriptObject* found = FindScriptObject(object).Get();
        DeleteScriptObject(found);
    }
}
