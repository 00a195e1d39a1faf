#pragma once

// Conversions of values whose types live in layers above the script host (the animation layer's
// polar coordinates and clips). The owning layer hands over its rows when it starts and takes them
// back when it stops; ToLua and FromLua ask the rows before their rules by type flags, so a type
// whose owner has not started travels by the generic rules. Main thread only, like the conversions.

#include <cstdint>

class HandleObjectInfo;
class MetaClassDescription;
class ScriptObject;
struct lua_State;
template <class T>
class Ptr;

struct LuaValueConversionRow
{
    // The type the row converts (a description getter, so that rows can be constant data).
    MetaClassDescription* (*getType)();
    // Pushes exactly one value for the object; the script object pushed, if any.
    Ptr<ScriptObject> (*toLua)(lua_State* L, const void* pValue);
    // Fills the target from a plain table (not a script object); null when tables never fill it.
    bool (*fromTable)(lua_State* L, int index, void* pTarget);
    // Fills the target from the resource record a script object stands for, and decides alone:
    // false is final. Null when records fill the type only by the generic rules.
    bool (*fromRecord)(HandleObjectInfo* pRecord, void* pTarget);
};

// Replaces the rows (null or 0 for none). The rows must outlive their use.
void SetLuaValueConversions(const LuaValueConversionRow* pRows, int32_t count);
// The row of exactly this type, or null.
const LuaValueConversionRow* FindLuaValueConversion(const MetaClassDescription* pType);
