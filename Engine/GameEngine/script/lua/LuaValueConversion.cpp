#include "script/lua/LuaValueConversion.h"

#include "playback/PlaybackController.h"
#include "script/lua/LanguageResProxy.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaValueConversionHooks.h"
#include "script/lua/ScriptClassTables.h"

#include "containers/ContainerInterface.h"
#include "containers/MetaToString.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeDescriber.h"
#include "properties/PropertySet.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"

#include "lua.hpp"

namespace
{
float ReadField(lua_State* L, int index, const char* key)
{
    lua_getfield(L, index, key);
    const float value = LuaReadNumber(L, -1);
    lua_pop(L, 1);
    return value;
}

bool IsEnumeration(const MetaClassDescription* pType)
{
    return (pType->mFlags & MetaClassDescription::eFlag_EnumWrapper) != 0;
}

bool IsText(const MetaClassDescription* pType)
{
    return pType == GetMetaClassDescription<String>() || (pType->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0;
}

// An enumeration accepts only the values its description lists.
bool EnumListsValue(const MetaClassDescription* pType, int32_t value)
{
    for (MetaMemberDescription* member = pType->mpFirstMember; member != nullptr; member = member->mpNextMember)
        for (MetaEnumDescription* entry = member->mpEnumDescriptions; entry != nullptr; entry = entry->mpNext)
            if (entry->mEnumIntValue == value)
                return true;
    return false;
}

bool NumberFromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType)
{
    if (pType == GetMetaClassDescription<float>())
        *static_cast<float*>(pTarget) = LuaReadNumber(L, index);
    else if (pType == GetMetaClassDescription<int>())
        *static_cast<int32_t*>(pTarget) = LuaReadInt(L, index);
    else if (IsText(pType))
        return LuaReadText(L, index, *static_cast<String*>(pTarget));
    else if (IsEnumeration(pType) && EnumListsValue(pType, LuaReadInt(L, index)))
        *static_cast<int32_t*>(pTarget) = LuaReadInt(L, index);
    else
        return false;
    return true;
}

void CopyInto(void* pTarget, const void* pSource, MetaClassDescription* pType)
{
    pType->Destroy(pTarget);
    pType->CopyConstruct(pTarget, pSource);
}

bool ScriptObjectFromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, true);
    if (!object || object->GetObject() == nullptr || object->GetType() == nullptr)
        return false;
    void* pObject = object->GetObject();
    MetaClassDescription* pObjectType = object->GetType();
    // A container travels as its interface: the value is the concrete container behind it.
    if (pObjectType == GetMetaClassDescription<ContainerInterface>())
    {
        auto* container = static_cast<ContainerInterface*>(pObject);
        MetaClassDescription* concrete = container->GetMetaClassDescription();
        void* pConcrete = container->GetObjectPointer();
        if (concrete != nullptr && pConcrete != nullptr)
        {
            pObjectType = concrete;
            pObject = pConcrete;
        }
    }
    if (pObjectType == pType)
    {
        // An object read back into itself is already there (a copy would read what it destroyed);
        // controllers are never copied, so one cannot be read into another.
        if (pObject == pTarget)
            return true;
        if (pType == GetMetaClassDescription<PlaybackController>())
            return false;
        CopyInto(pTarget, pObject, pType);
        return true;
    }
    const bool isRecord = pObjectType == GetMetaClassDescription<HandleObjectInfo>();
    auto* record = isRecord ? static_cast<HandleObjectInfo*>(pObject) : nullptr;
    if (isRecord && (pType->mFlags & MetaClassDescription::eFlag_Handle) != 0)
    {
        static_cast<HandleBase*>(pTarget)->SetObject(record);
        return true;
    }
    // A type of a higher layer may take records of its own kinds (a clip takes an animation or a
    // chore); its answer is final.
    const LuaValueConversionRow* row = isRecord ? FindLuaValueConversion(pType) : nullptr;
    if (row != nullptr && row->fromRecord != nullptr)
        return row->fromRecord(record, pTarget);
    if (pType == GetMetaClassDescription<String>())
        return PerformMetaOperation(pObject, pObjectType, nullptr, eMetaOpId_ToString, nullptr, pTarget) ==
               eMetaOp_Succeed;
    // A resource of exactly the target type is loaded and copied; any other type is refused.
    if (isRecord && record->GetType() == pType)
    {
        const void* pResource = record->GetHandleObjectPointer();
        if (pResource == nullptr)
            return false;
        CopyInto(pTarget, pResource, pType);
        return true;
    }
    return false;
}

