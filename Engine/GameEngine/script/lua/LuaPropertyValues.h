#pragma once

// Property values as scripts see them: read and written by key through the script object of a
// property set's record (the "PropertySetMetaTable" of its proxy table) and by the script functions.

#include "core/text/Symbol.h"
#include "resources/Handle.h"

#include <cstdint>

class HandleObjectInfo;
class PropertySet;
struct lua_State;

// The key's value (ToLua); nil for a missing key or a key without a value (reported in the category
// "ScriptOutput" when warn is set). A container value is marked so that it is never pruned.
void PushPropertyValue(lua_State* L, const Handle<PropertySet>& hSet, Symbol key, bool warn);
// The same for a set already had. pHold is the set's record when the caller holds no reference to
// it: one is then taken while a value is pushed that may run the collector (whose finalisers could
// let the set go); numbers and booleans are pushed without.
void PushPropertyValue(lua_State* L, PropertySet& set, HandleObjectInfo* pHold, Symbol key, bool warn);

// Stores the Lua value at index into an existing key (of the set or its parents; the key is made
// local to the set): converted to the key's type with FromLua, reported as a ScriptError when it
// cannot be. Nil changes nothing; a missing key is not created. Answers whether the value was stored.
bool SetPropertyValueFromLua(lua_State* L, const Handle<PropertySet>& hSet, Symbol key, int index);

// A script changed the set: unless its flags hold any of the excluded bits, it is marked as
// changed at run time for the save games.
void MarkPropertySetChangedByScript(PropertySet& set, uint32_t excludedFlags);
// The excluded bits of property writes and of container edits owned by a set.
uint32_t PropertyWriteExcludedFlags();
uint32_t ContainerEditExcludedFlags();

// Fills "PropertySetMetaTable" (index and assignment by key), the "__tostring" of the
// script-object metatables and the finaliser of "GarbageCollectedScriptObjectMetaTable", making any
// table the state does not have yet. Run once per state after its engine metatables are made.
void InstallScriptObjectMetatables(lua_State* L);
