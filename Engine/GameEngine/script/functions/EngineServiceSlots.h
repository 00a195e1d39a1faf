#pragma once

// What the memory, viewport, identity and walking-agent script functions of the engine-and-system
// category ask of layers above the script host: the sizes of the window, the back buffer and the
// render view (filled by the application shell with the device), the game's names, modes and keys
// (filled by the shell once per process), and the walking and look-at functions of an agent (filled
// by the walking layer, which owns walk animators). Each owner fills its slots when it starts and
// empties them when it stops; an empty slot answers as if there were no window, or no agent.

#include <cstdint>

struct lua_State;
class String;
struct Color;

// Pixel sizes: the back buffer, the render view inside it (centred) and the window's client area.
struct ScriptViewportFigures
{
    int32_t mBackBufferWidth = 0;
    int32_t mBackBufferHeight = 0;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
    int32_t mClientWidth = 0;
    int32_t mClientHeight = 0;
    bool mbHasWindow = false;
};

struct ScriptViewportSlots
{
    // Fills the figures; empty: no window and every size 0.
    void (*getFigures)(ScriptViewportFigures& figures) = nullptr;
};

// Each slot is the whole script function; empty: the function's result without an agent.
struct ScriptWalkingAgentSlots
{
    int (*agentGetLookAtPosition)(lua_State* L) = nullptr;
    int (*agentGetForwardAnimVelocity)(lua_State* L) = nullptr;
    int (*agentGetWalkAnimatorForwardController)(lua_State* L) = nullptr;
    int (*agentGetWalkAnimatorIdleController)(lua_State* L) = nullptr;
    int (*agentSetWalkAnimatorPrevPos)(lua_State* L) = nullptr;
    int (*walkAnimatorUsePrioritiesVer2)(lua_State* L) = nullptr;
    int (*walkAnimatorUseCurrentPriorities)(lua_State* L) = nullptr;
};

// What the identity and platform functions ask of the application shell and of the layers only it
// sees (the languages' project id and note categories). Empty slots answer: no game name, no
// executable, no project name, not started from a command line, region 0, windowed, no keys held;
// a setter does nothing.
struct ScriptShellSlots
{
    const char* (*getGameName)() = nullptr;
    void (*setGameName)(const char* name) = nullptr;
    void (*getProjectName)(String& out) = nullptr;
    // The executable's full path (UTF-8).
    const char* (*getExecutablePath)() = nullptr;
    bool (*isRunningFromCommandLine)() = nullptr;
    // The user's geographical id of the nation class (true) or of the region class (false).
    int32_t (*getUserGeoId)(bool nationClass) = nullptr;
    bool (*isFullScreen)() = nullptr;
    // Switches to full screen (true) or windowed mode; nothing when that mode is in force.
    void (*setFullScreen)(bool fullScreen) = nullptr;
    // Shift, Ctrl and D held together.
    bool (*isDeveloperKeyPressed)() = nullptr;
    void (*setProjectId)(int32_t id) = nullptr;
    void (*addNoteCategory)(const String& name, const Color& color) = nullptr;
};

ScriptViewportSlots& GetScriptViewportSlots();
ScriptShellSlots& GetScriptShellSlots();
ScriptWalkingAgentSlots& GetScriptWalkingAgentSlots();

// The walking-agent script functions of the category: each calls its slot.
int luaAgentGetLookAtPosition(lua_State* L);
int luaAgentGetForwardAnimVelocity(lua_State* L);
int luaAgentGetWalkAnimatorForwardController(lua_State* L);
int luaAgentGetWalkAnimatorIdleController(lua_State* L);
int luaAgentSetWalkAnimatorPrevPos(lua_State* L);
int luaWalkAnimatorUsePrioritiesVer2(lua_State* L);
int luaWalkAnimatorUseCurrentPriorities(lua_State* L);