// The script object of an engine object, pushed; nil when none can be had.
Ptr<ScriptObject> PushScriptObject(lua_State* L, Ptr<ScriptObject> object, bool collectable)
{
    if (!object)
    {
        lua_pushnil(L);
        return nullptr;
    }
    object->PushToLua(L);
    if (collectable)
        object->MakeCollectable(L, true);
    return object;
}

bool TableFromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType)
{
    if (pType == GetMetaClassDescription<Vector3>())
        *static_cast<Vector3*>(pTarget) =
            Vector3{ReadField(L, index, "x"), ReadField(L, index, "y"), ReadField(L, index, "z")};
    else if (pType == GetMetaClassDescription<Vector2>())
        return GetVector2FromLua(L, index, *static_cast<Vector2*>(pTarget));
    else if (pType == GetMetaClassDescription<Quaternion>())
        return GetQuaternionFromLua(L, index, *static_cast<Quaternion*>(pTarget));
    else if (pType == GetMetaClassDescription<Color>())
        return GetColorFromLua(L, index, *static_cast<Color*>(pTarget));
    else if (pType == GetMetaClassDescription<TRange<float>>())
        return GetFloatRangeFromLua(L, index, *static_cast<TRange<float>*>(pTarget));
    else if (const LuaValueConversionRow* row = FindLuaValueConversion(pType); row && row->fromTable)
        return row->fromTable(L, index, pTarget);
    else
        return false;
    return true;
}

bool UserdataFromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType)
{
    if (IsVector3Userdata(L, index))
    {
        const Vector3& v = *static_cast<const Vector3*>(lua_touserdata(L, index));
        if (pType == GetMetaClassDescription<Vector3>())
            *static_cast<Vector3*>(pTarget) = v;
        else if (pType == GetMetaClassDescription<Vector2>())
            *static_cast<Vector2*>(pTarget) = Vector2{v.x, v.y};
        else
            return false;
        return true;
    }
    if (IsLuaSymbol(L, index) && pType == GetMetaClassDescription<Symbol>())
    {
        *static_cast<Symbol*>(pTarget) = GetSymbolFromLua(L, index);
        return true;
    }
    // A value passed by copy fills a target of exactly its type.
    void* pValue = GetValueFromUserdata(L, index);
    if (pValue == nullptr || GetClassFromLua(L, index) != pType)
        return false;
    pType->Destroy(pTarget);
    pType->CopyConstruct(pTarget, pValue);
    return true;
}
} // namespace

bool ToLuaInPlace(lua_State* L, const void* pValue, const MetaClassDescription* pType)
{
    if (pValue == nullptr)
        return false;
    if (pType == GetMetaClassDescription<float>())
        lua_pushnumber(L, *static_cast<const float*>(pValue));
    else if (pType == GetMetaClassDescription<int>())
        lua_pushnumber(L, static_cast<lua_Number>(*static_cast<const int32_t*>(pValue)));
    else if (pType == GetMetaClassDescription<bool>())
        lua_pushboolean(L, *static_cast<const bool*>(pValue));
    else
        return false;
    return true;
}

