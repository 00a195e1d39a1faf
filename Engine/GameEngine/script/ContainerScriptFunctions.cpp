// Category 32: reading and changing any engine container that a script holds as a script object
// (arrays, lists, sets and keyed maps of any element type). Elements are addressed from index 0;
// keyed containers whose keys are Strings also take a text key. Every index is checked against the
// size before it reaches the container.

#include "script/LuaArguments.h"
#include "script/LuaValueConversion.h"
#include "script/ScriptError.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"
#include "script/ScriptObject.h"

#include "containers/ContainerInterface.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeDescriber.h"

#include "lua.hpp"

#include <cstring>
#include <new>

namespace
{
// A default-constructed value of a described type in storage of its own, destroyed with its owner
// (a Lua error raised while it is filled unwinds through here).
class TemporaryValue
{
public:
    explicit TemporaryValue(MetaClassDescription* pType) : mpType(pType)
    {
        if (pType == nullptr || pType->mClassSize <= 0)
            return;
        mpValue = ::operator new(static_cast<size_t>(pType->mClassSize), std::align_val_t(16), std::nothrow);
        if (mpValue != nullptr)
            pType->Construct(mpValue);
    }
    ~TemporaryValue()
    {
        if (mpValue == nullptr)
            return;
        mpType->Destroy(mpValue);
        ::operator delete(mpValue, std::align_val_t(16));
    }
    TemporaryValue(const TemporaryValue&) = delete;
    TemporaryValue& operator=(const TemporaryValue&) = delete;

    void* Get() const { return mpValue; }

private:
    MetaClassDescription* mpType;
    void* mpValue = nullptr;
};

// The container behind a script-object argument, or null (reported by the readers).
ContainerInterface* ContainerArgument(lua_State* L, int index)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, false);
    return object ? object->GetContainer(L) : nullptr;
}

bool InRange(const ContainerInterface& container, int32_t index)
{
    return index >= 0 && index < container.GetSize();
}

// True when argument `index` should be taken as a text key: a Lua string (not a number) given to a
// keyed container.
bool IsTextKey(lua_State* L, int index, const ContainerInterface& container)
{
    return lua_type(L, index) == LUA_TSTRING && container.IsKeyed();
}

// The index of the first element whose key equals the text, compared byte for byte; -1 when none
// does. Only containers keyed by String are searched: no other key is read as a String.
int32_t FindTextKey(lua_State* L, int index, ContainerInterface& container)
{
    if (container.GetContainerKeyClassDescription() != GetMetaClassDescription<String>())
        return -1;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    const int32_t size = container.GetSize();
    for (int32_t i = 0; i < size; ++i)
    {
        const auto* key = static_cast<const String*>(container.GetKey(i));
        if (key != nullptr && key->length() == length && std::memcmp(key->c_str(), text, length) == 0)
            return i;
    }
    return -1;
}

// The element index an argument names: a text key for keyed containers, else the number truncated.
int32_t ElementIndex(lua_State* L, int index, ContainerInterface& container)
{
    return IsTextKey(L, index, container) ? FindTextKey(L, index, container) : LuaReadInt(L, index);
}

// Stores a value into the container of argument containerArg: appended when indexArg is 0, else
// assigned at that index (or appended when it equals the size and there is no key). keyArg 0 means
// no key. Unconvertible keys or values and indexes past the end are reported.
void StoreContainerElementFromLua(lua_State* L, int containerArg, int indexArg, int valueArg, int keyArg)
{
    ContainerInterface* container = ContainerArgument(L, containerArg);
    if (container == nullptr)
        return;
    MetaClassDescription* keyType = container->GetContainerKeyClassDescription();
    MetaClassDescription* valueType = container->GetContainerDataClassDescription();

    TemporaryValue key(keyArg != 0 && keyType != nullptr ? keyType : nullptr);
    const void* pKey = nullptr;
    if (keyArg != 0)
    {
        if (keyType != nullptr)
        {
            if (key.Get() != nullptr && FromLua(L, keyArg, key.Get(), keyType))
                pKey = key.Get();
            else
                LogScriptError(L, "container key cannot be read as %s", keyType->GetName().c_str());
        }
        else if (indexArg == 0 && lua_type(L, keyArg) == LUA_TNUMBER)
            indexArg = keyArg;
        else
            LogScriptError(L, "container takes no key");
    }

    const bool hasValue = !lua_isnoneornil(L, valueArg);
    TemporaryValue value(hasValue ? valueType : nullptr);
    if (hasValue && (value.Get() == nullptr || !FromLua(L, valueArg, value.Get(), valueType)))
    {
        LogScriptError(L, "value cannot be read as %s", valueType != nullptr ? valueType->GetName().c_str() : "?");
        return;
    }

    const int32_t size = container->GetSize();
    if (indexArg == 0)
    {
        container->AddElementAndNotify(size, pKey, value.Get(), valueType);
        return;
    }
    const int32_t index = LuaReadInt(L, indexArg);
    if (index >= 0 && index < size)
        container->SetElementAndNotify(index, nullptr, value.Get(), valueType);
    else if (index == size && pKey == nullptr)
        container->AddElementAndNotify(size, nullptr, value.Get(), valueType);
    else
        LogScriptError(L, "container index %d out of range (size %d)", index, size);
}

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

int luaContainerRemoveElement(lua_State* L)
{
    ContainerInterface* container = ContainerArgument(L, 1);
    if (container == nullptr)
        return 0;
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

const ScriptFunctionEntry kEntries[] = {
    {"ContainerSetElement", &luaContainerSetElement},
    {"ContainerRemoveElement", &luaContainerRemoveElement},
    {"ContainerInsertElement", &luaContainerInsertElement},
    {"ContainerClear", &luaContainerClear},
    {"ContainerGetElementName", &luaContainerGetElementName},
    {"ContainerGetElement", &luaContainerGetElement},
    {"ContainerGetNumElements", &luaContainerGetNumElements},
};
} // namespace

extern const ScriptFunctionCategory kContainerScriptFunctions = {32, nullptr, kEntries,
                                                                 sizeof(kEntries) / sizeof(kEntries[0])};
