#include "script/lua/ContainerElementAccess.h"

#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaValueConversion.h"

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

} // namespace

ContainerInterface* ContainerArgument(lua_State* L, int index)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, false);
    return object ? object->GetContainer(L) : nullptr;
}

void MarkContainerOwnerChanged(lua_State* L, int index)
{
    if (PropertySet* owner = GetScriptObjectOwnerSet(ScriptObjectOfLua(L, index, true)))
        MarkPropertySetChangedByScript(*owner, ContainerEditExcludedFlags());
}

bool InRange(const ContainerInterface& container, int32_t index)
{
    return index >= 0 && index < container.GetSize();
}

bool IsTextKey(lua_State* L, int index, const ContainerInterface& container)
{
    return lua_type(L, index) == LUA_TSTRING && container.IsKeyed();
}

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

int32_t ElementIndex(lua_State* L, int index, ContainerInterface& container)
{
    return IsTextKey(L, index, container) ? FindTextKey(L, index, container) : LuaReadInt(L, index);
}

void StoreContainerElementFromLua(lua_State* L, int containerArg, int indexArg, int valueArg, int keyArg)
{
    ContainerInterface* container = ContainerArgument(L, containerArg);
    if (container == nullptr)
        return;
    MarkContainerOwnerChanged(L, containerArg);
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
