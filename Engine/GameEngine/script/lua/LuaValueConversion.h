#pragma once

// Engine values to Lua and back, for any value with a type description. ToLua pushes exactly one
// value; FromLua fills a constructed value of the described type and answers whether it could.
//
//   int32, float        number            bool              boolean
//   String, text types  string            Symbol            symbol userdata
//   LanguageResProxy    string: its text form (empty while no language database is built)
//   Vector3             Vector3 userdata  Vector2, Color    tables {x, y} and {r, g, b, a}
//   Quaternion          table {x, y, z, w}  TRange<float>   table {min, max}
//   enumerations        number (mVal)     containers        the container's script object, collectable
//   PropertySet         the script object of its record (an anonymous one when it has none)
//   handles             the script object of the record while its object is there or loads, else nil
//   PlaybackController  its script object, the same table while that lives; a PlaybackController*
//                       (how controller rings hand over the firing controller) likewise, nil for null
//   types of higher layers  as the rows their layer hands over (LuaValueConversionHooks.h) say:
//                       Polar a table {r, yaw, pitch}; AnimOrChore the script object of its clip's
//                       record; they are asked after the types above and before the rules by flags
//
// Values of other types travel as their script object when the type keeps a script-object mark
// (the script-lock operation), otherwise by copy as a value userdata of their class table.

#include "script/host/ScriptObject.h"

struct lua_State;
class MetaClassDescription;

// Returns the script object involved, if any (the caller drops the reference after the push).
Ptr<ScriptObject> ToLua(lua_State* L, const void* pValue, MetaClassDescription* pType);
// ToLua for the values it pushes without allocating, numbers and booleans, during which neither
// the collector nor the finalisers it runs can run: true when the value was pushed, false (nothing
// pushed) for any other type.
bool ToLuaInPlace(lua_State* L, const void* pValue, const MetaClassDescription* pType);

// By the Lua type of the value: a boolean fills only bool; a number fills float, int32 (truncated,
// saturating), String (its text) or an enumeration; a string goes through the type's from-text
// operation; a script object fills a value of exactly its own type (copied; a container's concrete
// type; nothing to copy when the target is the object itself; a controller never fills another),
// a handle (a resource record), a type whose row reads records (as the row decides), a String (its
// text) or a value of exactly the record's resource type (loaded and copied; a record of another
// type is refused); a table with fields fills Vector3, Vector2, Quaternion, Color, TRange<float> or
// a type whose row reads tables; a Vector3 userdata fills Vector3 or Vector2, a symbol userdata
// Symbol, a value userdata a target of exactly its type. Everything else fails, leaving the target
// as it was.
bool FromLua(lua_State* L, int index, void* pTarget, MetaClassDescription* pType);
