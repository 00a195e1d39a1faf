#pragma once

// The game-logic and rules categories of script functions: the runtime game-logic set (choose,
// read, clear, or an agent's set instead) and rule sets and single rules (activate, execute, test,
// act). Three functions only read their arguments: the game has no change callback, rule editing
// or agent selection filters. The scene layer contributes both categories with its own functions.

struct lua_State;
class Rule;

// A rule argument: a rule's script object, or the script object of a rule resource's record
// (loaded now when it is not loaded). Null, silently, for nil or an object of no type; null with a
// script error for anything else.
Rule* GetRuleFromLua(lua_State* L, int index);

void ContributeRulesScriptFunctions();
void RemoveRulesScriptFunctions();
