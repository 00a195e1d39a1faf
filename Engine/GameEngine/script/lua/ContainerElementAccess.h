#pragma once

// Reaching the elements of an engine container from Lua arguments, shared by the container script
// functions and the container metatable. Every index is checked against the size before it reaches
// the container, and a text key is only ever compared with the keys of a String-keyed container.

#include <cstdint>

class ContainerInterface;
struct lua_State;

// The container behind a script-object argument, or null (reported by the readers).
ContainerInterface* ContainerArgument(lua_State* L, int index);

bool InRange(const ContainerInterface& container, int32_t index);

// True when the argument is to be taken as a text key: a Lua string (not a number) given to a keyed
// container.
bool IsTextKey(lua_State* L, int index, const ContainerInterface& container);

// The index of the first element whose key equals the argument's text, compared byte for byte; -1
// when none does or when the container's keys are not Strings.
int32_t FindTextKey(lua_State* L, int index, ContainerInterface& container);

// The element index an argument names: a text key for keyed containers, else the number truncated
// toward zero (saturating; a text that is no number gives 0).
int32_t ElementIndex(lua_State* L, int index, ContainerInterface& container);

// Stores the value of argument valueArg into the container of argument containerArg: appended when
// indexArg is 0, else assigned at that index, or appended when the index equals the size and there
// is no key. keyArg 0 means no key; a key argument for a container without keys that is a number
// serves as the index. Unconvertible keys and values and indexes past the end are reported and
// change nothing (a dropped key still lets the value be stored).
void StoreContainerElementFromLua(lua_State* L, int containerArg, int indexArg, int valueArg, int keyArg);
