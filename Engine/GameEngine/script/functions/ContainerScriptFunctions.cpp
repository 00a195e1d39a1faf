// Category 32: reading and changing any engine container that a script holds as a script object
// (arrays, lists, sets and keyed maps of any element type). Elements are addressed from index 0;
// keyed containers whose keys are Strings also take a text key. Every index is checked against the
// size before it reaches the container.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/ContainerElementAccess.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "containers/ContainerInterface.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

#include "lua.hpp"

namespace
{
int luaContainerGetNumElements(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    lua_settop(L, 0);
    lua_pushnumber(L, container != nullptr ? static_cast<lua_Number>(container->GetSize()) : 0);
    return lua_gettop(L);
}

int luaContainerGetElement(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
    {
        lua_settop(L, 0);
        lua_pushnil(L);
        return lua_gettop(L);
    }
    const int32_t index = ElementIndex(L, 2, *container);
    lua_settop(L, 0);
    void* element = InRange(*container, index) ? container->GetElement(index) : nullptr;
    // The element's script object, if it became one, stays with the container.
    ToLua(L, element, element != nullptr ? container->GetContainerDataClassDescription() : nullptr);
    return lua_gettop(L);
}

int luaContainerGetElementName(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    const int32_t index = LuaReadInt(L, 2);
    lua_settop(L, 0);
    String name;
    if (container != nullptr)
        // Arrays and lists name any index by its number; keys exist only inside the container.
        name = !container->IsKeyed() || InRange(*container, index) ? container->GetElementName(index) : String();
    lua_pushlstring(L, name.c_str(), name.length());
    return lua_gettop(L);
}

int luaContainerClear(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container != nullptr)
        MarkContainerOwnerChanged(L, 1);
    lua_settop(L, 0);
    if (container != nullptr)
        while (container->GetSize() != 0)
            container->RemoveElementAndNotify(0);
    return lua_gettop(L);
}

int luaContainerInsertElement(lua_State* L)
{
    const int count = lua_gettop(L);
    StoreContainerElementFromLua(L, 1, 0, 2, count == 3 ? 3 : 0);
    lua_settop(L, 0);
    return lua_gettop(L);
}

// The optional last argument names the property set owning the container: a script edit is a
// change of that set, whether or not the edit succeeds.
void MarkOwnerSet(lua_State* L, int index)
{
    Handle<PropertySet> hOwner;
    GetHandleFromLua(hOwner, L, index);
    HandleObjectInfo* record = hOwner.GetHandleObjectInfo();
    auto* set = record != nullptr ? static_cast<PropertySet*>(record->GetHandleObjectPointer()) : nullptr;
    if (set != nullptr)
        MarkPropertySetChangedByScript(*set, ContainerEditExcludedFlags());
}

int luaContainerRemoveElement(lua_State* L)
{
    if (lua_gettop(L) == 3)
        MarkOwnerSet(L, 3);
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
        return 0;
    MarkContainerOwnerChanged(L, 1);
    const bool textKey = IsTextKey(L, 2, *container);
    const int32_t index = ElementIndex(L, 2, *container);
    lua_settop(L, 0);
    if (InRange(*container, index))
        container->RemoveElementAndNotify(index);
    else if (!textKey)
        LogScriptError(L, "container index %d out of range", index);
    return lua_gettop(L);
}

int luaContainerSetElement(lua_State* L)
{
    if (lua_gettop(L) == 4)
        MarkOwnerSet(L, 4);
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
        return 0;
    if (IsTextKey(L, 2, *container))
        StoreContainerElementFromLua(L, 1, 0, 3, 2);
    else
        StoreContainerElementFromLua(L, 1, 2, 3, 0);
    lua_settop(L, 0);
    return lua_gettop(L);
}

const ScriptFunctionEntry kContainerEntries[] = {
    {"ContainerSetElement", &luaContainerSetElement},         {"ContainerRemoveElement", &luaContainerRemoveElement},
    {"ContainerInsertElement", &luaContainerInsertElement},   {"ContainerClear", &luaContainerClear},
    {"ContainerGetElementName", &luaContainerGetElementName}, {"ContainerGetElement", &luaContainerGetElement},
    {"ContainerGetNumElements", &luaContainerGetNumElements},
};
} // namespace

extern const ScriptFunctionCategory kContainerScriptFunctions = {
    32, nullptr, kContainerEntries, sizeof(kContainerEntries) / sizeof(kContainerEntries[0])};