Ptr<ScriptObject> ToLua(lua_State* L, const void* pValue, MetaClassDescription* pType)
{
    if (pValue == nullptr || pType == nullptr)
    {
        lua_pushnil(L);
        return nullptr;
    }
    if (ToLuaInPlace(L, pValue, pType))
        return nullptr;
    if (pType == GetMetaClassDescription<LanguageResProxy>())
    {
        String text;
        MetaToString(pValue, pType, text);
        lua_pushlstring(L, text.c_str(), text.length());
    }
    else if (pType == GetMetaClassDescription<Vector3>())
        PushVector3(L, *static_cast<const Vector3*>(pValue));
    else if (pType == GetMetaClassDescription<Vector2>())
        PushVector2(L, *static_cast<const Vector2*>(pValue));
    else if (pType == GetMetaClassDescription<Quaternion>())
        PushQuaternion(L, *static_cast<const Quaternion*>(pValue));
    else if (pType == GetMetaClassDescription<Color>())
        PushColor(L, *static_cast<const Color*>(pValue));
    else if (pType == GetMetaClassDescription<TRange<float>>())
        PushFloatRange(L, *static_cast<const TRange<float>*>(pValue));
    else if (pType == GetMetaClassDescription<PlaybackController>())
        return PushScriptObject(L, GetOrCreateScriptObject(const_cast<void*>(pValue), pType), false);
    else if (pType == GetMetaClassDescription<PlaybackController*>())
    {
        // Controller rings hand their delegates the firing controller by pointer: scripts get the
        // controller itself, as its script object (nil for a null pointer).
        PlaybackController* controller = *static_cast<PlaybackController* const*>(pValue);
        return PushScriptObject(L, GetOrCreateScriptObject(controller, GetMetaClassDescription<PlaybackController>()),
                                false);
    }
    else if (const LuaValueConversionRow* row = FindLuaValueConversion(pType); row && row->toLua)
        return row->toLua(L, pValue);
    else if (pType == GetMetaClassDescription<PropertySet>())
    {
        // The set travels as its record, made anonymous when the set has none.
        Handle<PropertySet> hSet = const_cast<PropertySet*>(static_cast<const PropertySet*>(pValue))->GetHandle();
        return PushScriptObject(L, GetHandleScriptObject(hSet), false);
    }
    else if (pType == GetMetaClassDescription<Symbol>())
        PushSymbol(L, *static_cast<const Symbol*>(pValue));
    else if ((pType->mFlags & MetaClassDescription::eFlag_Container) != 0)
    {
        // Scripts decide how long the table of a container value lives: a container reached
        // through another one would otherwise keep its script object until shutdown.
        auto* pContainer =
            static_cast<ContainerInterface*>(pType->CastToBase(pValue, GetMetaClassDescription<ContainerInterface>()));
        return PushScriptObject(L, GetContainerScriptObject(pContainer), true);
    }
    else if (IsText(pType))
    {
        const String& text = *static_cast<const String*>(pValue);
        lua_pushlstring(L, text.c_str(), text.length());
    }
    else if (IsEnumeration(pType))
        lua_pushnumber(L, static_cast<lua_Number>(*static_cast<const int32_t*>(pValue)));
    else if ((pType->mFlags & MetaClassDescription::eFlag_Handle) != 0)
    {
        // A resource travels as its record's script object while its object is there or loads.
        HandleObjectInfo* record = static_cast<const HandleBase*>(pValue)->GetHandleObjectInfo();
        if (record == nullptr || record->GetHandleObjectPointer() == nullptr)
        {
            lua_pushnil(L);
            return nullptr;
        }
        return PushScriptObject(L, GetHandleScriptObject(record), false);
    }
    else if (pType->GetOperation(eMetaOpId_ScriptLock) != nullptr)
        // Objects that keep a mark of their script object travel as that object.
        return PushScriptObject(L, GetOrCreateScriptObject(const_cast<void*>(pValue), pType), false);
    else
        PushValueUserdata(L, pValue, pType);
    return nullptr;
}

bool FromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType)
{
    if (pTarget == nullptr || pType == nullptr)
        return false;
    index = lua_absindex(L, index);
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        if (pType != GetMetaClassDescription<bool>())
            return false;
        *static_cast<bool*>(pTarget) = lua_toboolean(L, index) != 0;
        return true;
    case LUA_TNUMBER: return NumberFromLua(L, index, pTarget, pType);
    case LUA_TSTRING:
    {
        String text;
        LuaReadText(L, index, text);
        return PerformMetaOperation(pTarget, pType, nullptr, eMetaOpId_FromString, nullptr, &text) == eMetaOp_Succeed;
    }
    case LUA_TTABLE:
        if (IsScriptObjectTable(L, index))
            return ScriptObjectFromLua(L, index, pTarget, pType);
        return TableFromLua(L, index, pTarget, pType);
    case LUA_TUSERDATA: return UserdataFromLua(L, index, pTarget, pType);
    default: return false;
    }
}
