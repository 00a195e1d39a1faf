#pragma once

// Values that travel to Lua by copy: a full userdata holding a copy of the value at its first
// 16-byte-aligned byte, whose metatable is the class table of the value's type. A class table is
// made once per type description and kept in the registry under the description's address; its
// field "__Class" names the type, and for a type with a destructor its "__gc" destroys the copy
// when the collector frees the userdata.

struct lua_State;
class MetaClassDescription;

// Leaves the class table of the type on the stack.
void PushClassTable(lua_State* L, MetaClassDescription* pType);
// Pushes a copy of the value; nil when the type cannot be copied.
void PushValueUserdata(lua_State* L, const void* pValue, MetaClassDescription* pType);
// The type named by the "__Class" of a full userdata's metatable, or null. The stack is unchanged.
MetaClassDescription* GetClassFromLua(lua_State* L, int index);
// The value inside such a userdata, or null for any other value or once the copy was destroyed.
void* GetValueFromUserdata(lua_State* L, int index);
